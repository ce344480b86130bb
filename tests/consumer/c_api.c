/* A C program on the installed headers: plans on split and interleaved data
 * against run_transform, bit for bit (a rank-n plan too); the statuses of
 * refused lengths; a real plan's round trip; a float plan's round trip and
 * its refusal of faithful bits. Prints the headers' version and
 * ends with status 0 when everything holds. */
#include <mixedradix/mixedradix.h>

#include <stdio.h>
#include <string.h>

enum { n = 12, half_length = 10 };

/* Fills the split parts and the interleaved pairs with the same values. */
static void fill(double* re, double* im, double* pairs) {
    for (int k = 0; k < n; ++k) {
        re[k] = pairs[2 * k] = (double)(k % 5) - 2.0;
        im[k] = pairs[2 * k + 1] = 0.25 * (double)(k % 3);
    }
}

/* A plan's results on split and interleaved data equal run_transform's. */
static int plans_equal_run_transform(void) {
    double re[n], im[n], pairs[2 * n], want_re[n], want_im[n], unused[2 * n];
    fill(re, im, pairs);
    fill(want_re, want_im, unused);
    run_transform(want_re, want_im, n, n, n, -1);
    mixedradix_plan* plan = NULL;
    if (mixedradix_plan_create(&plan, n, n, n, -1, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK) return 0;
    mixedradix_execute(plan, re, im);
    mixedradix_execute_interleaved(plan, pairs);
    mixedradix_plan_destroy(plan);
    for (int k = 0; k < n; ++k) {
        if (memcmp(&re[k], &want_re[k], sizeof re[k]) != 0 || memcmp(&im[k], &want_im[k], sizeof im[k]) != 0 ||
            memcmp(&pairs[2 * k], &want_re[k], sizeof re[k]) != 0 ||
            memcmp(&pairs[2 * k + 1], &want_im[k], sizeof im[k]) != 0) {
            return 0;
        }
    }
    return 1;
}

/* A faithful rank-n plan, out of place, gives run_transform's bits; a sign
 * that is a stride is refused by the 1.x plan. */
static int rank_n_plan_equals_run_transform(void) {
    double re[n], im[n], pairs[2 * n], out[2 * n];
    fill(re, im, pairs);
    run_transform(re, im, n, n, n, 1);
    const int64_t length = n;
    mixedradix_plan* plan = NULL;
    if (mixedradix_plan_dft(&plan, 1, &length, 1, MIXEDRADIX_BACKWARD, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK) return 0;
    mixedradix_execute_dft(plan, pairs, out);
    mixedradix_plan_destroy(plan);
    for (int k = 0; k < n; ++k) {
        if (memcmp(&out[2 * k], &re[k], sizeof re[k]) != 0 || memcmp(&out[2 * k + 1], &im[k], sizeof im[k]) != 0) {
            return 0;
        }
    }
    return mixedradix_plan_create(&plan, n, n, n, 2, 0) == MIXEDRADIX_ERROR_ARGUMENTS && plan == NULL;
}

/* Refusals are statuses; the direct check agrees. */
static int refusals_are_statuses(void) {
    mixedradix_plan* plan = NULL;
    return mixedradix_plan_create(&plan, 29, 29, 29, -1, MIXEDRADIX_FAITHFUL) == MIXEDRADIX_ERROR_PRIME_FACTOR &&
           plan == NULL && mixedradix_check(221, 221, 221, 1, MIXEDRADIX_FAITHFUL) == MIXEDRADIX_ERROR_SQUARE_FREE &&
           mixedradix_check(1, 1, 1, 1, MIXEDRADIX_FAITHFUL) == MIXEDRADIX_ERROR_LENGTH &&
           check_transform(29, 29, 29, -1) == 2 && next_supported_length(1021) == 1024 &&
           strcmp(mixedradix_status_message(MIXEDRADIX_OK), "success") == 0;
}

/* The larger of a and |b| (the program needs nothing from libm). */
static double max_abs(double a, double b) {
    const double magnitude = b < 0.0 ? -b : b;
    return magnitude > a ? magnitude : a;
}

/* A forward and an inverse real plan return 4N times the series. */
static int real_round_trip(void) {
    double re[half_length + 1], im[half_length + 1], series[2 * half_length];
    for (int k = 0; k < 2 * half_length; ++k) series[k] = (double)(k % 7) - 3.0;
    for (int k = 0; k < half_length; ++k) {
        re[k] = series[2 * k];
        im[k] = series[2 * k + 1];
    }
    mixedradix_plan *forward = NULL, *inverse = NULL;
    if (mixedradix_plan_create_real(&forward, half_length, -1, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK ||
        mixedradix_plan_create_real(&inverse, half_length, 1, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK) {
        return 0;
    }
    mixedradix_execute(forward, re, im);
    mixedradix_execute(inverse, re, im);
    mixedradix_plan_destroy(forward);
    mixedradix_plan_destroy(inverse);
    double worst = 0.0;
    for (int k = 0; k < half_length; ++k) {
        worst = max_abs(worst, re[k] / (4.0 * half_length) - series[2 * k]);
        worst = max_abs(worst, im[k] / (4.0 * half_length) - series[2 * k + 1]);
    }
    return worst < 1e-14;
}

/* A float rank-n plan forward and back returns n times the series; a float
 * plan refuses faithful bits. */
static int float_round_trip(void) {
    float pairs[2 * n], spectrum[2 * n];
    for (int k = 0; k < 2 * n; ++k) pairs[k] = (float)(k % 5) - 2.0f;
    const int64_t length = n;
    mixedradixf_plan *forward = NULL, *inverse = NULL;
    if (mixedradixf_plan_dft(&forward, 1, &length, 1, MIXEDRADIX_FORWARD, 0) != MIXEDRADIX_OK ||
        mixedradixf_plan_dft(&inverse, 1, &length, 1, MIXEDRADIX_BACKWARD, 0) != MIXEDRADIX_OK) {
        return 0;
    }
    mixedradixf_execute_dft(forward, pairs, spectrum);
    mixedradixf_execute_dft(inverse, spectrum, spectrum);
    mixedradixf_plan_destroy(forward);
    mixedradixf_plan_destroy(inverse);
    double worst = 0.0;
    for (int k = 0; k < 2 * n; ++k) worst = max_abs(worst, (double)(spectrum[k] / (float)n - pairs[k]));
    mixedradixf_plan* refused = NULL;
    return worst < 1e-5 &&
           mixedradixf_plan_dft(&refused, 1, &length, 1, MIXEDRADIX_FORWARD, MIXEDRADIX_FAITHFUL) ==
               MIXEDRADIX_ERROR_PRECISION &&
           refused == NULL;
}

int main(void) {
    const int ok = plans_equal_run_transform() && rank_n_plan_equals_run_transform() && refusals_are_statuses() &&
                   real_round_trip() && float_round_trip() &&
                   MIXEDRADIX_VERSION_NUMBER ==
                       MIXEDRADIX_VERSION_MAJOR * 10000 + MIXEDRADIX_VERSION_MINOR * 100 + MIXEDRADIX_VERSION_PATCH;
    printf("mixedradix %s: %s\n", MIXEDRADIX_VERSION, ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}

/* The spectrum of a real signal: 1001 samples (any length, odd too) of two
 * tones, their half spectrum (501 coefficients, the others are conjugates),
 * the two loudest bins, and the signal back from the half spectrum. */
#include <complex.h>
#include <math.h>
#include <stdio.h>

#include <mixedradix/mixedradix.h>

static const double pi = 3.14159265358979323846;

enum { n = 1001, half = n / 2 + 1 };

int main(void) {
    static double samples[n], back[n];
    static double complex spectrum[half];
    for (int t = 0; t < n; ++t) samples[t] = 3.0 * cos(2.0 * pi * 50.0 * t / n) + sin(2.0 * pi * 120.0 * t / n);
    const int64_t length = n;
    mixedradix_plan *forward = NULL, *backward = NULL;
    int status = mixedradix_plan_dft_r2c(&forward, 1, &length, 1, 0);
    if (status == MIXEDRADIX_OK) status = mixedradix_plan_dft_c2r(&backward, 1, &length, 1, 0);
    if (status != MIXEDRADIX_OK) {
        fprintf(stderr, "no plan: %s\n", mixedradix_status_message(status));
        return 1;
    }
    mixedradix_execute_r2c(forward, samples, (double*)spectrum);
    mixedradix_execute_c2r(backward, (const double*)spectrum, back);
    mixedradix_plan_destroy(forward);
    mixedradix_plan_destroy(backward);

    int loudest = 0, second = 1;
    for (int k = 1; k < half; ++k) {
        if (cabs(spectrum[k]) > cabs(spectrum[loudest])) {
            second = loudest;
            loudest = k;
        } else if (k != loudest && cabs(spectrum[k]) > cabs(spectrum[second])) {
            second = k;
        }
    }
    double worst = 0.0;
    for (int t = 0; t < n; ++t) worst = fmax(worst, fabs(back[t] / n - samples[t]));
    /* A cosine of amplitude a gives a n / 2 at its bin. */
    printf("loudest bins %d (|X| = %.1f) and %d (|X| = %.1f); round trip error %.2g\n", loudest,
           cabs(spectrum[loudest]), second, cabs(spectrum[second]), worst);
    return loudest == 50 && second == 120 && fabs(cabs(spectrum[50]) - 1.5 * n) < 1e-9 && worst < 1e-14 ? 0 : 1;
}

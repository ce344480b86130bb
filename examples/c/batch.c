/* A batch: 16 signals of 240 points each, stored in records of 256 complex
 * values (the rest of each record is other data), transformed with one plan
 * in one call, out of place into rows of 240. Signal s is a tone at bin
 * 3 s + 1; its spectrum peaks there. The padding is left alone. */
#include <complex.h>
#include <math.h>
#include <stdio.h>

#include <mixedradix/mixedradix.h>

static const double pi = 3.14159265358979323846;

enum { signals = 16, length = 240, record = 256 };

int main(void) {
    static double complex records[signals][record], spectra[signals][length];
    for (int s = 0; s < signals; ++s) {
        for (int k = 0; k < record; ++k) records[s][k] = k < length ? cexp(2.0 * pi * I * (3.0 * s + 1) * k / length) : 42.0;
    }
    /* One dimension of 240 points (input and output stride 1), a batch of
     * 16 (input records 256 apart, output rows 240 apart). */
    const mixedradix_iodim line = {length, 1, 1};
    const mixedradix_iodim batch = {signals, record, length};
    mixedradix_plan* plan = NULL;
    const int status = mixedradix_plan_guru(&plan, 1, &line, 1, &batch, MIXEDRADIX_FORWARD, 0);
    if (status != MIXEDRADIX_OK) {
        fprintf(stderr, "no plan: %s\n", mixedradix_status_message(status));
        return 1;
    }
    mixedradix_execute_dft(plan, (const double*)&records[0][0], (double*)&spectra[0][0]);
    mixedradix_plan_destroy(plan);

    int peaks_right = 1;
    for (int s = 0; s < signals; ++s) {
        int peak = 0;
        for (int k = 1; k < length; ++k) {
            if (cabs(spectra[s][k]) > cabs(spectra[s][peak])) peak = k;
        }
        peaks_right = peaks_right && peak == 3 * s + 1 && fabs(cabs(spectra[s][peak]) - length) < 1e-9;
        peaks_right = peaks_right && records[s][length] == 42.0;
    }
    printf("16 spectra in one call: every peak %s\n", peaks_right ? "at its tone" : "WRONG");
    return peaks_right ? 0 : 1;
}

/* One-dimensional transform with a rank-n plan: 1000 complex points, out of
 * place, forward and back. Interleaved data: C99 double complex (or pairs of
 * doubles). The backward transform returns 1000 times the input. */
#include <complex.h>
#include <math.h>
#include <stdio.h>

#include <mixedradix/mixedradix.h>

static const double pi = 3.14159265358979323846;

enum { n = 1000 };

int main(void) {
    static double complex x[n], spectrum[n], back[n];
    for (int k = 0; k < n; ++k) x[k] = cexp(2.0 * pi * I * 25.0 * k / n) + 0.5;  /* a tone at bin 25, an offset */

    const int64_t length = n;
    mixedradix_plan *forward = NULL, *backward = NULL;
    int status = mixedradix_plan_dft(&forward, 1, &length, 1, MIXEDRADIX_FORWARD, 0);
    if (status == MIXEDRADIX_OK) status = mixedradix_plan_dft(&backward, 1, &length, 1, MIXEDRADIX_BACKWARD, 0);
    if (status != MIXEDRADIX_OK) {
        fprintf(stderr, "no plan: %s\n", mixedradix_status_message(status));
        return 1;
    }
    mixedradix_execute_dft(forward, (const double*)x, (double*)spectrum);
    mixedradix_execute_dft(backward, (const double*)spectrum, (double*)back);
    mixedradix_plan_destroy(forward);
    mixedradix_plan_destroy(backward);

    double worst = 0.0;
    for (int k = 0; k < n; ++k) worst = fmax(worst, cabs(back[k] / n - x[k]));
    printf("X[0] = %.1f, |X[25]| = %.1f, round trip error %.2g\n", creal(spectrum[0]), cabs(spectrum[25]), worst);
    return fabs(creal(spectrum[0]) - 500.0) < 1e-9 && fabs(cabs(spectrum[25]) - 1000.0) < 1e-9 && worst < 1e-14 ? 0 : 1;
}

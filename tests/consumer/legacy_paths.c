/* The version 1.0 header paths (transform/transform.h, realseries/realseries.h)
 * still give the direct entries: a forward and an inverse transform of 12
 * points; prints the round trip's largest error (the inverse returns 12
 * times the input). */
#include <math.h>
#include <stdio.h>

#include "realseries/realseries.h"
#include "transform/transform.h"

int main(void) {
    enum { n = 12 };
    double re[n], im[n], original[n];
    for (int k = 0; k < n; ++k) {
        re[k] = original[k] = (double)(k % 5) - 2.0;
        im[k] = 0.0;
    }
    if (check_transform(n, n, n, -1) != 0) return 1;
    run_transform(re, im, n, n, n, -1);
    printf("X[0] = %g, X[1] = %g %+gi\n", re[0], re[1], im[1]);
    run_transform(re, im, n, n, n, +1);
    double worst = 0.0;
    for (int k = 0; k < n; ++k) {
        const double error = fabs(re[k] / n - original[k]) + fabs(im[k] / n);
        if (error > worst) worst = error;
    }
    printf("round trip error %.3g; next supported length after 1021: %d\n", worst,
           (int)next_supported_length(1021));
    return worst < 1e-14 ? 0 : 1;
}

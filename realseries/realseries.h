/*
 * Conversion between the N-point complex transform of 2N real samples packed
 * as z[n] = x[2n] + i*x[2n+1] and the transform of the real series itself.
 *
 * Contract of real_series_step:
 *   - Both arrays hold N + 1 doubles (positions 0 .. N); position N is
 *     written in both directions. In place; nothing is allocated.
 *   - direction < 0 (forward): on entry positions 0 .. N-1 hold
 *     Z[j] = sum_n z[n] exp(-2*pi*i*j*n/N); on return position k (0 .. N)
 *     holds 2*X[k], X[k] = sum_m x[m] exp(-pi*i*k*m/N).
 *   - direction >= 0 (inverse): the reverse map, from 2*X[0 .. N] to
 *     4*Z[0 .. N-1]. Forward then inverse returns 4 times the input; with the
 *     complex transforms around it, the series comes back times 4N.
 *   - half_length must lie in 1 .. 2^31 - 1; any other value prints
 *     "invalid real series arguments" and ends the process with status 1,
 *     touching nothing.
 */
#ifndef MIXEDRADIX_REALSERIES_H
#define MIXEDRADIX_REALSERIES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void real_series_step(double* real_part, double* imag_part, uint32_t half_length,
                      int16_t direction);

#ifdef __cplusplus
}
#endif

#endif

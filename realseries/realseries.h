/*
 * The real-series step (see mixedradix/mixedradix.h for its contract):
 * conversion between the N-point complex transform of 2N real samples packed
 * as z[n] = x[2n] + i*x[2n+1] and the transform of the real series itself.
 */
#ifndef MIXEDRADIX_REALSERIES_H
#define MIXEDRADIX_REALSERIES_H

#include "mixedradix/mixedradix.h"

#endif

/*
 * The direct entries of the transform engine: run_transform, check_transform
 * and next_supported_length (see mixedradix/mixedradix.h for their contract).
 * The engine keeps no state between calls: each call works on a record of
 * its own, on the stack, so transforms may run on any number of threads.
 */
#ifndef MIXEDRADIX_TRANSFORM_H
#define MIXEDRADIX_TRANSFORM_H

#include "mixedradix/mixedradix.h"

#endif

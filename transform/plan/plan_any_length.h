// Plans made with MIXEDRADIX_ANY_LENGTH: lengths the passes serve keep their
// plan; the others get a plan record that runs a chirp plan (the
// convolution, which owns its inner plan).
#ifndef MIXEDRADIX_PLAN_ANY_LENGTH_H
#define MIXEDRADIX_PLAN_ANY_LENGTH_H

#include <cstdint>

#include "transform/served/plan_internal.h"

namespace engine {

// The status of an any-length plan: that of the passes when they serve the
// arguments, otherwise the convolution's.
int any_length_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction);

// True when arguments that plan_status accepted (known flags) ask for any
// length and the passes do not serve them.
bool runs_as_chirp(int32_t total_count, int32_t length, int32_t span_count, int16_t direction, unsigned flags);

// Builds the plan record of such arguments around its chirp plan (real plans
// add the real-series pairs, in both modes). Returns MIXEDRADIX_OK or
// MIXEDRADIX_ERROR_MEMORY.
int build_chirp_plan(mixedradix_plan** plan, plan_kind kind, int32_t total_count, int32_t length,
                     int32_t span_count, int16_t direction, unsigned flags);

// Runs a plan that has a chirp plan on parts whose positions are `step`
// doubles apart (1: split arrays, 2: interleaved pairs); work holds
// mixedradix_plan_work_size doubles, or is null for the plan's own buffer.
void execute_any_length(const mixedradix_plan* plan, double* real_part, double* imag_part, int step, double* work);

}  // namespace engine

#endif

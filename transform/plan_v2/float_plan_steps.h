// The step list a float plan computed in float runs for one of its
// dimensions: for tests and tools that look at what the plan chose.
#ifndef MIXEDRADIX_FLOAT_PLAN_STEPS_H
#define MIXEDRADIX_FLOAT_PLAN_STEPS_H

#include "mixedradix/mixedradix.h"
#include "transform/loop/plan_steps.h"

namespace engine {

// The steps of transformed dimension `dimension` (0-based, the slowest
// first) of the plan, split or interleaved; null when the plan does not compute in
// float or the dimension has no passes.
const FloatStepList* float_plan_steps(const mixedradixf_plan* plan, int dimension, bool interleaved);

}  // namespace engine

#endif

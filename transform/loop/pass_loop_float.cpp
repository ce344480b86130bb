// The pass loop on float data: the plan's step list for the dimension
// (built when the plan was made), or for a call on a record the tables were
// not prepared for (a copy of the columns), a list built on the stack.
#include "transform/loop/pass_loop.h"
#include "transform/loop/plan_steps.h"

namespace engine {

namespace {

// The transform by a list built for the record on the stack (the tables
// not prepared for the call); apart, so that calls with the plan's list
// set up no room for one.
[[gnu::noinline]] void run_steps_built(const PlanTables& tables, TransformState& st, float* real_part,
                                       float* imag_part, int32_t total_count, int32_t length, int16_t direction,
                                       bool interleaved) {
    FloatPassStep steps[step_capacity];
    const FloatStepList built{steps, build_steps(st, tables, direction, steps), length, interleaved};
    run_steps_on_record(built, tables, st, real_part, imag_part, total_count);
}

}  // namespace

void transform_served(const PlanTables* tables, float* real_part, float* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved) {
    TransformState st;
    prepare_record(st, tables, total_count, length, span_count, direction, interleaved);
    const FloatStepList* list = tables->prepared ? tables->float_steps[interleaved ? 1 : 0] : nullptr;
    if (list == nullptr) {
        run_steps_built(*tables, st, real_part, imag_part, total_count, length, direction, interleaved);
        return;
    }
    run_steps_on_record(*list, *tables, st, real_part, imag_part, total_count);
}

}  // namespace engine

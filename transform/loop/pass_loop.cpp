// The pass loop: set-up of the record, factorization, one pass per factor,
// and the final reordering, for arguments already found served.
#include "transform/loop/pass_loop.h"
#include "transform/loop/pass_loop_body.h"

#include <cmath>

namespace engine {

RecordObserver record_observer = nullptr;
bool fuse_radix2_passes = true;
thread_local constinit long fused_radix2_steps = 0;

namespace {

constexpr double full_turn_radians = 6.283185307179586;  // 2 pi
constexpr double fifths_per_turn = 5.0;
constexpr double sin120_squared = 0.75;
constexpr double half_angle_ratio = 0.5;  // the recurrences work from half the step angle
constexpr double cos_defect_factor = 2.0;  // 1 - cos(2 theta) = 2 sin^2(theta)

// Copies the fields that set-up and factorization give from a record
// prepared once for the same arguments.
void copy_prepared(TransformState& st, const PreparedRecord& prepared) {
    copy_setup_fields(st, prepared);
    st.square_digits_moved = false;
    st.blocks_allowed = false;
    st.in_blocks = false;
}

}  // namespace

// Prepares the record for the next pass: its rotation step (angle 2*theta,
// theta = base_angle / span; a prepared plan has it tabulated), the cursor,
// the position of its factor.
void begin_pass(TransformState& st, const PlanTables* tables) {
    if (tables != nullptr && tables->prepared) {
        st.step_cos_defect = tables->step_cos_defect[st.factor_index];
        st.step_sin = tables->step_sin[st.factor_index];
    } else {
        pass_rotation_step(st.base_angle, st.span, st.step_cos_defect, st.step_sin);
    }
    st.cursor = 1;
    st.factor_index = st.factor_index + 1;
}

// Runs the share of the pass that begin_pass prepared (plans run their
// step lists instead, plan_steps.h).
void run_pass(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              int16_t direction, const WorkShare& share) {
    const int32_t f = st.factors[st.factor_index - 1];
    if (f == 2) {
        pass_factor2(st, tables, real_part, imag_part, share);
    } else if (f == 4) {
        pass_factor4(st, tables, direction, real_part, imag_part, share);
    } else {
        pass_odd(st, tables, real_part, imag_part, share);
    }
}

void prepare_record(TransformState& st, const PlanTables* tables, int32_t total_count, int32_t length,
                    int32_t span_count, int16_t direction, bool interleaved) {
    if (tables != nullptr && tables->prepared) {
        copy_prepared(st, tables->prepared_record[interleaved ? 1 : 0]);
        // A call on some of the plan's blocks (its threads share them out).
        st.total_extent = st.stride * total_count;
        st.last_start = st.total_extent - st.stride;
    } else {
        set_up_state(st, total_count, length, span_count, direction);
        st.interleaved = interleaved;
        factorize_length(st, length);
    }
}

void pass_rotation_step(double base_angle, int32_t span, double& step_cos_defect, double& step_sin) {
    const double theta = base_angle / static_cast<double>(span);
    step_cos_defect = (std::sin(theta) * cos_defect_factor) * std::sin(theta);
    step_sin = std::sin(theta + theta);
}

// Sets the fields that depend only on the arguments (entry steps 2 to 12).
void set_up_state(TransformState& st, int32_t total_count, int32_t length, int32_t span_count,
                  int16_t direction) {
    st.interleaved = false;
    st.square_digits_moved = false;
    st.blocks_allowed = false;
    st.in_blocks = false;
    st.stride = direction;
    st.full_turn = full_turn_radians;
    const double t = st.full_turn / fifths_per_turn;
    st.cos72 = std::cos(t);
    st.sin72 = std::sin(t);
    st.sin120 = std::sqrt(sin120_squared);
    if (direction < 0) {
        st.sin72 = -st.sin72;
        st.sin120 = -st.sin120;
        st.full_turn = -st.full_turn;
        st.stride = static_cast<int16_t>(-st.stride);
    }
    st.total_extent = st.stride * total_count;
    st.variable_extent = st.stride * span_count;
    st.span = st.variable_extent;
    st.last_start = st.total_extent - st.stride;
    st.unit_step = st.variable_extent / length;
    st.base_angle = static_cast<double>(st.unit_step) * st.full_turn * half_angle_ratio;
    st.factor_index = 0;
    st.table_factor = 0;
    st.passes_finished = false;
}

bool transform_with_record(TransformState& st, const PlanTables* tables, double* real_part,
                           double* imag_part, int32_t total_count, int32_t length, int32_t span_count,
                           int16_t direction, bool interleaved) {
    return transform_on_record(st, tables, real_part, imag_part, total_count, length, span_count, direction,
                               interleaved);
}


}  // namespace engine

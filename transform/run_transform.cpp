// Entry of the engine: argument checks, set-up of the record, factorization,
// one pass per factor, and the final reordering.
#include "transform/engine_internal.h"
#include "transform/plan_internal.h"

#include <cmath>

namespace engine {

// Both entries lead to transform_with_record, which carries one TransformState through the whole
// run. set_up_state derives strides, extents and signed angles from the arguments,
// factorize_length adds the factor list, and the passes then transform the caller's arrays in
// place. Each pass reads the rotation step that run_passes has just stored in the record, so none
// of these stages can change places. The reordering comes last and its success is the return
// value.
RecordObserver record_observer = nullptr;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double five = 5.0;
constexpr double three_quarters = 0.75;
constexpr double half = 0.5;
constexpr double two = 2.0;

// Runs one pass per entry of the factor list; before each, the rotation step
// of the pass (angle 2*theta, theta = base_angle / span) is prepared.
void run_passes(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                int16_t direction) {
    // The body runs before the first test. The loop ends through the record: rotate_between_passes
    // sets passes_done once factor_index equals factor_count.
    do {
        const double theta = st.base_angle / static_cast<double>(st.span);
        // Equals 1 - cos(2*theta), formed from the sine so that small angles lose no digits to
        // cancellation.
        st.step_cos_defect = (std::sin(theta) * two) * std::sin(theta);
        st.step_sin = std::sin(theta + theta);
        st.cursor = 1;
        // Counted from 1 during a pass, hence the - 1 in the lookup below.
        st.factor_index = st.factor_index + 1;
        const int32_t f = st.factors[st.factor_index - 1];
        if (f == 2) {
            pass_factor2(st, tables, real_part, imag_part);
        } else if (f == 4) {
            pass_factor4(st, tables, direction, real_part, imag_part);
        } else {
            pass_odd(st, tables, real_part, imag_part);
        }
    } while (st.passes_done != 1);
}

}  // namespace

// Sets the fields that depend only on the arguments (entry steps 2 to 12).
void set_up_state(TransformState& st, int32_t total_count, int32_t length, int32_t span_count,
                  int16_t direction) {
    st.interleaved = false;
    st.stride = direction;
    st.full_turn = two_pi;
    const double t = st.full_turn / five;
    st.cos72 = std::cos(t);
    st.sin72 = std::sin(t);
    st.sin120 = std::sqrt(three_quarters);
    // The sign of direction picks the sense of rotation and its magnitude is the stride, so the
    // sines and the full turn change sign while the stride is made positive.
    if (direction < 0) {
        st.sin72 = -st.sin72;
        st.sin120 = -st.sin120;
        st.full_turn = -st.full_turn;
        st.stride = static_cast<int16_t>(-st.stride);
    }
    // With all three counts 8 and direction -2, stride is 2, both extents are 16, last_start is 14
    // and unit_step is 2.
    st.total_extent = st.stride * total_count;
    st.variable_extent = st.stride * span_count;
    st.span = st.variable_extent;
    st.last_start = st.total_extent - st.stride;
    st.unit_step = st.variable_extent / length;
    // Halved because run_passes works from theta and doubles it. In the same example this is
    // -2*pi, theta is -pi/8 at span 16, and the step is -pi/4, an eighth of a turn.
    st.base_angle = static_cast<double>(st.unit_step) * st.full_turn * half;
    st.factor_index = 0;
    st.table_factor = 0;
    st.passes_done = 0;
}

bool transform_with_record(TransformState& st, const PlanTables* tables, double* real_part,
                           double* imag_part, int32_t total_count, int32_t length, int32_t span_count,
                           int16_t direction, bool interleaved) {
    set_up_state(st, total_count, length, span_count, direction);
    // Must follow set_up_state, which clears the flag.
    st.interleaved = interleaved;
    factorize_length(st, length);
    run_passes(st, tables, real_part, imag_part, direction);
    const bool reordered = reorder_result(st, total_count, length, real_part, imag_part);
    // The observer sees the record after the reordering, even when that returned false.
    if (record_observer != nullptr) record_observer(st);
    return reordered;
}

void transform_served(const PlanTables* tables, double* real_part, double* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved) {
    TransformState st;
    transform_with_record(st, tables, real_part, imag_part, total_count, length, span_count, direction,
                          interleaved);
}

}  // namespace engine

extern "C" void run_transform(double* real_part, double* imag_part, int32_t total_count,
                              int32_t length, int32_t span_count, int16_t direction) {
    const char* message = nullptr;
    const int status =
        engine::refusal_before_passes(total_count, length, span_count, direction, &message);
    if (status != 0) engine::end_process(status, message);
    engine::TransformState st;
    // Null tables make rotate_between_passes generate its factors by recurrence.
    if (!engine::transform_with_record(st, nullptr, real_part, imag_part, total_count, length, span_count,
                                       direction)) {
        // Found by the reordering, after the passes: the data are lost.
        engine::end_process(engine::status_limit_exceeded, engine::message_square_free_limit);
    }
}

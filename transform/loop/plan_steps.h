// A plan's transform as an immutable list of steps, chosen once when the
// plan is made: which passes run as one fused step, each step's geometry
// and rotation step, its kernel entry, and the reordering last. The list is
// written once over the element type: double plans hold one per form, float
// plans one per form of each dimension. Execute runs the list in one loop
// (run_steps) on a record of its own; a double plan's threads split a
// step's units among them (pool_transform.cpp) and never decide again what
// a step is.
#ifndef MIXEDRADIX_PLAN_STEPS_H
#define MIXEDRADIX_PLAN_STEPS_H

#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/kernels/fused_radix2.h"
#include "transform/kernels/fused_radix42.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

enum class StepKind : uint8_t {
    radix2,         // one radix-2 pass
    radix2_three,   // three radix-2 passes in one sweep (fused_radix2.h)
    radix4,         // one radix-4 pass
    radix4_radix2,  // a radix-4 pass and the radix-2 pass after it in one sweep (fused_radix42.h)
    odd,            // one pass of an odd factor (3, 5, 7 .. 23)
    reorder,        // the reordering into natural order: the last step
};

template <typename T>
struct BasicPassStep;

// A step's kernel: its share of the data (elements of type T) on the call's
// record, which it leaves as the passes it covers leave it.
template <typename T>
using BasicStepEntry = void (*)(const BasicPassStep<T>& step, TransformState& st, const PlanTables& tables,
                                T* real_part, T* imag_part, const WorkShare& share);

// One step. Spans and strides are in the positions of the list's form
// (split, or interleaved with every position doubled).
template <typename T>
struct BasicPassStep {
    StepKind kind;
    int32_t position;     // 0-based factor position of its first pass
    int32_t passes;       // factor positions it covers (0 for the reordering)
    int32_t factor;       // factor of its first pass
    int32_t span;         // the record's span before it: one group of its first pass
    int32_t span_after;   // the record's span after its last pass
    int64_t inner_units;  // inner units of one group of its first pass (WorkShare)
    bool whole_groups;    // its shares must be whole groups (the fused sweeps)
    bool last;            // its last pass ends the passes
    OddVariant odd;       // odd: how its pass runs (odd_variant)
    int16_t direction;    // the kernels' sign (< 0 forward) and stride
    double step_cos_defect, step_sin;  // its first pass's rotation step (begin_pass)
    double last_cos_defect, last_sin;  // its last pass's, which the record ends with
    BasicStepEntry<T> entry;           // null for the reordering
    FusedRadix2Step<T> fused2;         // radix2_three: the sweep's geometry and rows (groups set per call)
    FusedRadix42Step fused42;          // radix4_radix2 (double plans): the same
};

using PassStep = BasicPassStep<double>;
using FloatPassStep = BasicPassStep<float>;
using StepEntry = BasicStepEntry<double>;

// The steps of one form of a plan: its passes in order, then the reordering
// (in storage the plan owns).
template <typename T>
struct BasicStepList {
    const BasicPassStep<T>* steps;
    int32_t count;        // steps, the reordering included
    int32_t length;       // the transform's length
    bool interleaved;     // the form: (re, im) pairs
};

// The most steps a list holds: one per factor and the reordering.
constexpr int32_t step_capacity = factor_capacity + 1;

// Writes the steps of a plan's form (elements of type T) from its record
// as set-up and factorization leave it (interleaved or split) and its
// filled tables to `steps` (step_capacity entries); returns their count.
// The fusion switches (fuse_radix2_passes, fuse_radix4_radix2_passes) are
// read here. A record the tables were not prepared for (tables.prepared
// clear) gets each pass's rotation step from its angle, as begin_pass.
template <typename T>
int32_t build_steps(const TransformState& prepared, const PlanTables& tables, int16_t direction,
                    BasicPassStep<T>* steps);

// Sets the record up for the step as begin_pass would for its first pass.
template <typename T>
void enter_step(const BasicPassStep<T>& step, TransformState& st) {
    st.span = step.span;
    st.factor_index = step.position + 1;
    st.step_cos_defect = step.step_cos_defect;
    st.step_sin = step.step_sin;
    st.cursor = 1;
}

// The whole transform of total_count elements by the list on one thread:
// the record prepared from the plan's, every step whole, the reordering.
void run_steps(const StepList& list, const PlanTables& tables, double* real_part, double* imag_part,
               int32_t total_count);

// The same on a record already prepared for the call (prepare_record).
template <typename T>
void run_steps_on_record(const BasicStepList<T>& list, const PlanTables& tables, TransformState& st, T* real_part,
                         T* imag_part, int32_t total_count);

}  // namespace engine

#endif

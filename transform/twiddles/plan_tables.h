// Rotation factors that a plan tabulates once, read by the passes instead of
// the recurrence.
#ifndef MIXEDRADIX_PLAN_TABLES_H
#define MIXEDRADIX_PLAN_TABLES_H

#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/twiddles/rotation_block.h"

namespace engine {

// The fields of a transform's record that set-up and factorization give
// (what a plan keeps instead of recomputing them every call).
struct PreparedRecord {
    bool interleaved;
    int16_t stride;
    double full_turn, cos72, sin72, sin120;
    int32_t total_extent, variable_extent, span, last_start, unit_step;
    double base_angle;
    int32_t factor_index, table_factor, factor_count, square_factor_count;
    bool passes_finished;
    int32_t factors[factor_capacity];
};

// Copies the fields that set-up and factorization give, from a record to a
// prepared record or back (the two types share these field names).
template <typename To, typename From>
void copy_setup_fields(To& to, const From& from) {
    to.interleaved = from.interleaved;
    to.stride = from.stride;
    to.full_turn = from.full_turn;
    to.cos72 = from.cos72;
    to.sin72 = from.sin72;
    to.sin120 = from.sin120;
    to.total_extent = from.total_extent;
    to.variable_extent = from.variable_extent;
    to.span = from.span;
    to.last_start = from.last_start;
    to.unit_step = from.unit_step;
    to.base_angle = from.base_angle;
    to.factor_index = from.factor_index;
    to.table_factor = from.table_factor;
    to.passes_finished = from.passes_finished;
    to.factor_count = from.factor_count;
    to.square_factor_count = from.square_factor_count;
    for (int32_t i = 0; i < from.factor_count; ++i) to.factors[i] = from.factors[i];
}

// Runs three radix-2 passes in a row in one sweep (kernels/fused_radix2.h).
template <typename T>
struct FusedRadix2Step;
using FusedRadix2Double = void (*)(const FusedRadix2Step<double>& step, double* real_part, double* imag_part,
                                   const WorkShare& share);
using FusedRadix2Float = void (*)(const FusedRadix2Step<float>& step, float* real_part, float* imag_part,
                                  const WorkShare& share);

// Runs the general odd pass's sweep of a share for the factors with a fixed
// kernel (kernels/fixed_odd_sweep.h); false when the factor has none.
struct OddSweepShare;
using FixedOddSweepDouble = bool (*)(const OddSweepShare& share, double* real_part, double* imag_part);
// Runs the last pass of factor 3 or 5 across the groups
// (kernels/last_odd_pass.h); false for another factor.
struct LastOddShare;
using LastOddPassDouble = bool (*)(const LastOddShare& share, double* real_part, double* imag_part);
// Runs a radix-4 pass and the radix-2 pass after it in one sweep
// (kernels/fused_radix42.h).
struct FusedRadix42Step;
using FusedRadix42Double = void (*)(const FusedRadix42Step& step, double* real_part, double* imag_part,
                                    const WorkShare& share);

// A plan's steps (loop/plan_steps.h), of double or float elements.
template <typename T>
struct BasicStepList;
using StepList = BasicStepList<double>;
using FloatStepList = BasicStepList<float>;

struct PlanTables {
    // Faithful: the pairs the recurrence gives pass by pass, captured from the
    // very recurrence the direct entry runs (index = factor position - 1):
    //   factor 2:  offsets 1 .. L/4 of the pass;
    //   factor 4:  offsets 0 .. L/4 - 1;
    //   odd factor (not the last): base rotations of offsets 1 .. L/f - 1
    //   (the first row of the pass's member table, when it has one).
    const double* pass_c[factor_capacity];
    const double* pass_s[factor_capacity];
    // Faithful radix-4 passes: the first offset j >= 1 whose captured sine is
    // zero (the run's count when none is), found once here so that execute
    // need not scan the table to learn whether a pass runs straight from it
    // (table_lanes_serve); 0 for the other passes.
    int32_t zero_sine_offset[factor_capacity];

    // The sweep that runs three radix-2 passes in a row at once, set by the
    // builders of double and of float plans (null: the passes one by one);
    // reached through these pointers, so that programs without plans link
    // none of its code.
    FusedRadix2Double fused_radix2;
    FusedRadix2Float fused_radix2_float;
    // Double plans: the rotation pairs of the fused step that starts at each
    // factor position, in the rows the sweep reads (fill_fused_rows), so that
    // execute does not gather them per call; null where no step starts.
    const double* fused_c[factor_capacity];
    const double* fused_s[factor_capacity];
    // Float plans: the same rows in float.
    const float* fused_float_c[factor_capacity];
    const float* fused_float_s[factor_capacity];
    // Double plans: the sweep of the general odd pass for the factors with
    // a fixed kernel, the same bits in registers (null: the general sweep).
    FixedOddSweepDouble fixed_odd_sweep;
    // Double plans: the last pass of factor 3 or 5 four groups at a time
    // across the lanes, the same bits (null: one group at a time).
    LastOddPassDouble last_odd_pass;
    // Double plans: the sweep of a radix-4 pass fused with the single
    // radix-2 pass after it, and the rows of rotation pairs of each such
    // step by the radix-4 pass's position (fused42_rows of L/8); null where
    // the passes run one by one.
    FusedRadix42Double fused_radix42;
    const double* fused42_c[factor_capacity];
    const double* fused42_s[factor_capacity];

    // Accurate: exp(i * sign * 2*pi*k/N), k = 0 .. N/2, correctly rounded
    // (sign -1 forward), N the length; other k by symmetry.
    bool accurate;
    int32_t exact_n;
    const double* exact_c;
    const double* exact_s;
    // Float plans: the same half table, every entry correctly rounded to
    // float from the exact value (null in double plans).
    const float* exact_float_c;
    const float* exact_float_s;
    // Float plans: w, w^2, w^3 of every offset 0 .. L/4 - 1 of a radix-4
    // pass, read in place of filling a block per call; c null for passes
    // without (index = factor position - 1).
    Rows4<float> float_rows4[factor_capacity];
    // Accurate double plans: w, w^2, w^3 of every offset 0 .. L/4 - 1 of a
    // radix-4 pass, read from the half table once at plan time so that
    // execute only loads them (a first pass's w is the half table's start
    // itself); c null for the last pass and the passes of more offsets
    // than accurate_row_limits allows (index = factor position - 1).
    Rows4<double> rows4[factor_capacity];
    // Accurate double plans: the pairs of a radix-2 pass, offsets 1 .. L/4
    // (the faithful run's layout), from the half table; null where the
    // pass reads the half table itself.
    const double* radix2_c[factor_capacity];
    const double* radix2_s[factor_capacity];
    // Accurate: cosines and sines of k/f turns (entry k at index k - 1, entry
    // f = (1, 0)) for every odd factor f from 7 in the factor list (null for
    // the others), and the fixed constants of the factor-3 and factor-5 passes.
    const double* odd_cos[largest_odd_factor + 1];
    const double* odd_sin[largest_odd_factor + 1];
    double cos72, sin72, cos144, sin144, sin120;
    // Float plans: the same odd tables and constants (signed), each
    // correctly rounded to float from the exact value.
    const float* odd_float_cos[largest_odd_factor + 1];
    const float* odd_float_sin[largest_odd_factor + 1];
    float float_cos72, float_sin72, float_cos144, float_sin144, float_sin120;

    // Faithful and accurate: the factors of the rotation after an odd-factor
    // pass (not the last) over L points, offsets = L/f, tabulated when they
    // take at most accurate_member_table_pairs (accurate) or
    // faithful_member_table_pairs (faithful) pairs: member m + 1 (m = 0 .. f - 2) of
    // offset j (0 .. offsets - 1) at index m * offsets + j, w^(j (m + 1)),
    // offset 0 (1, 0); formed once by fill_member_factors from the pass's
    // factors, as the pass forms them per call otherwise (null: not
    // tabulated; index = factor position - 1).
    const double* member_c[factor_capacity];
    const double* member_s[factor_capacity];
    // Float plans: the same member tables in float, from the float half
    // table (null: not tabulated).
    const float* float_member_c[factor_capacity];
    const float* float_member_s[factor_capacity];

    // The cycles of the square-free reordering (square_free_cycles), null
    // when the length has no such stage.
    const int32_t* square_free_cycles;
    int32_t square_free_cycle_entries;

    // The record as the entry sets it up and factorizes it for the plan's
    // arguments, split (index 0) and interleaved (index 1), and the rotation
    // step of every pass: computed once at plan time by the very expressions
    // the entry evaluates, so that execute skips their sine and cosine calls.
    bool prepared;
    PreparedRecord prepared_record[2];
    double step_cos_defect[factor_capacity];
    double step_sin[factor_capacity];
    // Double plans: the steps execute runs, split (index 0) and interleaved
    // (index 1; null when the plan serves no interleaved data), built from
    // the prepared records and these tables; null in float plans.
    const StepList* steps[2];
    // Float plans: the same for the dimension the tables serve (null in
    // double plans).
    const FloatStepList* float_steps[2];

    // The rotation of k/N turns (0 <= k < N) from the half table.
    void exact_pair(int64_t k, double& c, double& s) const {
        if (2 * k <= exact_n) {
            c = exact_c[k];
            s = exact_s[k];
        } else {
            c = exact_c[exact_n - k];
            s = -exact_s[exact_n - k];
        }
    }
    void exact_pair(int64_t k, float& c, float& s) const {
        if (2 * k <= exact_n) {
            c = exact_float_c[k];
            s = exact_float_s[k];
        } else {
            c = exact_float_c[exact_n - k];
            s = -exact_float_s[exact_n - k];
        }
    }
};

}  // namespace engine

#endif

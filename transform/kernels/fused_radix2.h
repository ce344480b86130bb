// Three radix-2 passes in a row (the middle of an odd power of two: 128 =
// 4*2*2*2*4) fused into one sweep: for each offset j of L/8 the eight points
// j + m*L/8 of a group of L points go through the three passes in
// registers, with the butterflies and rotation pairs of the passes one by
// one (radix2_pass.h), so the result keeps every bit. A plan's step list
// holds the three passes as one step (plan_steps.h), which steps the record
// through them and calls the sweep through the plan's tables, so that programs without plans link none
// of it. The sweep is written once over the element type
// (fused_radix2_body.h): its double entry in fused_radix2_passes.cpp, its
// float entry in fused_radix2_passes_float.cpp.
#ifndef MIXEDRADIX_FUSED_RADIX2_H
#define MIXEDRADIX_FUSED_RADIX2_H

#include <cstddef>
#include <cstdint>

#include "transform/engine_internal.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

// True by default; tests clear it to run the three passes one by one. A
// plan reads it when it is made (its step list); set it before any plan is
// made and while none is.
extern bool fuse_radix2_passes;

// Fused steps run on this thread; a statistic for tests.
extern thread_local constinit long fused_radix2_steps;

// The plan's sweep for elements of type T (null: none).
inline FusedRadix2Double fused_step_of(const PlanTables& tables, const double*) { return tables.fused_radix2; }
inline FusedRadix2Float fused_step_of(const PlanTables& tables, const float*) { return tables.fused_radix2_float; }

// The largest group (L points times the columns) the step takes. The eight
// points of a group lie L/8 times the columns apart, and in larger groups
// their sixteen streams (two parts each) meet in the first-level cache's
// sets: there the passes one by one were measured faster (faithful plans of
// 128 x 256 points, the 128 across 256 columns: 1.19 times; of 2^23 points,
// L = 8192: 1.15 times).
constexpr int32_t fused_group_elements = 4096;
// Split parts of doubles with several columns fuse groups of at most half
// as many: a group of 4096 puts the eight points' sixteen streams 4 KiB
// apart, one set of the first-level cache for them all, and each stream
// runs along its row of columns (a 128 x 128 block, 32 points across 128
// columns, took 1.6 times as long fused as with the passes one by one,
// where interleaved pairs, eight streams 8 KiB apart, gain; one column of
// 4096 or 16384 points measured the same either way and keeps its step).
constexpr int32_t fused_split_group_elements = fused_group_elements / 2;

// The largest group the step takes for the record's layout.
template <typename T>
constexpr int32_t fused_group_limit(const TransformState& st) {
    const bool split_columns = !st.interleaved && sizeof(T) == sizeof(double) && st.unit_step != st.stride;
    return split_columns ? fused_split_group_elements : fused_group_elements;
}

// True when the pass a plan's step list reaches (the record as begin_pass
// leaves it for the pass) and the next two are radix-2 passes of a plan with a
// fused step for T (the direct entry keeps its passes) on groups of at most
// fused_group_elements, so that the three run as one step. The step needs
// shares of whole groups (the inner units of every share whole).
template <typename T>
bool radix2_passes_fuse(const TransformState& st, const PlanTables* tables) {
    const int32_t k = st.factor_index - 1;  // the prepared pass, 0-based
    return fuse_radix2_passes && tables != nullptr && fused_step_of(*tables, static_cast<const T*>(nullptr)) &&
           k >= 0 && k + 2 < st.factor_count && st.factors[k] == 2 && st.factors[k + 1] == 2 &&
           st.factors[k + 2] == 2 && st.span / st.stride <= fused_group_limit<T>(st);
}

// The rotation pairs w^o, 1 <= o <= H/2, of one radix-2 pass over P points
// (H = P/2): entry (o - first) * step of c and s; the offsets above H/2
// take the mirror's pair (-c, s).
template <typename T>
struct Radix2Pairs {
    const T* c;
    const T* s;
    int64_t first;
    int64_t step;
    int32_t half_points;  // H
};

// The rotation pairs the step reads for its offsets j of L/8, in seven
// rows: rows 0 .. 3 the first pass's pairs (m, m + 4), offset j + m*L/8;
// row 4 the second pass's pairs (0, 2) and (4, 6), offset j; row 5 its pairs
// (1, 3) and (5, 7), offset j + L/8; row 6 the third pass's pairs, offset j.
// Offset 0 of a pass has no rotation: its entries hold (1, 0), unused.
constexpr int32_t fused_rows = 7;

// What the fused step covers: the groups of group_span positions (L points
// unit_step apart), the first pass's pairs and the next two's, and their
// rows when the plan holds them.
template <typename T>
struct FusedRadix2Step {
    int32_t group_span;  // L * unit_step
    int32_t unit_step;
    int32_t stride;
    int32_t groups;      // total_extent / group_span
    bool interleaved;    // (re, im) pairs: the layout's lanes
    Radix2Pairs<T> pass[3];
    // The plan's rows for every offset (offset j of row r at r * L/8 + j),
    // filled once by fill_fused_rows; null: the sweep gathers them from
    // `pass` block by block.
    const T* rows_c = nullptr;
    const T* rows_s = nullptr;
};

// The plan's rows of the fused step at factor position k (0-based; null:
// none, the pairs gathered per call).
inline const double* fused_rows_c(const PlanTables& tables, int32_t k, const double*) { return tables.fused_c[k]; }
inline const double* fused_rows_s(const PlanTables& tables, int32_t k, const double*) { return tables.fused_s[k]; }
inline const float* fused_rows_c(const PlanTables& tables, int32_t k, const float*) {
    return tables.fused_float_c[k];
}
inline const float* fused_rows_s(const PlanTables& tables, int32_t k, const float*) {
    return tables.fused_float_s[k];
}
inline void set_fused_rows(PlanTables& tables, int32_t k, const double* c, const double* s) {
    tables.fused_c[k] = c;
    tables.fused_s[k] = s;
}
inline void set_fused_rows(PlanTables& tables, int32_t k, const float* c, const float* s) {
    tables.fused_float_c[k] = c;
    tables.fused_float_s[k] = s;
}

// The pairs of the radix-2 pass at the record's factor_index over `points`
// points, from the plan's tables (faithful: the captured recurrence;
// accurate and float plans: the exact half table).
inline Radix2Pairs<double> radix2_pairs(const TransformState& st, const PlanTables& tables, int32_t points,
                                        const double*) {
    if (tables.accurate) return {tables.exact_c, tables.exact_s, 0, tables.exact_n / points, points / 2};
    // The captured recurrence: offsets 1 .. H/2 (captured_run).
    return {tables.pass_c[st.factor_index - 1], tables.pass_s[st.factor_index - 1], 1, 1, points / 2};
}
inline Radix2Pairs<float> radix2_pairs(const TransformState&, const PlanTables& tables, int32_t points,
                                       const float*) {
    return {tables.exact_float_c, tables.exact_float_s, 0, tables.exact_n / points, points / 2};
}

// Writes the step's rows for offsets 0 .. L/8 - 1 to c and s (7 * L/8
// entries each, offset j of row r at r * L/8 + j) from its `pass` pairs, as
// the sweep gathers them: a plan's table.
void fill_fused_rows(const FusedRadix2Step<double>& step, double* c, double* s);
void fill_fused_rows(const FusedRadix2Step<float>& step, float* c, float* s);

// Calls visit(k, span) for every factor position k at which the pass loop
// runs three radix-2 passes as one fused step (radix2_passes_fuse), span
// the record's span before the first of them.
template <typename Visit>
void replay_fused_steps(const TransformState& st, Visit visit) {
    int32_t span = st.span;
    int32_t k = 0;
    while (k < st.factor_count) {
        const bool fused = k + 2 < st.factor_count && st.factors[k] == 2 && st.factors[k + 1] == 2 &&
                           st.factors[k + 2] == 2 && span / st.stride <= fused_group_elements;
        if (fused) {
            visit(k, span);
            span = span / 8;
            k += 3;
        } else {
            span = span / st.factors[k];
            k += 1;
        }
    }
}

// Entries (of both parts) the fused steps' rows of the record take:
// two parts of fused_rows rows of L/8.
inline std::size_t fused_row_entries(const TransformState& st) {
    std::size_t entries = 0;
    replay_fused_steps(st, [&](int32_t, int32_t span) {
        entries += 2 * static_cast<std::size_t>(fused_rows) * (span / st.unit_step / 8);
    });
    return entries;
}

// Fills the rows of every fused step of the record's plan from `storage`
// on, from the passes' pairs already in the tables (radix2_pairs), and
// points the tables at them; returns the first entry after them.
template <typename T>
T* fill_fused_steps(const TransformState& st, PlanTables& tables, T* storage) {
    replay_fused_steps(st, [&](int32_t k, int32_t span) {
        const int32_t points = span / st.unit_step;
        const std::size_t entries = static_cast<std::size_t>(fused_rows) * (points / 8);
        FusedRadix2Step<T> step{span, st.unit_step, st.stride, 0, false, {}};
        TransformState at = st;
        for (int32_t p = 0; p < 3; ++p) {
            at.factor_index = k + 1 + p;
            step.pass[p] = radix2_pairs(at, tables, points >> p, static_cast<const T*>(nullptr));
        }
        fill_fused_rows(step, storage, storage + entries);
        set_fused_rows(tables, k, storage, storage + entries);
        storage += 2 * entries;
    });
    return storage;
}

// The sweep (the plans' fused_radix2 and fused_radix2_float): the three
// passes on the share's whole groups and columns.
void fused_radix2_sweep(const FusedRadix2Step<double>& step, double* real_part, double* imag_part,
                        const WorkShare& share);
void fused_radix2_sweep(const FusedRadix2Step<float>& step, float* real_part, float* imag_part,
                        const WorkShare& share);

}  // namespace engine

#endif

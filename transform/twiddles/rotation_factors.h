// The rotation factors of one pass, from the source its call has, chosen
// once per pass: offset j of a pass over L points is turned by powers of
// w^j = exp(i * phi * j), phi = -+2*pi/L, and w^j comes from
//
//   RecurrenceFactors  the recurrence, offset after offset (the direct entry),
//   CapturedFactors    the very pairs of that recurrence, captured by a
//                      faithful plan (the same bits, read from its table),
//   ExactFactors       an accurate plan's correctly rounded half table,
//                      which also holds every multiple w^(jm) exactly.
//
// The passes are written once over the view type: each_pair hands out w^j
// offset by offset; the faithful views derive multiples from w^j by each
// pass's own expressions, the exact view reads them (pair_of_multiple).
#ifndef MIXEDRADIX_ROTATION_FACTORS_H
#define MIXEDRADIX_ROTATION_FACTORS_H

#include <cstdint>
#include <type_traits>

#include "transform/engine_internal.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_step.h"

namespace engine {

// The offsets whose pairs a pass takes from its run of the recurrence, and
// so what a faithful plan captures for it: first .. first + count - 1.
// `offsets` is span / unit_step once the pass has narrowed the span.
struct CapturedRun {
    int32_t first;
    int32_t count;
};
inline CapturedRun captured_run(int32_t factor, int32_t offsets, bool last_pass) {
    if (factor == 2) return {1, offsets / 2};  // 1 .. L/4; their mirrors L/2 - j share them
    if (factor == 4) return {0, offsets};      // 0 .. L/4 - 1
    return {1, last_pass ? 0 : offsets - 1};   // the rotation after the pass: 1 .. L/f - 1
}

// Every view has
//   each_pair(first, count, visit): visit(b, c, s) with w^(first + b), b = 0 .. count - 1;
//   pairs(first, count, block_c, block_s, c, s): the same pairs as arrays c[b], s[b],
//     pointers into a captured table or written to the block.
// The recurrence hands out the offsets that follow on from the last call
// (from the pass's first offset on): a pass with the recurrence runs whole
// (see WorkShare), its blocks in offset order.
struct RecurrenceFactors {
    static constexpr bool exact = false;
    RotationRecurrence recurrence;  // at the next offset

    template <typename Visit>
    void each_pair(int32_t, int32_t count, Visit&& visit) {
        recurrence.run(count, visit);
    }
    void pairs(int32_t, int32_t count, double* block_c, double* block_s, const double*& c, const double*& s) {
        recurrence.write(count, block_c, block_s);
        c = block_c;
        s = block_s;
    }
};

struct CapturedFactors {
    static constexpr bool exact = false;
    const double* c;  // offset j at index j - first
    const double* s;
    int32_t first;
    int32_t zero_sine_offset = 0;  // radix-4 passes: PlanTables::zero_sine_offset

    template <typename Visit>
    void each_pair(int32_t first_offset, int32_t count, Visit&& visit) const {
        const double* pc = c + (first_offset - first);
        const double* ps = s + (first_offset - first);
        for (int32_t b = 0; b < count; ++b) visit(b, pc[b], ps[b]);
    }
    void pairs(int32_t first_offset, int32_t, double*, double*, const double*& pc, const double*& ps) const {
        pc = c + (first_offset - first);
        ps = s + (first_offset - first);
    }
};

// T the element type of the data: double, or float for a float plan's
// table (exact_float_c, exact_float_s).
template <typename T>
struct ExactView {
    static constexpr bool exact = true;
    const PlanTables* tables;
    int64_t scale;  // N / L: the half table's entries per turn of the pass

    // w^multiple, w = exp(i * phi), any 0 <= multiple < L.
    void pair_of_multiple(int64_t multiple, T& c, T& s) const {
        tables->exact_pair(multiple * scale, c, s);
    }
    // w^(m j), j = first_offset .. first_offset + count - 1, into c[b], s[b]
    // (the pairs pair_of_multiple gives, read in two runs: below the half
    // table's end, and mirrored above it).
    void multiples(int32_t first_offset, int32_t count, int64_t m, T* c, T* s) const {
        const T* tc = nullptr;
        const T* ts = nullptr;
        if constexpr (std::is_same_v<T, double>) {
            tc = tables->exact_c;
            ts = tables->exact_s;
        } else {
            tc = tables->exact_float_c;
            ts = tables->exact_float_s;
        }
        const int64_t n = tables->exact_n;
        const int64_t step = m * scale;
        int64_t k = first_offset * step;
        int32_t b = 0;
        for (; b < count && 2 * k <= n; ++b, k += step) {
            c[b] = tc[k];
            s[b] = ts[k];
        }
        for (; b < count; ++b, k += step) {
            c[b] = tc[n - k];
            s[b] = -ts[n - k];
        }
    }
    template <typename Visit>
    void each_pair(int32_t first_offset, int32_t count, Visit&& visit) const {
        for (int32_t b = 0; b < count; ++b) {
            T c = 0;
            T s = 0;
            pair_of_multiple(first_offset + b, c, s);
            visit(b, c, s);
        }
    }
    void pairs(int32_t first_offset, int32_t count, T* block_c, T* block_s, const T*& c, const T*& s) const {
        for (int32_t b = 0; b < count; ++b) pair_of_multiple(first_offset + b, block_c[b], block_s[b]);
        c = block_c;
        s = block_s;
    }
};
using ExactFactors = ExactView<double>;

// Calls body(view) with the rotation factors of the pass whose factor sits
// at the record's factor_index (from 1) and covers `points` points: the
// recurrence from the record's step for the direct entry, else the plan's
// tables. `first` is the first offset the pass takes (captured_run). Float
// data (T float) come from a float plan, whose tables are exact.
template <typename T = double, typename Body>
void with_pass_factors(const TransformState& st, const PlanTables* tables, int32_t points, int32_t first,
                       Body&& body) {
    if constexpr (!std::is_same_v<T, double>) {
        ExactView<T> factors{tables, tables->exact_n / points};
        body(factors);
    } else if (tables == nullptr) {
        RecurrenceFactors factors{recurrence_from(first, st.step_cos_defect, st.step_sin)};
        body(factors);
    } else if (!tables->accurate) {
        const int32_t k = st.factor_index - 1;
        CapturedFactors factors{tables->pass_c[k], tables->pass_s[k], first, tables->zero_sine_offset[k]};
        body(factors);
    } else {
        ExactFactors factors{tables, tables->exact_n / points};
        body(factors);
    }
}

// The factors of the rotation between passes for offsets first .. first +
// count - 1 (first >= 1): entry m * member_stride + b is member m + 1 of
// offset first + b, w^((first + b)(m + 1)). Faithful views form each member
// from the one before by a complex product; the exact view reads them.
// T is the element type: double, or float from the float exact view.
template <typename View, typename T>
void fill_member_factors(View& view, int32_t members, int32_t first, int32_t count, int32_t member_stride,
                         T* member_c, T* member_s) {
    if constexpr (View::exact) {
        // Member by member, each a run of the table (the pairs
        // pair_of_multiple gives for (first + b)(m + 1)).
        for (int32_t m = 0; m < members; ++m) {
            view.multiples(first, count, m + 1, member_c + m * member_stride, member_s + m * member_stride);
        }
    } else {
        view.each_pair(first, count, [=](int32_t b, double bc, double bs) {
            double rc = bc;
            double rs = bs;
            for (int32_t m = 0; m < members; ++m) {
                member_c[m * member_stride + b] = rc;
                member_s[m * member_stride + b] = rs;
                const double x = bs * rs;
                rs = bs * rc + bc * rs;
                rc = bc * rc - x;
            }
        });
    }
}

// A plan's member table of the pass at factor_index (from 1), rows `offsets`
// entries apart (see PlanTables::member_c); c is null when there is none.
struct MemberTable {
    const double* c;
    const double* s;
};
inline MemberTable member_table(const PlanTables* tables, int32_t factor_index) {
    if (tables == nullptr) return MemberTable{nullptr, nullptr};
    return MemberTable{tables->member_c[factor_index - 1], tables->member_s[factor_index - 1]};
}

// The same in the element type T: a float plan's float member table.
template <typename T>
struct MemberTableOf {
    const T* c;
    const T* s;
};
template <typename T>
MemberTableOf<T> member_table_of(const PlanTables* tables, int32_t factor_index) {
    if constexpr (std::is_same_v<T, float>) {
        return MemberTableOf<float>{tables->float_member_c[factor_index - 1],
                                    tables->float_member_s[factor_index - 1]};
    } else {
        const MemberTable table = member_table(tables, factor_index);
        return MemberTableOf<double>{table.c, table.s};
    }
}

}  // namespace engine

#endif

// Plans of lengths the passes serve: the arguments checked once, the
// rotation factors and prepared records tabulated once, the transform run
// as often as asked; every refusal a status. The plan layer (engine_plan)
// and the convolutions' inner transforms build and run them.
#include "transform/served/plan_internal.h"

#include <cmath>
#include <limits>
#include <new>

#include "realseries/real_series_internal.h"
#include "transform/kernels/faithful_short.h"
#include "transform/kernels/fixed_odd_sweep.h"
#include "transform/kernels/last_odd_pass.h"
#include "transform/kernels/fused_radix2.h"
#include "transform/kernels/fused_radix42.h"
#include "transform/twiddles/exact_rotation.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_factors.h"
#include "transform/threads/thread_pool.h"

namespace engine {

namespace {

constexpr int32_t fifth_turns = 5;

// One pass of the sequence run_passes makes: what its table holds.
struct PassShape {
    int32_t factor;
    int32_t points;   // L, the points of each sub-sequence it covers
    CapturedRun run;  // the offsets whose pairs it takes from the recurrence (faithful)
    double d, e;      // the recurrence's step
};

// Replays the pass loop on the record's geometry (spans only, no data) and
// reports each pass's factor, captured offsets and step.
template <typename Visit>
void replay_passes(TransformState st, Visit visit) {
    for (int32_t i = 0; i < st.factor_count; ++i) {
        PassShape shape{st.factors[i], st.span / st.unit_step, {}, 0.0, 0.0};
        pass_rotation_step(st.base_angle, st.span, shape.d, shape.e);
        st.span = st.span / shape.factor;
        shape.run = captured_run(shape.factor, st.span / st.unit_step, i + 1 == st.factor_count);
        visit(i, shape);
    }
}

// The record as set up and factorized for these arguments.
// Accurate plans take their own factor list (factorize_accurate).
void factorize_for(TransformState& st, int32_t length, bool accurate) {
    if (accurate) {
        factorize_accurate(st, length);
    } else {
        factorize_length(st, length);
    }
}

TransformState prepared_record(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                               bool accurate) {
    TransformState st{};
    set_up_state(st, total_count, length, span_count, direction);
    factorize_for(st, length, accurate);
    return st;
}

// True when the factor list holds the odd factor f.
bool has_factor(const TransformState& st, int32_t f) {
    for (int32_t i = 0; i < st.factor_count; ++i) {
        if (st.factors[i] == f) return true;
    }
    return false;
}

// The odd factors that the general pass serves.
constexpr int32_t smallest_general_factor = 7;

// The offsets of the rotation after an odd-factor pass whose member factors
// the plan tabulates (0: none; the last pass has no rotation after it).
int32_t tabulated_member_offsets(const PassShape& shape, bool accurate) {
    if (shape.factor == 2 || shape.factor == 4 || shape.run.count == 0) return 0;
    const int32_t offsets = shape.run.count + 1;  // the run is offsets 1 .. L/f - 1
    const int64_t limit = accurate ? accurate_member_table_pairs : faithful_member_table_pairs;
    return static_cast<int64_t>(shape.factor - 1) * offsets <= limit ? offsets : 0;
}

// Doubles the member tables of a complex transform take.
std::size_t member_table_doubles(const TransformState& st, bool accurate) {
    std::size_t doubles = 0;
    replay_passes(st, [&](int32_t, const PassShape& shape) {
        doubles += 2 * static_cast<std::size_t>(shape.factor - 1) * tabulated_member_offsets(shape, accurate);
    });
    return doubles;
}

// Fills the member tables from `storage` on by the very fill the passes run
// per call, from the pass factors: accurate, the exact table already filled;
// faithful, the pass's captured run, which is member 1 and so is captured
// straight into the table's first row (the pass's own table is that row).
// Returns the first double after them.
double* fill_member_tables(const TransformState& st, PlanTables& tables, double* storage) {
    replay_passes(st, [&](int32_t i, const PassShape& shape) {
        const int32_t offsets = tabulated_member_offsets(shape, tables.accurate);
        if (offsets == 0) return;
        const int32_t members = shape.factor - 1;
        double* c = storage;
        double* s = storage + static_cast<std::size_t>(members) * offsets;
        storage += 2 * static_cast<std::size_t>(members) * offsets;
        for (int32_t m = 0; m < members; ++m) {  // offset 0 is never turned: (1, 0)
            c[m * offsets] = 1.0;
            s[m * offsets] = 0.0;
        }
        if (tables.accurate) {
            ExactFactors factors{&tables, tables.exact_n / (shape.factor * offsets)};
            fill_member_factors(factors, members, 1, offsets - 1, offsets, c + 1, s + 1);
        } else {
            recurrence_from(shape.run.first, shape.d, shape.e).write(shape.run.count, c + 1, s + 1);
            tables.pass_c[i] = c + 1;
            tables.pass_s[i] = s + 1;
            CapturedFactors factors{tables.pass_c[i], tables.pass_s[i], shape.run.first};
            fill_member_factors(factors, members, 1, offsets - 1, offsets, c + 1, s + 1);
        }
        tables.member_c[i] = c;
        tables.member_s[i] = s;
    });
    return storage;
}

// The first offset j >= 1 of a radix-4 pass's captured run (offsets 0 ..
// count - 1) whose sine is zero; count when there is none.
int32_t first_zero_sine(const double* s, int32_t count) {
    int32_t j = 1;
    while (j < count && s[j] != 0.0) ++j;
    return j;
}

// True at the factor positions (0-based) of the radix-2 passes that run in
// a fused step, which reads its own rows (fill_fused_steps).
struct FusedPositions {
    bool at[factor_capacity] = {};
    explicit FusedPositions(const TransformState& st) {
        replay_fused_steps(st, [&](int32_t k, int32_t) { at[k] = at[k + 1] = at[k + 2] = true; });
    }
};

// True when an accurate plan's pass reads w^j at its offset j straight from
// the half table (a pass over all N points: entry j itself).
bool reads_half_table(const TransformState& st, const PassShape& shape) {
    return shape.points == st.variable_extent / st.unit_step;
}

// Doubles an accurate plan's tables of a radix-4 or radix-2 pass take:
// the rows of w, w^2, w^3 of its L/4 offsets (PlanTables::rows4; w from the
// half table in a pass over all N points), or the pairs of its offsets
// 1 .. L/4 (PlanTables::radix2_c); 0 for the last pass, for passes above
// the offsets of accurate_row_limits and for the radix-2 passes of fused
// steps.
std::size_t accurate_pass_doubles(const TransformState& st, const PassShape& shape, bool fused) {
    const int32_t count = shape.run.count;  // radix-4: offsets 0 .. L/4 - 1; radix-2: 1 .. L/4
    const bool inner_rows = shape.factor == 4 && !reads_half_table(st, shape) &&
                            count <= accurate_row_limits.inner_offsets;
    if ((count > accurate_row_limits.offsets && !inner_rows) || fused) return 0;
    if (shape.factor == 4) {
        const std::size_t rows = reads_half_table(st, shape) ? 4 : 6;
        return count > 1 ? rows * static_cast<std::size_t>(count) : 0;
    }
    if (shape.factor == 2) return 2 * static_cast<std::size_t>(count);
    return 0;
}

// Fills an accurate plan's pass tables (accurate_pass_doubles) from
// `storage` on, reading the half table already filled, by the very lookups
// the passes make per call (ExactFactors); returns the first double after
// them.
double* fill_accurate_pass_tables(const TransformState& st, PlanTables& tables, double* storage) {
    const FusedPositions fused(st);
    replay_passes(st, [&](int32_t i, const PassShape& shape) {
        const std::size_t doubles = accurate_pass_doubles(st, shape, fused.at[i]);
        if (doubles == 0) return;
        const int32_t count = shape.run.count;
        ExactFactors factors{&tables, tables.exact_n / shape.points};
        if (shape.factor == 4) {
            Rows4<double>& rows = tables.rows4[i];
            double* next = storage;
            if (reads_half_table(st, shape)) {  // w^j, j < N/4: entry j of the half table
                rows.c = tables.exact_c;
                rows.s = tables.exact_s;
            } else {
                factors.multiples(0, count, 1, next, next + count);
                rows.c = next;
                rows.s = next + count;
                next += 2 * static_cast<std::size_t>(count);
            }
            factors.multiples(0, count, 2, next, next + count);
            rows.c2 = next;
            rows.s2 = next + count;
            next += 2 * static_cast<std::size_t>(count);
            factors.multiples(0, count, 3, next, next + count);
            rows.c3 = next;
            rows.s3 = next + count;
        } else {
            factors.multiples(1, count, 1, storage, storage + count);
            tables.radix2_c[i] = storage;
            tables.radix2_s[i] = storage + count;
        }
        storage += doubles;
    });
    return storage;
}

// Doubles the tables of a complex transform take.
std::size_t complex_table_doubles(const TransformState& st, bool accurate) {
    if (accurate) {
        std::size_t doubles = 2 * (static_cast<std::size_t>(st.variable_extent / st.unit_step) / 2 + 1);
        for (int32_t f = smallest_general_factor; f <= largest_odd_factor; f += 2) {
            if (has_factor(st, f)) doubles += 2 * static_cast<std::size_t>(f);
        }
        const FusedPositions fused(st);
        replay_passes(st, [&](int32_t i, const PassShape& shape) {
            doubles += accurate_pass_doubles(st, shape, fused.at[i]);
        });
        return doubles;
    }
    std::size_t doubles = 0;
    replay_passes(st, [&](int32_t, const PassShape& shape) {
        if (tabulated_member_offsets(shape, false) == 0) doubles += 2 * static_cast<std::size_t>(shape.run.count);
    });
    return doubles;
}

// Fills the tables of a complex transform from `storage` on; returns the
// first double after them.
double* fill_complex_tables(const TransformState& st, bool accurate, int16_t direction, PlanTables& tables,
                            double* storage) {
    tables = PlanTables{};
    tables.accurate = accurate;
    tables.fused_radix2 = fused_radix2_sweep;
    tables.fixed_odd_sweep = fixed_odd_sweep;
    tables.last_odd_pass = last_odd_pass;
    tables.fused_radix42 = fused_radix42_sweep;
    const double sign = direction < 0 ? -1.0 : 1.0;
    if (!accurate) {
        replay_passes(st, [&](int32_t i, const PassShape& shape) {
            if (tabulated_member_offsets(shape, false) != 0) return;  // captured into its member table
            double* c = storage;
            double* s = storage + shape.run.count;
            storage += 2 * static_cast<std::size_t>(shape.run.count);
            tables.pass_c[i] = c;
            tables.pass_s[i] = s;
            recurrence_from(shape.run.first, shape.d, shape.e).write(shape.run.count, c, s);
            if (shape.factor == 4) tables.zero_sine_offset[i] = first_zero_sine(s, shape.run.count);
        });
        return storage;
    }
    const int32_t n = st.variable_extent / st.unit_step;  // the length
    const int32_t half_entries = n / 2 + 1;
    double* c = storage;
    double* s = storage + half_entries;
    exact_turn_table(half_entries, n, c, s);
    for (int32_t k = 0; k < half_entries; ++k) s[k] = sign * s[k];
    tables.exact_n = n;
    tables.exact_c = c;
    tables.exact_s = s;
    storage += 2 * static_cast<std::size_t>(half_entries);
    for (int32_t f = smallest_general_factor; f <= largest_odd_factor; f += 2) {
        if (!has_factor(st, f)) continue;
        double* fc = storage;
        double* fs = storage + f;
        storage += 2 * static_cast<std::size_t>(f);
        for (int32_t k = 1; k <= f; ++k) {
            exact_turn(k, f, fc[k - 1], fs[k - 1]);
            fs[k - 1] = sign * fs[k - 1];
        }
        tables.odd_cos[f] = fc;
        tables.odd_sin[f] = fs;
    }
    exact_turn(1, fifth_turns, tables.cos72, tables.sin72);
    exact_turn(2, fifth_turns, tables.cos144, tables.sin144);
    tables.sin72 = sign * tables.sin72;
    tables.sin144 = sign * tables.sin144;
    return fill_accurate_pass_tables(st, tables, storage);
}

// Doubles the fused steps' rows take.
std::size_t fused_row_doubles(const TransformState& st) { return fused_row_entries(st); }

}  // namespace

int32_t fused42_group_elements = 256;
AccurateRowLimits accurate_row_limits{accurate_rows4_offsets, int64_t{1} << 20};

namespace {

// Calls visit(k, span) for every factor position k of a radix-4 pass that
// the single radix-2 pass after it may join (radix4_radix2_fuse_at), span
// the record's span before the radix-4 pass: groups of at most
// fused42_group_elements, and the 2 not the first of three 2s in a row
// (which fuse among themselves).
template <typename Visit>
void replay_fused42_steps(const TransformState& st, Visit visit) {
    int32_t span = st.span;
    for (int32_t k = 0; k + 1 < st.factor_count; ++k) {
        const bool three_twos = k + 3 < st.factor_count && st.factors[k + 2] == 2 && st.factors[k + 3] == 2;
        if (st.factors[k] == 4 && st.factors[k + 1] == 2 && !three_twos &&
            span / st.stride <= fused42_group_elements) {
            visit(k, span);
        }
        span = span / st.factors[k];
    }
}

// Doubles the fused radix-4 and radix-2 steps' rows take: two parts of
// fused42_rows rows of L/8.
std::size_t fused42_row_doubles(const TransformState& st) {
    std::size_t doubles = 0;
    replay_fused42_steps(st, [&](int32_t, int32_t span) {
        doubles += 2 * static_cast<std::size_t>(fused42_rows) * (span / st.unit_step / 8);
    });
    return doubles;
}

// Fills the rows of every fused radix-4 and radix-2 step of a double plan
// from `storage` on, from the passes' pairs already in the tables; a step
// whose rows the sweep cannot take keeps its passes. Returns the first
// double after them.
double* fill_fused42_steps(const TransformState& st, PlanTables& tables, double* storage) {
    replay_fused42_steps(st, [&](int32_t k, int32_t span) {
        const int32_t points = span / st.unit_step;
        const std::size_t entries = static_cast<std::size_t>(fused42_rows) * (points / 8);
        if (fill_fused42_rows(st, tables, k, points, storage, storage + entries) && fuse_radix4_radix2_passes) {
            tables.fused42_c[k] = storage;
            tables.fused42_s[k] = storage + entries;
        }
        storage += 2 * entries;
    });
    return storage;
}

// The fields of the record that set-up and factorization give.
PreparedRecord prepared_fields(const TransformState& st) {
    PreparedRecord r{};
    copy_setup_fields(r, st);
    return r;
}

// Stores the set-up, factorized record of the split call and, when served,
// of the interleaved one (stride doubled), every pass's rotation step, and
// the step list of each form in the plan's own storage; false when that
// storage is not to be had.
bool prepare_records(mixedradix_plan& plan, int32_t total_count, int32_t length, int32_t span_count,
                     int16_t direction, bool interleaved, bool accurate) {
    PlanTables& tables = plan.tables;
    TransformState forms[2]{};
    for (int form = 0; form < (interleaved ? 2 : 1); ++form) {
        TransformState st{};
        const int16_t stride_direction = static_cast<int16_t>(form == 0 ? direction : 2 * direction);
        set_up_state(st, total_count, length, span_count, stride_direction);
        st.interleaved = form == 1;
        factorize_for(st, length, accurate);
        tables.prepared_record[form] = prepared_fields(st);
        forms[form] = st;
    }
    replay_passes(forms[0], [&](int32_t i, const PassShape& shape) {
        tables.step_cos_defect[i] = shape.d;
        tables.step_sin[i] = shape.e;
    });
    tables.prepared = true;
    const int forms_served = interleaved ? 2 : 1;
    PassStep steps[2][step_capacity];
    int32_t counts[2] = {0, 0};
    for (int form = 0; form < forms_served; ++form) {
        const int16_t stride_direction = static_cast<int16_t>(form == 0 ? direction : 2 * direction);
        counts[form] = build_steps(forms[form], tables, stride_direction, steps[form]);
    }
    plan.step_storage = new (std::nothrow) PassStep[counts[0] + counts[1]];
    if (plan.step_storage == nullptr) return false;
    PassStep* next = plan.step_storage;
    for (int form = 0; form < forms_served; ++form) {
        for (int32_t i = 0; i < counts[form]; ++i) next[i] = steps[form][i];
        plan.step_lists[form] = StepList{next, counts[form], length, form == 1};
        tables.steps[form] = &plan.step_lists[form];
        next += counts[form];
    }
    return true;
}

// True when the interleaved form (every element number doubled) still fits
// the engine's 32-bit element numbers and 16-bit stride.
bool interleaved_fits(int32_t total_count, int32_t span_count, int16_t direction) {
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    return 2 * stride <= std::numeric_limits<int16_t>::max() &&
           2 * stride * (static_cast<int64_t>(total_count) + span_count) <= std::numeric_limits<int32_t>::max();
}

// Lists the square-free reordering's cycles in the plan's own storage, so
// that execute moves the blocks along them instead of deriving them; false
// when that storage is not to be had.
bool plan_square_free_cycles(mixedradix_plan& plan) {
    int32_t entries[square_free_cycle_capacity];
    const int32_t count = square_free_cycles(plan.length, entries);
    if (count == 0) return true;
    plan.cycle_storage = new (std::nothrow) int32_t[count];
    if (plan.cycle_storage == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) plan.cycle_storage[i] = entries[i];
    plan.tables.square_free_cycles = plan.cycle_storage;
    plan.tables.square_free_cycle_entries = count;
    return true;
}

}  // namespace

int build_served_plan(mixedradix_plan** plan, plan_kind kind, int32_t total_count, int32_t length,
                      int32_t span_count, int16_t direction, unsigned flags) {
    const bool accurate = (flags & MIXEDRADIX_ACCURATE) != 0;
    const TransformState st = prepared_record(total_count, length, span_count, direction, accurate);
    const std::size_t real_entries = kind == plan_kind::real ? static_cast<std::size_t>(length / 2 + 1) : 0;
    const std::size_t doubles = complex_table_doubles(st, accurate) + member_table_doubles(st, accurate) +
                                fused_row_doubles(st) + fused42_row_doubles(st) + 2 * real_entries;

    auto* made = new (std::nothrow) mixedradix_plan{};
    if (made == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    made->storage = doubles == 0 ? nullptr : new (std::nothrow) double[doubles];
    if (doubles != 0 && made->storage == nullptr) {
        delete made;
        return MIXEDRADIX_ERROR_MEMORY;
    }
    made->storage_doubles = doubles;
    made->kind = kind;
    made->total_count = total_count;
    made->length = length;
    made->span_count = span_count;
    made->direction = direction;
    made->flags = flags;
    made->serves_interleaved = interleaved_fits(total_count, span_count, direction);
    double* rest = fill_complex_tables(st, accurate, direction, made->tables, made->storage);
    rest = fill_member_tables(st, made->tables, rest);
    rest = fill_fused_steps(st, made->tables, rest);
    rest = fill_fused42_steps(st, made->tables, rest);
    if (!plan_square_free_cycles(*made)) {
        release_record(made);
        return MIXEDRADIX_ERROR_MEMORY;
    }
    if (!prepare_records(*made, total_count, length, span_count, direction, made->serves_interleaved, accurate)) {
        release_record(made);
        return MIXEDRADIX_ERROR_MEMORY;
    }
    // Plans of short lengths run one straight-line kernel per transform:
    // accurate plans their own, faithful plans one that performs their
    // passes' butterflies with their captured pairs (or none: the passes).
    if (accurate) {
        set_short_kernel(*made, short_kernel_for(length));
    } else {
        // Not across columns: the passes run neighbouring columns in lanes
        // (64 x 64: 1.5 of FFTW's time with the kernel per column, 1.3 without).
        const bool one_column = span_count == length;
        set_short_kernel(*made, one_column ? faithful_short_kernel_for(st, made->tables) : nullptr, false);
    }
    if (kind == plan_kind::real) {
        double* c = rest;
        double* s = rest + real_entries;
        if (!accurate) {
            capture_real_series_pairs(length, direction, c, s);
        } else {
            // Position j turns by j/(2N) of a turn; the inverse starts from
            // half a turn: (-cos, sin).
            exact_turn_table(static_cast<int32_t>(real_entries), 2 * static_cast<int64_t>(length), c, s);
            if (direction >= 0) {
                for (std::size_t j = 0; j < real_entries; ++j) c[j] = -c[j];
            }
        }
        made->real_c = c;
        made->real_s = s;
    }
    *plan = made;
    return MIXEDRADIX_OK;
}

void run_plan_on(ThreadPool* pool, const mixedradix_plan& plan, double* real_part, double* imag_part,
                 int16_t step, int32_t total_count) {
    if (total_count == 0 || plan.kind != plan_kind::complex) total_count = plan.total_count;
    const int32_t n = plan.length;
    const bool interleaved = step == 2;
    // The complex transforms: a short kernel's calls, or the passes.
    const auto transforms = [&](int32_t count, int32_t span) {
        if (plan.short_kernel != nullptr) {
            run_short_blocks(pool, plan, real_part, imag_part, step, count);
        } else {
            transform_on_pool(pool, plan.tables, real_part, imag_part, count, span, interleaved);
        }
    };
    if (plan.kind == plan_kind::complex) {
        transforms(total_count, plan.span_count);
    } else if (plan.direction < 0) {
        transforms(n, n);
        real_series_on_pool(pool, real_part, imag_part, step, n, -1, plan.real_c, plan.real_s);
    } else {
        real_series_on_pool(pool, real_part, imag_part, step, n, +1, plan.real_c, plan.real_s);
        transforms(n, n);
    }
}

int served_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    const char* message = nullptr;
    switch (refusal_before_passes(total_count, length, span_count, direction, &message)) {
        case 0:
            break;
        case status_invalid_arguments:
            return message == nullptr ? MIXEDRADIX_ERROR_LENGTH : MIXEDRADIX_ERROR_ARGUMENTS;
        default:
            return MIXEDRADIX_ERROR_PRIME_FACTOR;
    }
    if (!square_free_product_within_limit(length)) return MIXEDRADIX_ERROR_SQUARE_FREE;
    return MIXEDRADIX_OK;
}

std::size_t record_bytes(const mixedradix_plan& plan) {
    return sizeof(mixedradix_plan) + plan.storage_doubles * sizeof(double) +
           static_cast<std::size_t>(plan.tables.square_free_cycle_entries) * sizeof(int32_t) +
           static_cast<std::size_t>(plan.step_lists[0].count + plan.step_lists[1].count) * sizeof(PassStep);
}

void release_record(mixedradix_plan* plan) {
    if (plan == nullptr) return;
    delete[] plan->storage;
    delete[] plan->cycle_storage;
    delete[] plan->step_storage;
    delete plan;
}

}  // namespace engine


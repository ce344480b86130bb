// Plans: the arguments checked once, the rotation factors tabulated once,
// the transform run as often as asked; every refusal a status.
#include "transform/plan_internal.h"
#include "transform/plan_any_length.h"

#include <cmath>
#include <limits>
#include <new>

#include "realseries/real_series_internal.h"
#include "transform/exact_rotation.h"
#include "transform/thread_pool.h"

namespace engine {

namespace {

constexpr int most_threads = 256;  // participants a plan may run on
constexpr unsigned known_flags = MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH;
constexpr int32_t fifth_turns = 5;

// One pass of the sequence run_passes makes: what its table holds.
struct PassShape {
    int32_t factor;
    int32_t entries;  // pairs tabulated (faithful)
    double d, e;      // the recurrence's step
};

// Replays the pass loop on the record's geometry (spans only, no data) and
// reports each pass's factor, table size and step.
template <typename Visit>
void replay_passes(TransformState st, Visit visit) {
    for (int32_t i = 0; i < st.factor_count; ++i) {
        PassShape shape{st.factors[i], 0, 0.0, 0.0};
        pass_rotation_step(st.base_angle, st.span, shape.d, shape.e);
        if (shape.factor == 2) {
            st.span = st.span / 2;
            if (st.span != st.unit_step) shape.entries = (st.span / st.unit_step) / 2;
        } else if (shape.factor == 4) {
            st.span = st.span / 4;
            shape.entries = st.span / st.unit_step;
        } else {
            st.span = st.span / shape.factor;
            if (i + 1 != st.factor_count) shape.entries = st.span / st.unit_step - 1;
        }
        visit(i, shape);
    }
}

// The record as set up and factorized for these arguments.
TransformState prepared_record(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    TransformState st{};
    set_up_state(st, total_count, length, span_count, direction);
    factorize_length(st, length);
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

// Doubles the tables of a complex transform take.
std::size_t complex_table_doubles(const TransformState& st, bool accurate) {
    if (accurate) {
        std::size_t doubles = 2 * (static_cast<std::size_t>(st.variable_extent / st.unit_step) / 2 + 1);
        for (int32_t f = smallest_general_factor; f <= largest_odd_factor; f += 2) {
            if (has_factor(st, f)) doubles += 2 * static_cast<std::size_t>(f);
        }
        return doubles;
    }
    std::size_t doubles = 0;
    replay_passes(st, [&](int32_t, const PassShape& shape) { doubles += 2 * static_cast<std::size_t>(shape.entries); });
    return doubles;
}

// Fills the tables of a complex transform from `storage` on; returns the
// first double after them.
double* fill_complex_tables(const TransformState& st, bool accurate, int16_t direction, PlanTables& tables,
                            double* storage) {
    tables = PlanTables{};
    tables.accurate = accurate;
    const double sign = direction < 0 ? -1.0 : 1.0;
    if (!accurate) {
        replay_passes(st, [&](int32_t i, const PassShape& shape) {
            double* c = storage;
            double* s = storage + shape.entries;
            storage += 2 * static_cast<std::size_t>(shape.entries);
            tables.pass_c[i] = c;
            tables.pass_s[i] = s;
            if (shape.factor == 2) {
                capture_factor2_pairs(shape.d, shape.e, shape.entries, c, s);
            } else if (shape.factor == 4) {
                capture_factor4_pairs(shape.d, shape.e, shape.entries, c, s);
            } else {
                capture_rotation_bases(shape.d, shape.e, shape.entries + 1, c, s);
            }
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
    return storage;
}

// Stores the set-up, factorized record of the split call and, when served,
// of the interleaved one (stride doubled), and every pass's rotation step.
// The fields of the record that set-up and factorization give.
PreparedRecord prepared_fields(const TransformState& st) {
    PreparedRecord r{};
    copy_setup_fields(r, st);
    return r;
}

void prepare_records(PlanTables& tables, int32_t total_count, int32_t length, int32_t span_count,
                     int16_t direction, bool interleaved) {
    TransformState split{};
    for (int form = 0; form < (interleaved ? 2 : 1); ++form) {
        TransformState st{};
        const int16_t stride_direction = static_cast<int16_t>(form == 0 ? direction : 2 * direction);
        set_up_state(st, total_count, length, span_count, stride_direction);
        st.interleaved = form == 1;
        factorize_length(st, length);
        tables.prepared_record[form] = prepared_fields(st);
        if (form == 0) split = st;
    }
    replay_passes(split, [&](int32_t i, const PassShape& shape) {
        tables.step_cos_defect[i] = shape.d;
        tables.step_sin[i] = shape.e;
    });
    tables.prepared = true;
}

// True when the interleaved form (every element number doubled) still fits
// the engine's 32-bit element numbers and 16-bit stride.
bool interleaved_fits(int32_t total_count, int32_t span_count, int16_t direction) {
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    return 2 * stride <= std::numeric_limits<int16_t>::max() &&
           2 * stride * (static_cast<int64_t>(total_count) + span_count) <= std::numeric_limits<int32_t>::max();
}

// Builds a plan for served arguments; real plans add the real-series pairs.
int build_plan(mixedradix_plan** plan, plan_kind kind, int32_t total_count, int32_t length, int32_t span_count,
               int16_t direction, unsigned flags) {
    const bool accurate = (flags & MIXEDRADIX_ACCURATE) != 0;
    const TransformState st = prepared_record(total_count, length, span_count, direction);
    const std::size_t real_entries = kind == plan_kind::real ? static_cast<std::size_t>(length / 2 + 1) : 0;
    const std::size_t doubles = complex_table_doubles(st, accurate) + 2 * real_entries;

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
    prepare_records(made->tables, total_count, length, span_count, direction, made->serves_interleaved);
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

// Runs a plan on parts whose positions are `step` doubles apart (1: split
// arrays, 2: interleaved pairs), on the plan's threads when it has some, they
// are free, belong to this process (not a parent before fork()) and the
// transform is large enough, otherwise on the caller alone.
void execute_plan(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step) {
    ThreadPool* pool = plan.pool;
    if (pool != nullptr && (!pool_pays(plan.total_count) || !pool->try_acquire())) pool = nullptr;
    run_planned(plan, real_part, imag_part, step, pool, nullptr, 0);
    if (pool != nullptr) pool->release();
}

}  // namespace

void run_planned(const mixedradix_plan& plan, double* real_part, double* imag_part, int step, ThreadPool* pool,
                 double* work, int32_t total_count) {
    if (plan.chirp != nullptr) {
        execute_any_length(&plan, real_part, imag_part, step, work);
        return;
    }
    if (total_count == 0 || plan.kind != plan_kind::complex) total_count = plan.total_count;
    const int32_t n = plan.length;
    const PlanTables* tables = &plan.tables;
    const int16_t direction = static_cast<int16_t>(plan.direction * step);
    const bool interleaved = step == 2;
    if (pool != nullptr && !pool_pays(total_count)) pool = nullptr;
    if (plan.kind == plan_kind::complex) {
        transform_on_pool(pool, tables, real_part, imag_part, total_count, n, plan.span_count, direction,
                          interleaved);
    } else if (plan.direction < 0) {
        transform_on_pool(pool, tables, real_part, imag_part, n, n, n, direction, interleaved);
        real_series_on_pool(pool, real_part, imag_part, step, n, -1, plan.real_c, plan.real_s);
    } else {
        real_series_on_pool(pool, real_part, imag_part, step, n, +1, plan.real_c, plan.real_s);
        transform_on_pool(pool, tables, real_part, imag_part, n, n, n, direction, interleaved);
    }
}

int create_strided_plan(mixedradix_plan** plan, int32_t total_count, int32_t length, int32_t span_count,
                        int16_t direction, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    const int status = plan_status(total_count, length, span_count, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    flags &= ~static_cast<unsigned>(MIXEDRADIX_FAITHFUL);
    if (runs_as_chirp(total_count, length, span_count, direction, flags)) {
        return build_chirp_plan(plan, plan_kind::complex, total_count, length, span_count, direction, flags);
    }
    return build_plan(plan, plan_kind::complex, total_count, length, span_count, direction, flags);
}

int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags) {
    if ((flags & ~known_flags) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    // The faithful bit names the default of these plans; with the accurate bit it contradicts itself.
    if ((flags & MIXEDRADIX_FAITHFUL) != 0 && (flags & MIXEDRADIX_ACCURATE) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    flags &= ~static_cast<unsigned>(MIXEDRADIX_FAITHFUL);
    if ((flags & MIXEDRADIX_ANY_LENGTH) != 0) {
        return any_length_status(total_count, length, span_count, direction, flags & ~MIXEDRADIX_ANY_LENGTH);
    }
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

}  // namespace engine

using engine::plan_kind;

namespace {

// The plans of the 1.x calls take a sign, not a stride: a direction other
// than -1 and +1 is refused (run_transform keeps reading its magnitude as
// the stride).
bool is_sign(int16_t direction) { return direction == -1 || direction == 1; }

}  // namespace

extern "C" int mixedradix_check(int32_t total_count, int32_t length, int32_t span_count,
                                int16_t direction, unsigned flags) {
    if (!is_sign(direction)) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::plan_status(total_count, length, span_count, direction, flags);
}

extern "C" int mixedradix_plan_create(mixedradix_plan** plan, int32_t total_count, int32_t length,
                                      int32_t span_count, int16_t direction, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    if (!is_sign(direction)) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::create_strided_plan(plan, total_count, length, span_count, direction, flags);
}

extern "C" int mixedradix_plan_create_real(mixedradix_plan** plan, int32_t half_length, int16_t direction,
                                           unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    if (direction != -1 && direction != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    const int status = engine::plan_status(half_length, half_length, half_length, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    flags &= ~static_cast<unsigned>(MIXEDRADIX_FAITHFUL);
    if (engine::runs_as_chirp(half_length, half_length, half_length, direction, flags)) {
        return engine::build_chirp_plan(plan, plan_kind::real, half_length, half_length, half_length, direction,
                                        flags);
    }
    return engine::build_plan(plan, plan_kind::real, half_length, half_length, half_length, direction, flags);
}

extern "C" void mixedradix_execute(const mixedradix_plan* plan, double* real_part, double* imag_part) {
    if (plan == nullptr || plan->layered != nullptr) return;
    if (plan->chirp != nullptr) {
        engine::execute_any_length(plan, real_part, imag_part, 1, nullptr);
        return;
    }
    engine::execute_plan(*plan, real_part, imag_part, 1);
}

extern "C" void mixedradix_execute_interleaved(const mixedradix_plan* plan, double* data) {
    if (plan == nullptr || plan->layered != nullptr || !plan->serves_interleaved) return;
    if (plan->chirp != nullptr) {
        engine::execute_any_length(plan, data, data + 1, 2, nullptr);
        return;
    }
    // Interleaved elements are the split ones at twice the stride: the same
    // rotation factors, the same bits.
    engine::execute_plan(*plan, data, data + 1, 2);
}

extern "C" int mixedradix_plan_serves_interleaved(const mixedradix_plan* plan) {
    return plan != nullptr && plan->serves_interleaved ? 1 : 0;
}

extern "C" size_t mixedradix_plan_bytes(const mixedradix_plan* plan) {
    if (plan == nullptr) return 0;
    return sizeof(mixedradix_plan) + plan->storage_doubles * sizeof(double) +
           (plan->chirp == nullptr ? 0 : engine::chirp_bytes(plan->chirp)) +
           (plan->layered == nullptr ? 0 : engine::layered_bytes(*plan->layered));
}

extern "C" int mixedradix_plan_set_threads(mixedradix_plan* plan, int threads) {
    if (plan == nullptr || threads < 1 || threads > engine::most_threads) return MIXEDRADIX_ERROR_ARGUMENTS;
    // A pool inherited through fork() has no workers here: it is replaced
    // by one of this process's own, whatever the count.
    const bool own = plan->pool == nullptr || plan->pool->started_here();
    const int now = plan->pool == nullptr ? 1 : plan->pool->threads();
    if (own && threads == now) return MIXEDRADIX_OK;
    engine::ThreadPool::stop(plan->pool);  // joins the workers (in their own process)
    plan->pool = nullptr;
    if (threads == 1) return MIXEDRADIX_OK;
    plan->pool = engine::ThreadPool::start(threads);
    return plan->pool == nullptr ? MIXEDRADIX_ERROR_MEMORY : MIXEDRADIX_OK;
}

extern "C" void mixedradix_plan_destroy(mixedradix_plan* plan) {
    if (plan == nullptr) return;
    engine::ThreadPool::stop(plan->pool);
    engine::layered_destroy(plan->layered);
    engine::chirp_destroy(plan->chirp);
    delete[] plan->storage;
    delete plan;
}

extern "C" const char* mixedradix_status_message(int status) {
    switch (status) {
        case MIXEDRADIX_OK:
            return "success";
        case MIXEDRADIX_ERROR_LENGTH:
            return "the transform length must be at least 2 (at least 1 with MIXEDRADIX_ANY_LENGTH)";
        case MIXEDRADIX_ERROR_ARGUMENTS:
            return "invalid transform arguments: the direction must be -1 or +1, "
                   "span_count a positive multiple of the length, total_count a positive multiple of "
                   "span_count, total_count + span_count at most 2^31 - 1, only known flags (not both "
                   "MIXEDRADIX_FAITHFUL and MIXEDRADIX_ACCURATE), and "
                   "with MIXEDRADIX_ANY_LENGTH a length of at most 516,560,652";
        case MIXEDRADIX_ERROR_PRIME_FACTOR:
            return "the length has a prime factor above 23";
        case MIXEDRADIX_ERROR_SQUARE_FREE:
            return "the square-free factors of the length multiply to more than 210";
        case MIXEDRADIX_ERROR_MEMORY:
            return "the plan's tables could not be allocated";
        case MIXEDRADIX_ERROR_LAYOUT:
            return "invalid layout: the rank must be 1 to 16 and the batch rank 0 to 16, every length and "
                   "count at least 1, an output stride 0 only for a length of 1, and the pointers not null";
        case MIXEDRADIX_ERROR_SIGN:
            return "the sign must be MIXEDRADIX_FORWARD (-1) or MIXEDRADIX_BACKWARD (+1)";
        case MIXEDRADIX_ERROR_FLAGS:
            return "unknown flags, or MIXEDRADIX_FAITHFUL together with MIXEDRADIX_ACCURATE";
        case MIXEDRADIX_ERROR_TOO_LARGE:
            return "too large: a transform length beyond the engine's (536,870,911 for the lengths the passes "
                   "serve, 516,560,652 for the others; twice that for an even real length), or an array or "
                   "a stride's reach beyond 2^62 elements";
        default:
            return "unknown status";
    }
}

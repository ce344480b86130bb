// Any-length plans: the choice between the passes and the chirp convolution,
// the plan record around a chirp plan and its execution.
#include "transform/plan/plan_any_length.h"

#include <new>

#include "realseries/real_series_internal.h"
#include "transform/convolution/chirp_plan.h"
#include "transform/twiddles/exact_rotation.h"

namespace engine {

namespace {

bool served_by_passes(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    return served_status(total_count, length, span_count, direction) == MIXEDRADIX_OK;
}

// The real-series pairs of positions 0 .. N/2 (entries of them), as a plan
// of a served length tabulates them: faithful, the recurrence's own pairs
// (the bits the step gives without a table); accurate, position j turns by
// j/(2N) of a turn and the inverse starts from half a turn (-cos, sin).
void fill_real_pairs(int32_t n, int16_t direction, bool accurate, int32_t entries, double* c, double* s) {
    if (!accurate) {
        capture_real_series_pairs(n, direction, c, s);
        return;
    }
    exact_turn_table(entries, 2 * static_cast<int64_t>(n), c, s);
    if (direction >= 0) {
        for (int32_t j = 0; j < entries; ++j) c[j] = -c[j];
    }
}

}  // namespace

int any_length_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    if (served_by_passes(total_count, length, span_count, direction)) return MIXEDRADIX_OK;
    return chirp_status(total_count, length, span_count, direction);
}

bool runs_as_chirp(int32_t total_count, int32_t length, int32_t span_count, int16_t direction, unsigned flags) {
    return (flags & MIXEDRADIX_ANY_LENGTH) != 0 &&
           !served_by_passes(total_count, length, span_count, direction);
}

int build_chirp_plan(mixedradix_plan** plan, plan_kind kind, int32_t total_count, int32_t length,
                     int32_t span_count, int16_t direction, unsigned flags) {
    auto* made = new (std::nothrow) mixedradix_plan{};
    if (made == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = kind;
    made->total_count = total_count;
    made->length = length;
    made->span_count = span_count;
    made->direction = direction;
    made->flags = flags;
    made->serves_interleaved = true;  // the chirp plan numbers elements in 64 bits
    const bool accurate = (flags & MIXEDRADIX_ACCURATE) != 0;
    if (kind == plan_kind::real) {  // the pairs once here, not by the recurrence every execute
        const int32_t entries = length / 2 + 1;
        made->storage_doubles = 2 * static_cast<std::size_t>(entries);
        made->storage = new (std::nothrow) double[made->storage_doubles];
        if (made->storage == nullptr) {
            delete made;
            return MIXEDRADIX_ERROR_MEMORY;
        }
        made->real_c = made->storage;
        made->real_s = made->storage + entries;
        fill_real_pairs(length, direction, accurate, entries, made->storage, made->storage + entries);
    }
    const int status = chirp_plan_create(&made->chirp, total_count, length, span_count, direction);
    if (status != MIXEDRADIX_OK) {
        delete[] made->storage;
        delete made;
        return status;
    }
    *plan = made;
    return MIXEDRADIX_OK;
}

void execute_any_length(const mixedradix_plan* plan, double* real_part, double* imag_part, int step, double* work) {
    const int32_t n = plan->length;
    if (plan->kind == plan_kind::complex) {
        chirp_execute(plan->chirp, real_part, imag_part, step, work);
    } else if (plan->direction < 0) {
        chirp_execute(plan->chirp, real_part, imag_part, step, work);
        real_series_core(real_part, imag_part, step, n, -1, plan->real_c, plan->real_s);
    } else {
        real_series_core(real_part, imag_part, step, n, +1, plan->real_c, plan->real_s);
        chirp_execute(plan->chirp, real_part, imag_part, step, work);
    }
}

}  // namespace engine

// Plans: the arguments checked once, the transform run as often as asked,
// every refusal a status.
#include "transform/plan_internal.h"

#include <new>

namespace engine {

namespace {

constexpr unsigned known_flags = MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH;

}  // namespace

int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags) {
    if ((flags & ~known_flags) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    if ((flags & MIXEDRADIX_ANY_LENGTH) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;  // not built yet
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

extern "C" int mixedradix_check(int32_t total_count, int32_t length, int32_t span_count,
                                int16_t direction, unsigned flags) {
    return engine::plan_status(total_count, length, span_count, direction, flags);
}

extern "C" int mixedradix_plan_create(mixedradix_plan** plan, int32_t total_count, int32_t length,
                                      int32_t span_count, int16_t direction, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    const int status = engine::plan_status(total_count, length, span_count, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    auto* made = new (std::nothrow) mixedradix_plan{};
    if (made == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = plan_kind::complex;
    made->total_count = total_count;
    made->length = length;
    made->span_count = span_count;
    made->direction = direction;
    made->flags = flags;
    *plan = made;
    return MIXEDRADIX_OK;
}

extern "C" int mixedradix_plan_create_real(mixedradix_plan** plan, int32_t half_length, int16_t direction,
                                           unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    if (direction != -1 && direction != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    const int status = engine::plan_status(half_length, half_length, half_length, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    auto* made = new (std::nothrow) mixedradix_plan{};
    if (made == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = plan_kind::real;
    made->total_count = half_length;
    made->length = half_length;
    made->span_count = half_length;
    made->direction = direction;
    made->flags = flags;
    *plan = made;
    return MIXEDRADIX_OK;
}

extern "C" void mixedradix_execute(const mixedradix_plan* plan, double* real_part, double* imag_part) {
    if (plan == nullptr) return;
    const int32_t n = plan->length;
    switch (plan->kind) {
        case plan_kind::complex:
            engine::transform_served(real_part, imag_part, plan->total_count, n, plan->span_count,
                                     plan->direction);
            return;
        case plan_kind::real:
            if (plan->direction < 0) {
                engine::transform_served(real_part, imag_part, n, n, n, -1);
                real_series_step(real_part, imag_part, static_cast<uint32_t>(n), -1);
            } else {
                real_series_step(real_part, imag_part, static_cast<uint32_t>(n), +1);
                engine::transform_served(real_part, imag_part, n, n, n, +1);
            }
            return;
    }
}

extern "C" void mixedradix_execute_interleaved(const mixedradix_plan* plan, double* data) {
    if (plan == nullptr || plan->kind != plan_kind::complex) return;
    // Interleaved elements are the split ones at twice the stride.
    engine::transform_served(data, data + 1, plan->total_count, plan->length, plan->span_count,
                             static_cast<int16_t>(2 * plan->direction));
}

extern "C" size_t mixedradix_plan_bytes(const mixedradix_plan* plan) {
    return plan == nullptr ? 0 : sizeof(mixedradix_plan);
}

extern "C" void mixedradix_plan_destroy(mixedradix_plan* plan) { delete plan; }

extern "C" const char* mixedradix_status_message(int status) {
    switch (status) {
        case MIXEDRADIX_OK:
            return "success";
        case MIXEDRADIX_ERROR_LENGTH:
            return "the transform length must be at least 2";
        case MIXEDRADIX_ERROR_ARGUMENTS:
            return "invalid transform arguments: the direction must be nonzero and above -32768, "
                   "span_count a positive multiple of the length, total_count a positive multiple of "
                   "span_count, stride * (total_count + span_count) at most 2^31 - 1, and only known flags";
        case MIXEDRADIX_ERROR_PRIME_FACTOR:
            return "the length has a prime factor above 23";
        case MIXEDRADIX_ERROR_SQUARE_FREE:
            return "the square-free factors of the length multiply to more than 210";
        case MIXEDRADIX_ERROR_MEMORY:
            return "the plan's tables could not be allocated";
        default:
            return "unknown status";
    }
}

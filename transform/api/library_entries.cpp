// The library's C entries (mixedradix_*): each checks its pointers and
// hands the call to the engine's plan layer (engine_plan.h); the status
// texts. Nothing inside the engine calls these.
#include "mixedradix/mixedradix.h"
#include "transform/plan/engine_plan.h"
#include "transform/convolution/next_fast_length.h"

using engine::plan_kind;

extern "C" int mixedradix_check(int32_t total_count, int32_t length, int32_t span_count,
                                int16_t direction, unsigned flags) {
    return engine::plan_status(total_count, length, span_count, direction, flags);
}

extern "C" int mixedradix_plan_create(mixedradix_plan** plan, int32_t total_count, int32_t length,
                                      int32_t span_count, int16_t direction, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::create_plan(plan, plan_kind::complex, total_count, length, span_count, direction, flags);
}

extern "C" int mixedradix_plan_create_real(mixedradix_plan** plan, int32_t half_length, int16_t direction,
                                           unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    if (direction != -1 && direction != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::create_plan(plan, plan_kind::real, half_length, half_length, half_length, direction, flags);
}

extern "C" void mixedradix_execute(const mixedradix_plan* plan, double* real_part, double* imag_part) {
    if (plan == nullptr) return;
    engine::execute(*plan, real_part, imag_part, 1, nullptr);
}

extern "C" void mixedradix_execute_interleaved(const mixedradix_plan* plan, double* data) {
    if (plan == nullptr || !plan->serves_interleaved) return;
    engine::execute(*plan, data, data + 1, 2, nullptr);
}

extern "C" size_t mixedradix_plan_work_size(const mixedradix_plan* plan) {
    return plan == nullptr ? 0 : engine::plan_work_doubles(*plan);
}

extern "C" void mixedradix_execute_with_work(const mixedradix_plan* plan, double* real_part, double* imag_part,
                                             double* work) {
    if (plan == nullptr) return;
    engine::execute(*plan, real_part, imag_part, 1, work);
}

extern "C" void mixedradix_execute_interleaved_with_work(const mixedradix_plan* plan, double* data,
                                                         double* work) {
    if (plan == nullptr || !plan->serves_interleaved) return;
    engine::execute(*plan, data, data + 1, 2, work);
}

extern "C" void mixedradix_execute_batch(const mixedradix_plan* plan, double* real_part, double* imag_part,
                                         int64_t count, int64_t distance, double* work) {
    if (plan == nullptr || count < 1) return;
    engine::execute_batch(*plan, real_part, imag_part, 1, count, distance, work);
}

extern "C" void mixedradix_execute_batch_interleaved(const mixedradix_plan* plan, double* data, int64_t count,
                                                     int64_t distance, double* work) {
    if (plan == nullptr || !plan->serves_interleaved || count < 1) return;
    engine::execute_batch(*plan, data, data + 1, 2, count, distance, work);
}

extern "C" int mixedradix_plan_serves_interleaved(const mixedradix_plan* plan) {
    return plan != nullptr && plan->serves_interleaved ? 1 : 0;
}

extern "C" size_t mixedradix_plan_bytes(const mixedradix_plan* plan) {
    return plan == nullptr ? 0 : engine::plan_bytes(*plan);
}

extern "C" int mixedradix_plan_set_threads(mixedradix_plan* plan, int threads) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::set_plan_threads(*plan, threads);
}

extern "C" void mixedradix_plan_destroy(mixedradix_plan* plan) { engine::destroy_plan(plan); }

extern "C" int32_t mixedradix_next_fast_length(int32_t n) { return engine::next_fast_length(n); }

extern "C" const char* mixedradix_status_message(int status) {
    switch (status) {
        case MIXEDRADIX_OK:
            return "success";
        case MIXEDRADIX_ERROR_LENGTH:
            return "the transform length must be at least 2 (at least 1 with MIXEDRADIX_ANY_LENGTH)";
        case MIXEDRADIX_ERROR_ARGUMENTS:
            return "invalid transform arguments: the direction must be nonzero and above -32768, "
                   "span_count a positive multiple of the length, total_count a positive multiple of "
                   "span_count, stride * (total_count + span_count) at most 2^31 - 1, only known flags, and "
                   "with MIXEDRADIX_ANY_LENGTH a length of at most 516,560,652";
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

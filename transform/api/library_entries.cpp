// The library's C entries (mixedradix_*): each checks its pointers and
// hands the call to the engine's plan layer (engine_plan.h); the status
// texts. Nothing inside the engine calls these.
#include "mixedradix/mixedradix.h"
#include "transform/plan/engine_plan.h"
#include "transform/convolution/next_fast_length.h"
#include "transform/plan_v2/layered_plan.h"

using engine::plan_kind;

namespace {

// The plans of the 1.x calls take a sign, not a stride: a direction other
// than -1 and +1 is refused (run_transform keeps reading its magnitude as
// the stride).
bool is_sign(int16_t direction) { return direction == -1 || direction == 1; }

// The 1.x executes run only the 1.x plans: a rank-n plan given to them
// leaves the data untouched.
bool is_one_dimension_plan(const mixedradix_plan* plan) { return plan != nullptr && plan->layered == nullptr; }

}  // namespace

// Applies the same sign test as plan creation before asking the plan layer for its verdict, so a
// stride such as -2 is refused here although run_transform accepts it.
extern "C" int mixedradix_check(int32_t total_count, int32_t length, int32_t span_count,
                                int16_t direction, unsigned flags) {
    if (!is_sign(direction)) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::plan_status(total_count, length, span_count, direction, flags);
}

// The handle is set to null before the sign is tested, so a caller refused for its direction holds
// a null plan, which mixedradix_plan_destroy accepts.
extern "C" int mixedradix_plan_create(mixedradix_plan** plan, int32_t total_count, int32_t length,
                                      int32_t span_count, int16_t direction, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    if (!is_sign(direction)) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::create_plan(plan, plan_kind::complex, total_count, length, span_count, direction, flags);
}

// half_length serves as total count, length and span at once, so the plan covers a single line and
// has no batch or faster dimensions.
extern "C" int mixedradix_plan_create_real(mixedradix_plan** plan, int32_t half_length, int16_t direction,
                                           unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    *plan = nullptr;
    if (direction != -1 && direction != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::create_plan(plan, plan_kind::real, half_length, half_length, half_length, direction, flags);
}

// There is no status to return: a null or rank-n plan makes the call do nothing. The null work
// pointer says that the caller brings no buffer.
extern "C" void mixedradix_execute(const mixedradix_plan* plan, double* real_part, double* imag_part) {
    if (!is_one_dimension_plan(plan)) return;
    engine::execute(*plan, real_part, imag_part, 1, nullptr);
}

// Point k has its real part at data[2k] and its imaginary part at data[2k + 1], hence the second
// pointer one double further on and the element step of 2. A plan that does not serve this layout
// leaves the data untouched, so ask mixedradix_plan_serves_interleaved first.
extern "C" void mixedradix_execute_interleaved(const mixedradix_plan* plan, double* data) {
    if (!is_one_dimension_plan(plan) || !plan->serves_interleaved) return;
    engine::execute(*plan, data, data + 1, 2, nullptr);
}

// The size is counted in doubles, not bytes. A null plan gives 0.
extern "C" size_t mixedradix_plan_work_size(const mixedradix_plan* plan) {
    return plan == nullptr ? 0 : engine::plan_work_doubles(*plan);
}

// As mixedradix_execute, but the work pointer is handed on to the engine;
// mixedradix_plan_work_size tells how large the buffer must be.
extern "C" void mixedradix_execute_with_work(const mixedradix_plan* plan, double* real_part, double* imag_part,
                                             double* work) {
    if (!is_one_dimension_plan(plan)) return;
    engine::execute(*plan, real_part, imag_part, 1, work);
}

extern "C" void mixedradix_execute_interleaved_with_work(const mixedradix_plan* plan, double* data,
                                                         double* work) {
    if (!is_one_dimension_plan(plan) || !plan->serves_interleaved) return;
    engine::execute(*plan, data, data + 1, 2, work);
}

// A count below 1 is a silent no-op. The distance and the work pointer are passed on unchecked, so
// their rules are those of engine::execute_batch.
extern "C" void mixedradix_execute_batch(const mixedradix_plan* plan, double* real_part, double* imag_part,
                                         int64_t count, int64_t distance, double* work) {
    if (!is_one_dimension_plan(plan) || count < 1) return;
    engine::execute_batch(*plan, real_part, imag_part, 1, count, distance, work);
}

// The same batch over pairs: both the interleaved test of the plan and the count test must pass
// before any data are touched.
extern "C" void mixedradix_execute_batch_interleaved(const mixedradix_plan* plan, double* data, int64_t count,
                                                     int64_t distance, double* work) {
    if (!is_one_dimension_plan(plan) || !plan->serves_interleaved || count < 1) return;
    engine::execute_batch(*plan, data, data + 1, 2, count, distance, work);
}

// Returns 0 for a null plan as well, so 0 does not prove that a plan exists.
extern "C" int mixedradix_plan_serves_interleaved(const mixedradix_plan* plan) {
    return plan != nullptr && plan->serves_interleaved ? 1 : 0;
}

// The layered part is held through a pointer and counted separately; a one-dimension plan has none
// and adds 0.
extern "C" size_t mixedradix_plan_bytes(const mixedradix_plan* plan) {
    if (plan == nullptr) return 0;
    return engine::plan_bytes(*plan) + (plan->layered == nullptr ? 0 : engine::layered_bytes(*plan->layered));
}

// This changes the plan itself, which is why it takes a non-const pointer, unlike the execute
// calls.
extern "C" int mixedradix_plan_set_threads(mixedradix_plan* plan, int threads) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    return engine::set_plan_threads(*plan, threads);
}

// The layered part goes first, because its pointer is stored in the plan and could not be read
// once the plan is gone. A null plan is ignored.
extern "C" void mixedradix_plan_destroy(mixedradix_plan* plan) {
    if (plan == nullptr) return;
    engine::layered_destroy(plan->layered);
    engine::destroy_plan(plan);
}

extern "C" int32_t mixedradix_next_fast_length(int32_t n) { return engine::next_fast_length(n); }

// The texts are string literals: they stay valid for the whole run and the caller must not free
// them. An unlisted status gets the default text, so the result is never null.
extern "C" const char* mixedradix_status_message(int status) {
    switch (status) {
        case MIXEDRADIX_OK:
            return "success";
        case MIXEDRADIX_ERROR_LENGTH:
            return "the transform length must be at least 2 (at least 1 with MIXEDRADIX_ANY_LENGTH)";
        case MIXEDRADIX_ERROR_ARGUMENTS:
            // For a single line total_count and span_count both equal the length n, so the sum
            // rule means 2n <= 2^31 - 1, a length of at most 1,073,741,823. The limit 516,560,652
            // is repeated in the text for MIXEDRADIX_ERROR_TOO_LARGE; change both together.
            return "invalid transform arguments: the direction must be -1 or +1, "
                   "span_count a positive multiple of the length, total_count a positive multiple of "
                   "span_count, total_count + span_count at most 2^31 - 1, only known flags (not both "
                   "MIXEDRADIX_FAITHFUL and MIXEDRADIX_ACCURATE), and "
                   "with MIXEDRADIX_ANY_LENGTH a length of at most 516,560,652";
        case MIXEDRADIX_ERROR_PRIME_FACTOR:
            return "the length has a prime factor above 23";
        case MIXEDRADIX_ERROR_SQUARE_FREE:
            // For example, 221 = 13 * 17 is refused although both primes are below 23.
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
        case MIXEDRADIX_ERROR_PRECISION:
            return "single-precision plans compute in the accurate arithmetic only: MIXEDRADIX_FAITHFUL is "
                   "not served";
        default:
            return "unknown status";
    }
}

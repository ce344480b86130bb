// The plan layer: admission of the arguments and flags, the choice between
// the passes and a convolution, the plan's threads (see engine_plan.h).
#include "transform/plan/engine_plan.h"

#include "transform/convolution/chirp_plan.h"
#include "transform/plan/plan_any_length.h"
#include "transform/threads/thread_pool.h"

namespace engine {

namespace {

constexpr int most_threads = 256;  // participants a plan may run on
constexpr unsigned known_flags = MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH;

// Runs a plan on parts whose positions are `step` doubles apart (1: split
// arrays, 2: interleaved pairs), on the plan's threads when it has some, they
// are free, belong to this process (not a parent before fork()) and the
// transform is large enough, otherwise on the caller alone.
void execute_plan(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step) {
    ThreadPool* pool = plan.pool;
    if (pool != nullptr && (!pool_pays(plan.total_count) || !pool->try_acquire())) pool = nullptr;
    run_plan_on(pool, plan, real_part, imag_part, step);
    if (pool != nullptr) pool->release();
}

}  // namespace

int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags) {
    if ((flags & ~known_flags) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    // The faithful bit names the default of these plans; with the accurate bit it contradicts itself.
    if ((flags & MIXEDRADIX_FAITHFUL) != 0 && (flags & MIXEDRADIX_ACCURATE) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    if ((flags & MIXEDRADIX_ANY_LENGTH) != 0) return any_length_status(total_count, length, span_count, direction);
    return served_status(total_count, length, span_count, direction);
}

int create_plan(mixedradix_plan** made, plan_kind kind, int32_t total_count, int32_t length,
                int32_t span_count, int16_t direction, unsigned flags) {
    *made = nullptr;
    const int status = plan_status(total_count, length, span_count, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    flags &= ~static_cast<unsigned>(MIXEDRADIX_FAITHFUL);
    if (kind == plan_kind::complex && (flags & MIXEDRADIX_ACCURATE) != 0 && short_kernel_only(length) &&
        runs_as_chirp(total_count, length, span_count, direction, flags)) {
        return build_short_kernel_plan(made, total_count, length, span_count, direction, flags);
    }
    if (runs_as_chirp(total_count, length, span_count, direction, flags)) {
        return build_chirp_plan(made, kind, total_count, length, span_count, direction, flags);
    }
    return build_served_plan(made, kind, total_count, length, span_count, direction, flags);
}

int create_strided_plan(mixedradix_plan** made, int32_t total_count, int32_t length, int32_t span_count,
                        int16_t direction, unsigned flags) {
    return create_plan(made, plan_kind::complex, total_count, length, span_count, direction, flags);
}

void run_planned(const mixedradix_plan& plan, double* real_part, double* imag_part, int step, ThreadPool* pool,
                 double* work, int32_t total_count) {
    if (plan.chirp != nullptr) {
        execute_any_length(&plan, real_part, imag_part, step, work);
        return;
    }
    if (pool != nullptr && !pool_pays(total_count == 0 ? plan.total_count : total_count)) pool = nullptr;
    run_plan_on(pool, plan, real_part, imag_part, static_cast<int16_t>(step), total_count);
}

void execute(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step, double* work) {
    if (plan.chirp != nullptr) {
        execute_any_length(&plan, real_part, imag_part, step, work);
        return;
    }
    // A short kernel's plan without threads: straight to its calls.
    if (plan.short_kernel != nullptr && plan.kind == plan_kind::complex && plan.pool == nullptr) {
        run_short_blocks(nullptr, plan, real_part, imag_part, step, plan.total_count);
        return;
    }
    // Interleaved elements are the split ones at twice the stride: the same
    // rotation factors, the same bits.
    execute_plan(plan, real_part, imag_part, step);
}

std::size_t plan_work_doubles(const mixedradix_plan& plan) {
    return plan.chirp == nullptr ? 0 : chirp_work_size(plan.chirp);
}

std::size_t plan_bytes(const mixedradix_plan& plan) {
    return record_bytes(plan) + (plan.chirp == nullptr ? 0 : chirp_bytes(plan.chirp));
}

int set_plan_threads(mixedradix_plan& plan, int threads) {
    if (threads < 1 || threads > most_threads) return MIXEDRADIX_ERROR_ARGUMENTS;
    // A pool inherited through fork() has no workers here: it is replaced
    // by one of this process's own, whatever the count.
    const bool own = plan.pool == nullptr || plan.pool->started_here();
    const int now = plan.pool == nullptr ? 1 : plan.pool->threads();
    if (own && threads == now) return MIXEDRADIX_OK;
    ThreadPool::stop(plan.pool);  // joins the workers (in their own process)
    plan.pool = nullptr;
    if (threads == 1) return MIXEDRADIX_OK;
    plan.pool = ThreadPool::start(threads);
    return plan.pool == nullptr ? MIXEDRADIX_ERROR_MEMORY : MIXEDRADIX_OK;
}

void destroy_plan(mixedradix_plan* plan) {
    if (plan == nullptr) return;
    ThreadPool::stop(plan->pool);
    chirp_destroy(plan->chirp);
    release_record(plan);
}

}  // namespace engine

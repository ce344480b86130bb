// Batches of arrays on a plan's threads: every array one execute of the plan
// on one thread, the threads taking the next array as they finish one, so
// each array gets the bits of one thread.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "transform/plan/engine_plan.h"
#include "transform/plan/plan_any_length.h"
#include "transform/threads/thread_pool.h"

namespace engine {

namespace {

// Runs of arrays each thread claims in a batch copied into fresh memory:
// enough for a thread the system holds back to be made up by the others.
constexpr int64_t claims_per_thread = 8;

// One execute on the calling thread alone (the batch holds the plan's
// threads), with `work` for a plan run as a convolution.
void execute_alone(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step, double* work) {
    if (plan.chirp != nullptr) {
        execute_any_length(&plan, real_part, imag_part, step, work);
    } else {
        run_plan_on(nullptr, plan, real_part, imag_part, step);
    }
}

// What copy_array reads: the batch's source and destination.
struct array_copy {
    const mixedradix_plan* plan;
    const double* source;
    double* data;
    int64_t distance;
};

// Copies array i of an interleaved batch from `source` into `data` (the
// 2 * total_count doubles it transforms), on the thread about to transform it.
void copy_array(void* context, int64_t i) {
    const auto& copy = *static_cast<const array_copy*>(context);
    std::memcpy(copy.data + i * copy.distance, copy.source + i * copy.distance,
                sizeof(double) * 2 * static_cast<std::size_t>(copy.plan->total_count));
}

}  // namespace

// Runs the plan on arrays 0 .. count - 1, array i at real_part + i * distance
// and imag_part + i * distance: on the plan's threads when it has some, they
// are free, the batch is large enough and every thread has work memory (the
// plan needs none or the caller gave it), otherwise one after the other on
// the caller. One array is an execute of its own (its passes shared).
void execute_batch(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step, int64_t count,
                   int64_t distance, double* work) {
    execute_batch_from(plan, nullptr, real_part, imag_part, step, count, distance, work);
}

void execute_batch_from(const mixedradix_plan& plan, const double* source, double* real_part, double* imag_part,
                        int16_t step, int64_t count, int64_t distance, double* work) {
    array_copy copy{&plan, source, real_part, distance};
    execute_batch_prepared(plan, source == nullptr ? nullptr : copy_array, &copy, real_part, imag_part, step, count,
                           distance, work);
}

void execute_batch_prepared(const mixedradix_plan& plan, batch_array_preparation prepare, void* context,
                            double* real_part, double* imag_part, int16_t step, int64_t count, int64_t distance,
                            double* work) {
    const std::size_t work_doubles = plan_work_doubles(plan);
    const int64_t elements = count > INT32_MAX / plan.total_count ? INT32_MAX : count * plan.total_count;
    if (count == 1) {  // the plan's threads share the one array, as an execute does
        if (prepare != nullptr) prepare(context, 0);
        execute(plan, real_part, imag_part, step, work);
        return;
    }
    ThreadPool* pool = plan.pool;
    if (pool == nullptr || (work_doubles != 0 && work == nullptr) ||
        !pool_pays(static_cast<int32_t>(elements)) || !pool->try_acquire()) {
        for (int64_t i = 0; i < count; ++i) {
            if (prepare != nullptr) prepare(context, i);
            execute_alone(plan, real_part + i * distance, imag_part + i * distance, step, work);
        }
        return;
    }
    const int32_t tasks = static_cast<int32_t>(std::min<int64_t>(count, pool->threads()));
    // Arrays claimed at once: one, or (filling fresh memory) a run of them,
    // so that each thread first touches whole pages of its own rather than
    // waiting on the pages its neighbours are faulting in.
    const int64_t claim = prepare == nullptr ? 1 : std::max<int64_t>(1, count / (int64_t{tasks} * claims_per_thread));
    std::atomic<int64_t> next{0};
    auto task = [&](int32_t t) {
        double* own = work_doubles == 0 ? nullptr : work + static_cast<std::size_t>(t) * work_doubles;
        for (int64_t first = next.fetch_add(claim, std::memory_order_relaxed); first < count;
             first = next.fetch_add(claim, std::memory_order_relaxed)) {
            for (int64_t i = first; i < std::min(count, first + claim); ++i) {
                if (prepare != nullptr) prepare(context, i);
                execute_alone(plan, real_part + i * distance, imag_part + i * distance, step, own);
            }
        }
    };
    pool->run(tasks, task);
    pool->release();
}

}  // namespace engine

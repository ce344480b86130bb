// The plan's worker threads: each spins briefly after a run, for the next
// pass follows within microseconds, then parks on a condition variable.
#include "transform/thread_pool.h"

#include <chrono>
#include <new>
#include <system_error>

namespace engine {

namespace {

// How long a participant polls before it parks: longer than the gap between
// two passes of one transform, short enough to give the core back soon.
constexpr std::chrono::microseconds spin_time{50};
constexpr int polls_per_clock_read = 64;

inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls `done` for up to spin_time; true when it held.
template <typename Done>
bool spin_until(Done done) noexcept {
    const auto give_up = std::chrono::steady_clock::now() + spin_time;
    for (;;) {
        for (int i = 0; i < polls_per_clock_read; ++i) {
            if (done()) return true;
            cpu_relax();
        }
        if (std::chrono::steady_clock::now() >= give_up) return done();
    }
}

}  // namespace

ThreadPool* ThreadPool::start(int threads) noexcept {
    ThreadPool* pool = new (std::nothrow) ThreadPool;
    if (pool == nullptr) return nullptr;
    try {
        pool->workers_.reserve(static_cast<std::size_t>(threads - 1));
        for (int t = 1; t < threads; ++t) pool->workers_.emplace_back([pool] { pool->work(); });
    } catch (...) {  // std::system_error or std::bad_alloc: stop what started
        delete pool;
        return nullptr;
    }
    return pool;
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(park_);
        stopping_.store(true, std::memory_order_relaxed);
        generation_.fetch_add(1, std::memory_order_release);
    }
    run_started_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Takes task indices until none is left.
void ThreadPool::take_tasks() noexcept {
    for (;;) {
        const int32_t i = next_task_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        task_(context_, i);
    }
}

// Waits until the generation moves past `seen`; false when the pool stops.
bool ThreadPool::wait_for_run(uint64_t seen) noexcept {
    const auto moved = [&] { return generation_.load(std::memory_order_acquire) != seen; };
    if (!spin_until(moved)) {
        std::unique_lock<std::mutex> lock(park_);
        run_started_.wait(lock, moved);
    }
    return !stopping_.load(std::memory_order_relaxed);
}

void ThreadPool::work() noexcept {
    uint64_t seen = 0;
    for (;;) {
        if (!wait_for_run(seen)) return;
        seen = generation_.load(std::memory_order_acquire);
        take_tasks();
        if (unfinished_workers_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> lock(park_);
            run_done_.notify_one();
        }
    }
}

void ThreadPool::run(int32_t count, Task task, void* context) noexcept {
    if (workers_.empty() || count <= 1) {
        for (int32_t i = 0; i < count; ++i) task(context, i);
        return;
    }
    count_ = count;
    task_ = task;
    context_ = context;
    next_task_.store(0, std::memory_order_relaxed);
    unfinished_workers_.store(static_cast<int32_t>(workers_.size()), std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(park_);
        generation_.fetch_add(1, std::memory_order_release);
    }
    run_started_.notify_all();
    take_tasks();
    const auto finished = [&] { return unfinished_workers_.load(std::memory_order_acquire) == 0; };
    if (!spin_until(finished)) {
        std::unique_lock<std::mutex> lock(park_);
        run_done_.wait(lock, finished);
    }
}

}  // namespace engine

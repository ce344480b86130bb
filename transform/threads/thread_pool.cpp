// The plan's worker threads: each spins briefly after a run, for the next
// pass follows within microseconds, then parks on a condition variable.
#include "transform/threads/thread_pool.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <system_error>

#include "transform/threads/thread_start_hook.h"

namespace engine {

namespace {

// How long a participant polls before it parks: longer than the gap between
// two passes of one transform, short enough to give the core back soon.
constexpr std::chrono::microseconds spin_time{50};
constexpr int polls_per_clock_read = 64;

constexpr int generation_shift = 32;
constexpr int next_task_shift = 16;
constexpr uint64_t task_field_mask = 0xffff;

uint32_t generation_of(uint64_t word) { return static_cast<uint32_t>(word >> generation_shift); }
int32_t next_task_of(uint64_t word) { return static_cast<int32_t>((word >> next_task_shift) & task_field_mask); }
int32_t task_count_of(uint64_t word) { return static_cast<int32_t>(word & task_field_mask); }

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

// Children made by fork() since the program started, counted in each child
// as it begins. With the process id it tells a pool's own process from a
// child: the id alone could be the parent's again in a later descendant (the
// parent gone and its id reused); the count alone misses children made
// without fork() (a bare clone() runs no fork handlers).
std::atomic<uint64_t> forks_seen{0};

void count_fork_in_child() { forks_seen.fetch_add(1, std::memory_order_relaxed); }

// Pools left by stop() in a child: kept reachable, for leak checkers to see
// them as the deliberate, bounded holdings they are.
std::atomic<ThreadPool*> abandoned_pools{nullptr};

// Worker starts still to be let through, then to be refused (see
// refuse_thread_starts_for_test).
std::atomic<int> starts_allowed{0}, starts_refused{0};

// Throws as std::thread's constructor does when the system refuses a
// thread, while a test asks for it.
void refuse_thread_start_if_asked() {
    if (starts_refused.load(std::memory_order_relaxed) == 0) return;
    if (starts_allowed.load(std::memory_order_relaxed) > 0) {
        starts_allowed.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    starts_refused.fetch_sub(1, std::memory_order_relaxed);
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

}  // namespace

void refuse_thread_starts_for_test(int allowed, int refused) noexcept {
    starts_allowed.store(allowed, std::memory_order_relaxed);
    starts_refused.store(refused, std::memory_order_relaxed);
}

bool ThreadPool::started_here() const noexcept {
    return owner_pid_ == getpid() && owner_forks_ == forks_seen.load(std::memory_order_relaxed);
}

ThreadPool* ThreadPool::start(int threads) noexcept {
    // Once per program, before the first worker: a failed registration
    // leaves the process id alone to tell a child.
    static const bool counting_forks = pthread_atfork(nullptr, nullptr, count_fork_in_child) == 0;
    (void)counting_forks;
    ThreadPool* pool = new (std::nothrow) ThreadPool;
    if (pool == nullptr) return nullptr;
    pool->owner_pid_ = getpid();
    pool->owner_forks_ = forks_seen.load(std::memory_order_relaxed);
    try {
        pool->workers_.reserve(static_cast<std::size_t>(threads - 1));
        for (int t = 1; t < threads; ++t) {
            refuse_thread_start_if_asked();
            pool->workers_.emplace_back([pool] { pool->work(); });
        }
    } catch (...) {  // std::system_error or std::bad_alloc: stop what started
        delete pool;
        return nullptr;
    }
    return pool;
}

void ThreadPool::stop(ThreadPool* pool) noexcept {
    if (pool == nullptr) return;
    if (pool->started_here()) {
        delete pool;
        return;
    }
    ThreadPool* head = abandoned_pools.load(std::memory_order_relaxed);
    do {
        pool->next_abandoned_ = head;
    } while (!abandoned_pools.compare_exchange_weak(head, pool, std::memory_order_release,
                                                    std::memory_order_relaxed));
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(park_);
        stopping_.store(true, std::memory_order_relaxed);
        const uint64_t word = run_word_.load(std::memory_order_relaxed);
        run_word_.store(static_cast<uint64_t>(generation_of(word) + 1) << generation_shift,
                        std::memory_order_release);
    }
    run_started_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

// Claims and runs tasks of the given run until none is left; the one that
// completes the last task wakes the caller.
void ThreadPool::take_tasks(uint32_t generation) noexcept {
    uint64_t word = run_word_.load(std::memory_order_acquire);
    for (;;) {
        if (generation_of(word) != generation || next_task_of(word) >= task_count_of(word)) return;
        const uint64_t claimed = word + (uint64_t{1} << next_task_shift);
        if (!run_word_.compare_exchange_weak(word, claimed, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
            continue;  // word reloaded
        }
        task_(context_, next_task_of(word));
        const int32_t count = task_count_of(word);
        if (tasks_done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            std::lock_guard<std::mutex> lock(park_);
            run_done_.notify_one();
        }
        word = claimed;
    }
}

void ThreadPool::work() noexcept {
    uint32_t seen = 0;
    for (;;) {
        const auto moved = [&] { return generation_of(run_word_.load(std::memory_order_acquire)) != seen; };
        if (!spin_until(moved)) {
            std::unique_lock<std::mutex> lock(park_);
            run_started_.wait(lock, moved);
        }
        // The generation first, the stop after it: the destructor's step of
        // the generation is never taken for a run (the worker would then
        // wait for a step that never comes). Its stop is stored before that
        // step, so the acquire load that sees the step sees the stop too.
        seen = generation_of(run_word_.load(std::memory_order_acquire));
        if (stopping_.load(std::memory_order_relaxed)) return;
        take_tasks(seen);
    }
}

void ThreadPool::run(int32_t count, Task task, void* context) noexcept {
    if (workers_.empty() || count <= 1) {
        for (int32_t i = 0; i < count; ++i) task(context, i);
        return;
    }
    task_ = task;
    context_ = context;
    tasks_done_.store(0, std::memory_order_relaxed);
    uint32_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(park_);
        generation = generation_of(run_word_.load(std::memory_order_relaxed)) + 1;
        run_word_.store((static_cast<uint64_t>(generation) << generation_shift) | static_cast<uint64_t>(count),
                        std::memory_order_release);
    }
    run_started_.notify_all();
    take_tasks(generation);
    const auto finished = [&] { return tasks_done_.load(std::memory_order_acquire) == count; };
    if (!spin_until(finished)) {
        std::unique_lock<std::mutex> lock(park_);
        run_done_.wait(lock, finished);
    }
}

}  // namespace engine

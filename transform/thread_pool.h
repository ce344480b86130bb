// The worker threads a plan owns: started once, parked between runs, woken
// to share the tasks of one run with the calling thread.
#ifndef MIXEDRADIX_THREAD_POOL_H
#define MIXEDRADIX_THREAD_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
public:
    using Task = void (*)(void* context, int32_t index);

    // A pool of `threads` participants: the calling thread and threads - 1
    // workers. Null when a worker cannot be started (the started ones are
    // stopped again).
    static ThreadPool* start(int threads) noexcept;
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Participants, the calling thread included.
    int threads() const noexcept { return static_cast<int>(workers_.size()) + 1; }

    // Exclusive use of the workers by one caller: true when granted; false
    // while another caller holds them.
    bool try_acquire() noexcept { return in_use_.try_lock(); }
    void release() noexcept { in_use_.unlock(); }

    // Runs task(context, i) once for every i in 0 .. count - 1, spread over
    // the workers and the calling thread; returns when every task is done.
    // Only the caller holding the pool may run.
    void run(int32_t count, Task task, void* context) noexcept;

    // The same with any callable taking the task index.
    template <typename F>
    void run(int32_t count, F& f) noexcept {
        run(count, [](void* c, int32_t i) { (*static_cast<F*>(c))(i); }, &f);
    }

private:
    ThreadPool() = default;
    void work() noexcept;
    void take_tasks() noexcept;
    bool wait_for_run(uint64_t seen) noexcept;  // false: stop

    std::vector<std::thread> workers_;
    std::mutex in_use_;  // held by the caller running the pool

    // One run: written by the caller before it publishes a new generation.
    int32_t count_ = 0;
    Task task_ = nullptr;
    void* context_ = nullptr;
    std::atomic<int32_t> next_task_{0};
    std::atomic<int32_t> unfinished_workers_{0};

    std::atomic<uint64_t> generation_{0};  // one more per run
    std::atomic<bool> stopping_{false};
    std::mutex park_;                      // guards the waits below
    std::condition_variable run_started_;  // workers park on it between runs
    std::condition_variable run_done_;     // the caller waits on it for the last worker
};

}  // namespace engine

#endif

// The worker threads a plan owns: started once, parked between runs, woken
// to share the tasks of one run with the calling thread. A pool belongs to
// the process that started it: a child made by fork() has none of its
// workers, so there the pool is never run, joined, signalled or destroyed.
#ifndef MIXEDRADIX_THREAD_POOL_H
#define MIXEDRADIX_THREAD_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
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
    // Stops the workers and frees the pool in the process that started it
    // (null: nothing). In another process (a child after fork()) the pool
    // is abandoned instead: its workers do not exist there, so they cannot
    // be joined (nor their std::thread objects destroyed, which would end
    // the process), and its mutexes and condition variables may have been
    // held or waited on by them at the fork, so unlocking, signalling or
    // destroying them could hang or corrupt. Its memory stays allocated,
    // and reachable, until the process ends.
    static void stop(ThreadPool* pool) noexcept;
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Participants, the calling thread included.
    int threads() const noexcept { return static_cast<int>(workers_.size()) + 1; }

    // True in the process that started the workers (false in a child
    // after fork(), which must not touch them).
    bool started_here() const noexcept;

    // Exclusive use of the workers by one caller: true when granted; false
    // while another caller holds them, and always in another process (the
    // lock may have been held at the fork by a thread that is not there).
    bool try_acquire() noexcept { return started_here() && in_use_.try_lock(); }
    void release() noexcept { in_use_.unlock(); }

    // Runs task(context, i) once for every i in 0 .. count - 1 (count at
    // most most_tasks), spread over the workers and the calling thread;
    // returns when every task is done. Only the caller holding the pool may
    // run. Tasks go to whoever asks first, so a worker that the system keeps
    // off its core delays a run only by the task it has taken.
    void run(int32_t count, Task task, void* context) noexcept;

    // The same with any callable taking the task index.
    template <typename F>
    void run(int32_t count, F& f) noexcept {
        run(count, [](void* c, int32_t i) { (*static_cast<F*>(c))(i); }, &f);
    }

    static constexpr int32_t most_tasks = 0xffff;

private:
    ThreadPool() = default;
    ~ThreadPool();  // joins the workers: only through stop() in the process that started them
    void work() noexcept;
    void take_tasks(uint32_t generation) noexcept;

    std::vector<std::thread> workers_;
    // The starting process: its id and the forks counted before the start.
    pid_t owner_pid_ = 0;
    uint64_t owner_forks_ = 0;
    ThreadPool* next_abandoned_ = nullptr;  // the list of pools stop() left in a child
    std::mutex in_use_;  // held by the caller running the pool

    // The current run, in one word so that a task is claimed for the run it
    // belongs to: generation (bits 32-63), next task (16-31), task count (0-15).
    std::atomic<uint64_t> run_word_{0};
    // Written by the caller before it publishes a run; read by a participant
    // only once it holds a task of that run, so never while being rewritten.
    Task task_ = nullptr;
    void* context_ = nullptr;
    std::atomic<int32_t> tasks_done_{0};

    std::atomic<bool> stopping_{false};
    std::mutex park_;                      // guards the waits below
    std::condition_variable run_started_;  // workers park on it between runs
    std::condition_variable run_done_;     // the caller waits on it for the last task
};

}  // namespace engine

#endif

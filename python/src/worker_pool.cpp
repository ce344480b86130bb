// The worker pool: helper threads that sleep between batches.
#include "worker_pool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace mixedradix_python {

namespace {

class worker_pool {
public:
    void run(std::int64_t tasks, std::int64_t threads, const task_function& task) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (threads <= 1 || !busy.owns_lock()) {
            for (std::int64_t i = 0; i < tasks; ++i) task(0, i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (helper_count_ < threads - 1) {
                const std::int64_t id = ++helper_count_;
                std::thread([this, id] { serve(id); }).detach();  // sleeps here until the process ends
            }
            task_ = &task;
            tasks_ = tasks;
            next_.store(0);
            wanted_ = threads - 1;
            running_ = threads - 1;
            ++batch_;
        }
        wake_.notify_all();
        take_tasks(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        task_ = nullptr;
    }

private:
    // Takes the batch's next task until none is left.
    void take_tasks(std::int64_t worker) {
        for (std::int64_t i = next_.fetch_add(1); i < tasks_; i = next_.fetch_add(1)) (*task_)(worker, i);
    }

    // A helper's life: wait for a batch, take tasks if it is one of the batch's helpers.
    void serve(std::int64_t id) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return batch_ != seen; });
            seen = batch_;
            if (id > wanted_) continue;
            lock.unlock();
            take_tasks(id);
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::mutex busy_;   // held by the caller of the running batch
    std::mutex mutex_;  // guards everything below but next_
    std::condition_variable wake_, done_;
    std::int64_t helper_count_ = 0;
    const task_function* task_ = nullptr;
    std::int64_t tasks_ = 0;
    std::atomic<std::int64_t> next_{0};
    std::int64_t wanted_ = 0;   // helpers 1 .. wanted_ take part in the batch
    std::int64_t running_ = 0;  // helpers of the batch not finished yet
    std::uint64_t batch_ = 0;
};

// The process's pool; a child process after fork() makes a pool of its own
// (the parent's helpers do not exist there).
worker_pool& pool() {
    static std::mutex mutex;
    static worker_pool* the_pool = nullptr;
    static pid_t owner = 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (the_pool == nullptr || owner != getpid()) {
        the_pool = new worker_pool;  // never destroyed: its helpers sleep in it until the process ends
        owner = getpid();
    }
    return *the_pool;
}

}  // namespace

void run_batch(std::int64_t tasks, std::int64_t threads, const task_function& task) {
    if (tasks <= 0) return;
    if (threads <= 1 || tasks == 1) {  // on the calling thread: no pool, no locks
        for (std::int64_t i = 0; i < tasks; ++i) task(0, i);
        return;
    }
    pool().run(tasks, std::min(threads, tasks), task);
}

}  // namespace mixedradix_python

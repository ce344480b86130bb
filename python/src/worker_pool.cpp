// The worker pool: helper threads that sleep between batches.
#include "worker_pool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace mixedradix_python {

namespace {

// Thread starts still to be let through, then to be refused (see
// fail_thread_starts_for_test).
std::atomic<std::int64_t> starts_allowed{0}, starts_refused{0};

// Throws as std::thread does when the system refuses a thread, while the
// test hook asks for it.
void refuse_thread_start_for_test() {
    if (starts_refused.load() == 0) return;
    if (starts_allowed.load() > 0) {
        starts_allowed.fetch_sub(1);
        return;
    }
    starts_refused.fetch_sub(1);
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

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
            start_helpers(threads - 1);
            task_ = &task;
            tasks_ = tasks;
            next_.store(0);
            // A helper that could not be started is not waited for: the
            // batch runs on those that exist (the same results).
            wanted_ = std::min(threads - 1, helper_count_);
            running_ = wanted_;
            ++batch_;
        }
        wake_.notify_all();
        take_tasks(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        task_ = nullptr;
    }

private:
    // Starts helpers until `wanted` exist or one cannot be started (the
    // system's limits on threads, processes or address space); a helper is
    // counted once its thread runs, so a batch waits only for helpers that
    // exist. Called with mutex_ held.
    void start_helpers(std::int64_t wanted) {
        while (helper_count_ < wanted) {
            const std::int64_t id = helper_count_ + 1;
            try {
                refuse_thread_start_for_test();
                std::thread([this, id] { serve(id); }).detach();  // sleeps here until the process ends
            } catch (const std::exception&) {  // std::system_error, std::bad_alloc
                return;
            }
            helper_count_ = id;
        }
    }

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

void fail_thread_starts_for_test(std::int64_t allowed, std::int64_t refused) {
    starts_allowed.store(allowed);
    starts_refused.store(refused);
}

void run_batch(std::int64_t tasks, std::int64_t threads, const task_function& task) {
    if (tasks <= 0) return;
    if (threads <= 1 || tasks == 1) {  // on the calling thread: no pool, no locks
        for (std::int64_t i = 0; i < tasks; ++i) task(0, i);
        return;
    }
    pool().run(tasks, std::min(threads, tasks), task);
}

}  // namespace mixedradix_python

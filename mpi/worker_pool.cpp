// A parked pool: a job is published under the lock with a new generation;
// each worker runs it once per generation and the last to finish wakes the
// caller, which has run its own share meanwhile.
#include "mpi/worker_pool.h"

namespace mixedradix_mpi {

worker_pool::worker_pool(int threads) : size_(threads) {
    try {
        for (int w = 1; w < threads; ++w) threads_.emplace_back([this, w] { serve(w); });
    } catch (...) {
        stop();
        throw;
    }
}

worker_pool::~worker_pool() { stop(); }

void worker_pool::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
}

void worker_pool::run(const std::function<void(int, int)>& job) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        job_ = &job;
        running_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    start_.notify_all();
    job(0, size());
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [this] { return running_ == 0; });
    job_ = nullptr;
}

void worker_pool::serve(int w) {
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int, int)>* job = nullptr;
        {
            std::unique_lock<std::mutex> guard(lock_);
            start_.wait(guard, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            job = job_;
        }
        (*job)(w, size());
        std::lock_guard<std::mutex> guard(lock_);
        if (--running_ == 0) done_.notify_one();
    }
}

}  // namespace mixedradix_mpi

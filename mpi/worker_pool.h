// The threads of a distributed plan (mixedradix_mpi_plan_set_threads): the
// calling thread and size() - 1 workers, started once and parked between
// jobs. Workers make no MPI call.
#ifndef MIXEDRADIX_MPI_WORKER_POOL_H
#define MIXEDRADIX_MPI_WORKER_POOL_H

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mixedradix_mpi {

class worker_pool {
public:
    // Starts threads - 1 workers (threads >= 2); throws std::system_error or
    // std::bad_alloc when they cannot be started (those started are stopped).
    explicit worker_pool(int threads);
    ~worker_pool();
    worker_pool(const worker_pool&) = delete;
    worker_pool& operator=(const worker_pool&) = delete;

    int size() const { return size_; }

    // Runs job(w, size()) on every participant w (0: the calling thread)
    // and returns when all have finished.
    void run(const std::function<void(int, int)>& job);

private:
    void serve(int w);
    void stop();

    int size_ = 1;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(int, int)>* job_ = nullptr;
    uint64_t generation_ = 0;
    int running_ = 0;
    bool stopping_ = false;
};

}  // namespace mixedradix_mpi

#endif

// Threads kept from one batch of independent tasks to the next.
#ifndef MIXEDRADIX_PYTHON_WORKER_POOL_H
#define MIXEDRADIX_PYTHON_WORKER_POOL_H

#include <cstdint>
#include <functional>

namespace mixedradix_python {

// One task of a batch: worker is 0 .. threads - 1 (for per-thread scratch).
using task_function = std::function<void(std::int64_t worker, std::int64_t index)>;

// Runs task(worker, index) for index = 0 .. tasks - 1 on up to `threads`
// threads, the calling one among them; returns when all are done. Tasks are
// taken one at a time, so a slow thread delays only its own. One batch runs
// on the pool at a time: a caller that finds it busy runs its batch alone.
// The tasks must not throw.
// A helper that cannot be started (the system's limits) is done without:
// the batch runs on the helpers that exist, the calling thread at least.
void run_batch(std::int64_t tasks, std::int64_t threads, const task_function& task);

// For tests: the next `allowed` helper starts succeed, the `refused` after
// them fail as the system's refusal of a thread does.
void fail_thread_starts_for_test(std::int64_t allowed, std::int64_t refused);

}  // namespace mixedradix_python

#endif

// For tests: thread starts of the plans' pools refused on request, as the
// system refuses a thread when its limits (threads, processes, address
// space) are reached.
#ifndef MIXEDRADIX_THREAD_START_HOOK_H
#define MIXEDRADIX_THREAD_START_HOOK_H

namespace engine {

// The next `allowed` worker starts succeed, the `refused` after them fail
// (ThreadPool::start then returns null); 0, 0 ends it.
void refuse_thread_starts_for_test(int allowed, int refused) noexcept;

}  // namespace engine

#endif

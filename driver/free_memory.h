// How the POSIX platform layer finds the memory this process can get now,
// with the roots of the /proc and control-group trees as arguments so that a
// test can point them at trees of its own. Nothing here allocates or throws.
#ifndef PULSEBENCH_FREE_MEMORY_H
#define PULSEBENCH_FREE_MEMORY_H

#include <cstdint>

namespace free_memory {

constexpr uint64_t no_bound = UINT64_MAX;

// Physical memory available without swapping ("MemAvailable" of
// proc_root/meminfo); the system's count of free pages when that is missing
// or unreadable.
uint64_t available_physical(const char* proc_root);

// Room left under an address-space limit of `limit` bytes by the pages that
// proc_root/self/statm reports in use; no_bound for an infinite limit.
uint64_t address_space_room(const char* proc_root, uint64_t limit);

// The smallest room (limit minus usage) under the memory limits of this
// process's control group and of every group above it up to the root, for
// the v1 memory hierarchy (cgroup_root/memory) and the v2 one (cgroup_root
// and cgroup_root/unified), the groups read from proc_root/self/cgroup.
// A missing or unreadable limit, or "max", sets no bound.
uint64_t cgroup_room(const char* proc_root, const char* cgroup_root);

// The least of the three, with this process's own address-space limit.
uint64_t room(const char* proc_root, const char* cgroup_root);

}  // namespace free_memory

#endif

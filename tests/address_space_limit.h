// Test support: caps this process's address space a little above what it
// already uses, so that a large allocation after it fails (run it in a
// forked child: the cap cannot be raised again).
#ifndef MIXEDRADIX_TESTS_ADDRESS_SPACE_LIMIT_H
#define MIXEDRADIX_TESTS_ADDRESS_SPACE_LIMIT_H

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace test_support {

// Limits the address space to the pages in use now plus `headroom` bytes.
inline void limit_address_space_above_use(rlim_t headroom) {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    setrlimit(RLIMIT_AS, &limit);
}

}  // namespace test_support

#endif

// The outermost frame of the test bench: no exception ends it unexplained.
#ifndef PULSEBENCH_RUN_GUARDED_H
#define PULSEBENCH_RUN_GUARDED_H

#include <cstdio>
#include <exception>

#include "driver/exit_status.h"

// Runs `body` and gives the status the process ends with: 0 when it
// returns; when an exception escapes it, a message on the error stream and
// exit_status::unexpected_failure.
inline int run_guarded(void (*body)()) noexcept {
    try {
        body();
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "\nUnexpected failure: %s\n", failure.what());
    } catch (...) {
        std::fputs("\nUnexpected failure\n", stderr);
    }
    return exit_status::unexpected_failure;
}

#endif

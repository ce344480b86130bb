// A stand-in for the dialogue's platform layer: feeds scripted input, records
// output and signals, never waits, and turns the process exit into an
// exception that the test catches.
#ifndef TESTS_PLATFORM_STANDIN_H
#define TESTS_PLATFORM_STANDIN_H

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct Exit {
    int status;
};

struct Script {
    std::string input;
    std::size_t read_position = 0;
    std::string output;
    uint32_t free_bytes = 1u << 20;
    int failing_allocation = 0;   // 1: the first allocation fails, 2: the second
    int throwing_allocation = 0;  // the same, throwing std::bad_alloc instead
    int allocations = 0;
    int clears = 0;
    std::vector<uint32_t> tones;
    uint64_t waited_ms = 0;
    int tones_off = 0;
    int64_t clock_now = 1000;
    std::vector<void*> blocks;
};

// The current script; reset() frees the previous run's blocks.
Script& script();
void reset(const std::string& input, uint32_t free_bytes);

}  // namespace standin

#endif

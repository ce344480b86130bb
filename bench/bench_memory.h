// Peak resident memory of one forward transform of 2^24 points by this
// engine, its plans and the peers, each in a child process of its own.
#ifndef BENCH_BENCH_MEMORY_H
#define BENCH_BENCH_MEMORY_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr int32_t memory_probe_length = 1 << 24;
// Two arrays of doubles: the data every peer transforms.
inline constexpr double memory_probe_data_bytes = 16.0 * memory_probe_length;

struct MemoryResult {
    std::string label;
    double peak_over_data;  // peak resident bytes above the child's start, over the data's bytes
    std::string status;     // empty when measured
};

std::vector<MemoryResult> measure_peak_memory();

}  // namespace bench

#endif

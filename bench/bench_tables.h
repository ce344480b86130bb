// The benchmark's results as Markdown tables and as CSV.
#ifndef BENCH_BENCH_TABLES_H
#define BENCH_BENCH_TABLES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "bench_rows.h"
#include "bench_shapes.h"

namespace bench {

struct Report {
    std::string preamble;                 // build, timing method, processor; Markdown lines
    std::vector<int32_t> served;          // complex lengths (real series: twice as many samples)
    std::vector<int32_t> unserved;        // lengths for the any-length plan
    std::vector<ShapeCase> shapes;        // multi-dimensional arrays and batches
    const std::vector<MemoryResult>* memory = nullptr;  // the memory probe, when it ran
};

// The summary tables (complex, real, any-length, planning), every row, and
// the memory probe.
std::string markdown_report(const RowTable& table, const Report& report);

// The speed goals: per length the ratio of two rows' best times and whether
// it meets its limit.
std::string goals_markdown(const RowTable& table, const Report& report);

// The memory probe's table alone.
std::string memory_markdown(const std::vector<MemoryResult>& memory);

// One line per row that was timed or refused:
// kind,n,row,best_ns,median_ns,mflops,ratio_to_ours,status
void write_csv(std::FILE* file, const RowTable& table);

}  // namespace bench

#endif

// The benchmark's multi-dimensional arrays and batches: this library's
// multi-variable plans (one per dimension) beside one FFTW plan of the
// whole array or batch, and their table.
#ifndef BENCH_BENCH_SHAPES_H
#define BENCH_BENCH_SHAPES_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench_rows.h"

namespace bench {

// A row-major array of dims (batch 1), or a batch of `batch` transforms of
// the single length dims[0], one after the other.
struct ShapeCase {
    std::vector<int32_t> dims;
    int32_t batch = 1;

    int64_t points() const;
    // As in the rows' names and the table: "1024x1024", "4096of1024".
    std::string name() const;
};

// The cases of a full run and of --quick.
const std::vector<ShapeCase>& shape_cases(bool quick);

// Registers the rows of one case: faithful and accurate plans, split and
// interleaved, and FFTW's measure plans of both layouts.
void register_shape(RowTable& table, const ShapeCase& shape, const TimingSettings& settings);

// The table of the cases: best and median of our plans in µs, then our
// best over FFTW measure's (above 1: FFTW is faster).
std::string shapes_markdown(const RowTable& table, const std::vector<ShapeCase>& shapes);

}  // namespace bench

#endif

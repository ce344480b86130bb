// One long line transformed on several threads as two passes of shorter
// transforms (n = n1 * n2) with long-double rotation factors between them.
#ifndef MIXEDRADIX_PYTHON_SPLIT_LINE_H
#define MIXEDRADIX_PYTHON_SPLIT_LINE_H

#include <complex>
#include <cstdint>
#include <functional>

#include "plan_cache.h"

namespace mixedradix_python {

// Whether a line of `length` points in this mode on `threads` threads is
// split: accurate mode only (the faithful one gives the engine's own bits),
// from 32768 points and 4 threads (the split does about twice the work of
// one transform), and only when the length has a split into served lengths.
bool splits_line(std::int64_t length, bool accurate, std::int64_t threads);

// The factor n1 (rows) of the split of n used by transform_split_line.
std::int64_t split_rows(std::int64_t n);

// The plan of `lines` contiguous lines of `line_length` points.
using lines_plan_function = std::function<shared_plan(std::int64_t lines, std::int64_t line_length)>;

// Transforms the n = n1 * n2 contiguous points x in place, unscaled: viewed as
// n1 rows of n2, the n2 columns are transformed (n1 points) and rotated by
// W_n^(column * row), then the n1 rows (n2 points), and the result read out by
// columns: X[k1 + n1 k2] = sum_j2 W_n^(j2 k1) W_n2^(j2 k2) sum_j1 x[j1 n2 + j2] W_n1^(j1 k1).
void transform_split_line(std::complex<double>* x, std::int64_t n, std::int64_t n1, int direction,
                          std::int64_t threads, const lines_plan_function& plan_of);

}  // namespace mixedradix_python

#endif

// How the array is spread over a process grid of p0 x p1 processes in its
// three layouts. The array is seen as n0 x n1 x n2 x rest (n2 = 1 for two
// dimensions, rest the product of the sizes after the third); process
// (r0, r1), rank r0 * p1 + r1, holds in
//   - the input layout I:  dimension 0 split over p0 (share r0), 1 over p1
//     (share r1), 2 and rest whole;
//   - the middle layout M: 0 split over p0, 1 whole, 2 split over p1;
//   - the output layout O: 0 whole, 1 split over p0, 2 split over p1.
// Slabs are the grid p x 1: there I = M. Each process's part of a layout is
// a box, stored row-major in the array's own order of dimensions.
#ifndef MIXEDRADIX_MPI_DECOMPOSITION_H
#define MIXEDRADIX_MPI_DECOMPOSITION_H

#include <array>
#include <cstdint>

#include "mpi/block_split.h"

namespace mixedradix_mpi {

// The array's shape as the decomposition sees it.
struct folded_shape {
    std::array<int64_t, 3> n;  // n0, n1, n2
    int64_t rest;              // the product of the sizes after the third
};

folded_shape fold(int rank, const int32_t* sizes);

enum layout_name { input_layout = 0, middle_layout = 1, output_layout = 2 };

// A process's box of one layout: a block (start, count) of each of the
// three dimensions (rest is always whole).
struct box {
    std::array<block, 3> dimension;
    int64_t elements(int64_t rest) const {
        return dimension[0].count * dimension[1].count * dimension[2].count * rest;
    }
};

// Process (r0, r1)'s box of a layout on the grid p0 x p1.
box box_of(layout_name layout, const folded_shape& shape, int p0, int p1, int r0, int r1);

// The largest box any process holds in any of the three layouts.
int64_t largest_box(const folded_shape& shape, int p0, int p1);

// The grid the plan takes for `processes` when the caller leaves the choice
// (see mixedradix_mpi.h): slabs (processes x 1) for two dimensions; else the
// p0 x p1 = processes of the smallest estimated time, its largest box times
// the local transforms and its exchanges (fewer with a transposed layout),
// the one with the larger p0 among equals.
std::array<int, 2> chosen_grid(int processes, int rank, const folded_shape& shape, bool transposed);

}  // namespace mixedradix_mpi

#endif

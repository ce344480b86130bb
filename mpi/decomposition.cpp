// The layouts' boxes and the choice of the process grid.
#include "mpi/decomposition.h"

namespace mixedradix_mpi {

folded_shape fold(int rank, const int32_t* sizes) {
    folded_shape shape{{sizes[0], sizes[1], rank > 2 ? sizes[2] : 1}, 1};
    for (int d = 3; d < rank; ++d) shape.rest *= sizes[d];
    return shape;
}

box box_of(layout_name layout, const folded_shape& shape, int p0, int p1, int r0, int r1) {
    const block whole0{shape.n[0], 0};
    const block whole1{shape.n[1], 0};
    const block whole2{shape.n[2], 0};
    switch (layout) {
        case input_layout:
            return box{{block_of(shape.n[0], p0, r0), block_of(shape.n[1], p1, r1), whole2}};
        case middle_layout:
            return box{{block_of(shape.n[0], p0, r0), whole1, block_of(shape.n[2], p1, r1)}};
        case output_layout:
            break;
    }
    return box{{whole0, block_of(shape.n[1], p0, r0), block_of(shape.n[2], p1, r1)}};
}

int64_t largest_box(const folded_shape& shape, int p0, int p1) {
    int64_t largest = 0;
    for (const layout_name layout : {input_layout, middle_layout, output_layout}) {
        // Process (0, 0) holds the largest block of every split dimension.
        const int64_t elements = box_of(layout, shape, p0, p1, 0, 0).elements(shape.rest);
        if (elements > largest) largest = elements;
    }
    return largest;
}

namespace {

// An exchange of the data costs about this share of the local transforms
// along all dimensions, per element of the largest box: measured 0.2 for
// 256^3 on 4 processes, 0.4 for 512 x 512 x 128 on 6 (where slabs took
// 0.21 s and the 3 x 2 pencils, with their smaller boxes, 0.30 s).
constexpr double exchange_weight = 0.3;

// The estimated time of a grid, in units of the local transforms of one
// element: its largest box times the transforms and the exchanges it runs
// (two per sub-communicator of more than one process, one with a
// transposed layout).
double cost_of(const folded_shape& shape, int p0, int p1, bool transposed) {
    const int exchanges = (p0 > 1 ? 1 : 0) + (p1 > 1 ? 1 : 0);
    const int runs = transposed ? exchanges : 2 * exchanges;
    return static_cast<double>(largest_box(shape, p0, p1)) * (1.0 + exchange_weight * runs);
}

}  // namespace

std::array<int, 2> chosen_grid(int processes, int rank, const folded_shape& shape, bool transposed) {
    std::array<int, 2> best{processes, 1};
    if (rank < 3) return best;
    double best_cost = cost_of(shape, processes, 1, transposed);
    for (int p0 = processes - 1; p0 >= 1; --p0) {
        if (processes % p0 != 0) continue;
        const double cost = cost_of(shape, p0, processes / p0, transposed);
        if (cost < best_cost) {
            best_cost = cost;
            best = {p0, processes / p0};
        }
    }
    return best;
}

}  // namespace mixedradix_mpi

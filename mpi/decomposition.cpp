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

std::array<int, 2> chosen_grid(int processes, int rank, const folded_shape& shape) {
    std::array<int, 2> best{processes, 1};
    if (rank < 3) return best;
    int64_t best_box = largest_box(shape, processes, 1);
    for (int p0 = processes - 1; p0 >= 1; --p0) {
        if (processes % p0 != 0) continue;
        const int64_t elements = largest_box(shape, p0, processes / p0);
        if (elements < best_box) {
            best_box = elements;
            best = {p0, processes / p0};
        }
    }
    return best;
}

}  // namespace mixedradix_mpi

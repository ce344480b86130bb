// The transforms along a dimension on narrow columns gathered into a small
// buffer (the second and the first dimension, and a later one whose blocks
// are large). A piece is `piece` consecutive doubles of the faster
// dimensions (piece divides their product, inner); a column is the n pieces
// at one inner position along the dimension.
// Gathered as an n x piece array, it is transformed by one plan whose
// passes stay in cache, then put back where it came from. Neighbouring
// columns are gathered together (`pieces` of them, each its own
// n x piece array), so that each visit to a run reads a few cache lines.
//
// Where the pieces of the first dimension lie:
//   - after the in-place exchange, the places of the part sent to peer q
//     hold q's part for this process in q's own order (q's planes, then this
//     process's columns of the second dimension, then the inner doubles);
//   - after the all-to-all exchange, the block is laid n0 x local_n1 x inner.
#include <cstring>

#include "mpi/block_split.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

// The run, after the in-place exchange, that holds plane i0 of column c of
// this process's share of the second dimension.
int64_t exchanged_run(const mixedradix_mpi_plan& plan, int64_t i0, int64_t c) {
    const int64_t peer = owner_of(i0, plan.n0, plan.processes);
    const block peer_planes = block_of(plan.n0, plan.processes, peer);
    const block peer_columns = block_of(plan.n1, plan.processes, peer);
    const int64_t order = (i0 - peer_planes.start) * plan.local_n1 + c;  // in the peer's part
    return (order / peer_columns.count) * plan.n1 + peer_columns.start + order % peer_columns.count;
}

}  // namespace

// For each of the shape's n positions along a dimension, the first double of
// its run of inner doubles is at run_starts[i]; transforms the inner / piece
// columns of both components through the column buffer, `pieces` at a time.
void transform_columns(const mixedradix_mpi_plan& plan, const column_shape& shape,
                       const mixedradix_plan* column_plan, const int64_t* run_starts, double* re, double* im) {
    const int64_t n = shape.n;
    const int64_t piece = shape.piece;
    const int64_t pieces = shape.pieces;
    const int64_t column = n * piece;
    const auto piece_bytes = static_cast<std::size_t>(piece) * sizeof(double);
    double* columns_re = plan.column;
    double* columns_im = plan.column + pieces * column;
    for (int64_t r = 0; r < shape.inner; r += piece * pieces) {
        for (int64_t i = 0; i < n; ++i) {
            const double* from_re = re + run_starts[i] + r;
            const double* from_im = im + run_starts[i] + r;
            for (int64_t b = 0; b < pieces; ++b) {
                std::memcpy(columns_re + b * column + i * piece, from_re + b * piece, piece_bytes);
                std::memcpy(columns_im + b * column + i * piece, from_im + b * piece, piece_bytes);
            }
        }
        for (int64_t b = 0; b < pieces; ++b)
            mixedradix_execute(column_plan, columns_re + b * column, columns_im + b * column);
        for (int64_t i = 0; i < n; ++i) {
            double* to_re = re + run_starts[i] + r;
            double* to_im = im + run_starts[i] + r;
            for (int64_t b = 0; b < pieces; ++b) {
                std::memcpy(to_re + b * piece, columns_re + b * column + i * piece, piece_bytes);
                std::memcpy(to_im + b * piece, columns_im + b * column + i * piece, piece_bytes);
            }
        }
    }
}

void transform_first_dimension(const mixedradix_mpi_plan& plan, double* re, double* im) {
    int64_t* run_starts = plan.run_starts;
    for (int64_t c = 0; c < plan.local_n1; ++c) {
        for (int64_t i0 = 0; i0 < plan.n0; ++i0) {
            run_starts[i0] = (plan.in_place ? exchanged_run(plan, i0, c) : i0 * plan.local_n1 + c) * plan.inner;
        }
        transform_columns(plan, plan.first_columns, plan.first_dimension_plan, run_starts, re, im);
    }
}

}  // namespace mixedradix_mpi

// The in-place reorderings that let every local transform run on narrow
// columns: a piece is `piece` consecutive doubles of the innermost
// dimensions (piece divides inner = n2 * n3 * ...), and pieces never split,
// so each reordering moves whole pieces along the cycles of its
// permutation, with one piece of room and one mark per piece.
//
// A plane (n1 x inner) becomes inner / piece columns of n1 x piece each.
//
// After the in-place exchange, the places of the part sent to peer q hold
// q's part for this process in q's own order (planes of q, then this
// process's columns of the second dimension, then the inner doubles). The
// exchanged block then becomes local_n1 * inner / piece columns of
// n0 x piece each: column (c, r) holds plane i0's piece r of column c at
// position i0, column (c, r) at position c * inner / piece + r.
#include <cstring>

#include "mpi/block_split.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

constexpr int64_t mark_bits = 64;

// The piece of the block, after the exchange, that holds (plane, column c
// of this process, inner piece r).
int64_t exchanged_piece(const mixedradix_mpi_plan& plan, int64_t plane, int64_t c, int64_t r) {
    const int64_t peer = owner_of(plane, plan.n0, plan.processes);
    const block peer_planes = block_of(plan.n0, plan.processes, peer);
    const block peer_columns = block_of(plan.n1, plan.processes, peer);
    const int64_t order = (plane - peer_planes.start) * plan.local_n1 + c;  // in the peer's part
    const int64_t run = (order / peer_columns.count) * plan.n1 + peer_columns.start + order % peer_columns.count;
    return run * (plan.inner / plan.piece) + r;
}

// The piece of the columns layout where the exchanged piece `exchanged` belongs.
int64_t column_piece(const mixedradix_mpi_plan& plan, int64_t exchanged) {
    const int64_t pieces_per_run = plan.inner / plan.piece;
    const int64_t run = exchanged / pieces_per_run;
    const int64_t r = exchanged % pieces_per_run;
    const int64_t local_plane = run / plan.n1;
    const int64_t slab_column = run % plan.n1;
    const int64_t peer = owner_of(slab_column, plan.n1, plan.processes);
    const block peer_planes = block_of(plan.n0, plan.processes, peer);
    const block peer_columns = block_of(plan.n1, plan.processes, peer);
    const int64_t order = local_plane * peer_columns.count + slab_column - peer_columns.start;
    const int64_t c = order % plan.local_n1;
    const int64_t plane = peer_planes.start + order / plan.local_n1;
    return (c * pieces_per_run + r) * plan.n0 + plane;
}

// Moves the pieces of x so that piece k receives what piece source(k)
// held, for k below count, cycle by cycle.
template <class Source>
void pull_pieces(const mixedradix_mpi_plan& plan, double* x, int64_t count, Source source) {
    const auto piece_bytes = static_cast<std::size_t>(plan.piece) * sizeof(double);
    uint64_t* marks = plan.marks;
    std::memset(marks, 0, static_cast<std::size_t>((count + mark_bits - 1) / mark_bits) * sizeof(uint64_t));
    for (int64_t first = 0; first < count; ++first) {
        if ((marks[first / mark_bits] >> (first % mark_bits)) & 1u) continue;
        int64_t here = first;
        int64_t from = source(here);
        if (from != first) std::memcpy(plan.spare_piece, x + first * plan.piece, piece_bytes);
        while (from != first) {
            std::memcpy(x + here * plan.piece, x + from * plan.piece, piece_bytes);
            marks[here / mark_bits] |= uint64_t{1} << (here % mark_bits);
            here = from;
            from = source(here);
        }
        if (here != first) std::memcpy(x + here * plan.piece, plan.spare_piece, piece_bytes);
        marks[here / mark_bits] |= uint64_t{1} << (here % mark_bits);
    }
}

}  // namespace

void plane_to_columns(const mixedradix_mpi_plan& plan, double* x) {
    const int64_t per_row = plan.inner / plan.piece;
    pull_pieces(plan, x, plan.n1 * per_row, [&plan, per_row](int64_t target) {
        return (target % plan.n1) * per_row + target / plan.n1;
    });
}

void columns_to_plane(const mixedradix_mpi_plan& plan, double* x) {
    const int64_t per_row = plan.inner / plan.piece;
    pull_pieces(plan, x, plan.n1 * per_row, [&plan, per_row](int64_t target) {
        return (target % per_row) * plan.n1 + target / per_row;
    });
}

void block_to_columns(const mixedradix_mpi_plan& plan, double* x) {
    const int64_t per_run = plan.inner / plan.piece;
    pull_pieces(plan, x, plan.block_count / plan.piece, [&plan, per_run](int64_t target) {
        const int64_t plane = target % plan.n0;
        const int64_t column = target / plan.n0;
        return exchanged_piece(plan, plane, column / per_run, column % per_run);
    });
}

void columns_to_block(const mixedradix_mpi_plan& plan, double* x) {
    pull_pieces(plan, x, plan.block_count / plan.piece,
                [&plan](int64_t exchanged) { return column_piece(plan, exchanged); });
}

}  // namespace mixedradix_mpi

// The record behind the opaque mixedradix_mpi_plan, and the pieces that
// build and run it.
#ifndef MIXEDRADIX_MPI_PLAN_INTERNAL_H
#define MIXEDRADIX_MPI_PLAN_INTERNAL_H

#include <cstdint>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"

// Columns of a dimension of length n whose faster dimensions hold inner
// elements: a piece is `piece` consecutive elements of the inner ones (piece
// divides inner), a column the n pieces at one inner position, gathered as an
// n x piece array; `pieces` neighbouring columns are gathered at once, each
// into its own n x piece array. n = 0: no columns.
struct column_shape {
    int64_t n = 0;
    int64_t inner = 1;
    int64_t piece = 1;
    int64_t pieces = 1;
};

struct mixedradix_mpi_plan {
    MPI_Comm comm = MPI_COMM_NULL;  // a duplicate of the caller's, returning errors
    int processes = 1;
    int self = 0;

    int64_t n0 = 0;           // first dimension
    int64_t n1 = 0;           // second dimension
    int64_t inner = 1;        // product of the dimensions after the second
    int64_t local_n0 = 0;     // planes of the first dimension held here
    int64_t start0 = 0;       // the first of them
    int64_t local_n1 = 0;     // indices of the second dimension held here after the exchange
    int64_t start1 = 0;       // the first of them
    int64_t slab_count = 0;   // L = local_n0 * n1 * inner
    int64_t block_count = 0;  // T = n0 * local_n1 * inner

    // In place (every process's share of n0 proportional to its share of
    // n1, so that what a process sends to a peer and receives from it have
    // the same size): pairwise exchanges within the caller's arrays through
    // a buffer of one peer's part of one component. Otherwise: an
    // all-to-all exchange into a buffer laid n0 x local_n1 x inner.
    bool in_place = true;

    // The first dimension, transformed on narrow columns gathered into the
    // column buffer, so that its passes stay in cache.
    column_shape first_columns;

    // Transforms of one plane of the local slab along dimensions rank-1 down
    // to 1, in the array's layout (empty for an empty slab). Per dimension,
    // a plane is a row of blocks of span elements (the dimension's length
    // times the faster ones): either transformed a few whole blocks per call
    // (chunk, tail), so that each call's data stay in the first-level cache,
    // or on gathered columns (columns set, then `column_plan` transforms one
    // column). Then along the first dimension on one column of n0 x piece.
    struct slab_dimension {
        mixedradix_plan* chunk = nullptr;  // `chunk_doubles / span` blocks
        mixedradix_plan* tail = nullptr;   // the blocks of a plane after the last whole chunk, if any
        int64_t chunk_doubles = 0;
        mixedradix_plan* column_plan = nullptr;
        column_shape columns;  // n = 0 when the dimension runs on whole blocks
        int64_t span = 0;      // the dimension's length times the faster ones
    };
    std::vector<slab_dimension> slab_dimensions;
    mixedradix_plan* first_dimension_plan = nullptr;

    // Room for the gathered columns of both components
    // (2 * n * piece * pieces doubles for the largest column shape) and the
    // starts of their n runs.
    double* column = nullptr;
    int64_t* run_starts = nullptr;
    std::size_t column_doubles = 0;
    std::size_t run_start_count = 0;

    // The exchange buffer, allocated by the first execute (so that a plan
    // costs little memory until it runs). In place: one peer's part of one
    // component. Otherwise: the exchanged block's real parts, and its
    // imaginary parts at buffer + block_count when they do not fit in the
    // caller's real array.
    mutable double* buffer = nullptr;
    std::size_t buffer_doubles = 0;
    bool imag_in_buffer = false;

    // In place: the partner of each round, -1 when this process rests.
    std::vector<int> partners;

    // Per peer: the part of the local slab that goes to it, and (all-to-all
    // only) the part of the exchanged block that comes from it, as datatypes
    // over one array of doubles (offsets included); counts are 1, or 0 for
    // an empty part. In place: the part as it lies, packed, in the buffer.
    std::vector<MPI_Datatype> slab_part_types;
    std::vector<MPI_Datatype> packed_part_types;
    std::vector<MPI_Datatype> block_part_types;
    // The run of one index of the second dimension (inner doubles).
    MPI_Datatype run_type = MPI_DATATYPE_NULL;
    std::vector<int64_t> inner_sizes;  // the sizes after the second
    std::vector<int> slab_part_counts;
    std::vector<int> block_part_counts;
    std::vector<int> zero_displacements;
};

namespace mixedradix_mpi {

// Builds the per-peer datatypes of the exchange; MPI_SUCCESS or an MPI error code.
int build_exchange_types(mixedradix_mpi_plan& plan);

// Frees every datatype built so far (safe on a partly built plan).
void free_exchange_types(mixedradix_mpi_plan& plan);

// In place: sends each peer its part of the slab component x and puts the
// peer's part for this process where it was; then the reverse. MPI_SUCCESS
// or an MPI error code.
int swap_to_blocks(const mixedradix_mpi_plan& plan, double* x);
int swap_to_slab(const mixedradix_mpi_plan& plan, double* x);

// Transforms the columns of `shape` whose n runs start at run_starts[0 .. n-1]
// in re and im (each run `shape.inner` doubles), through the plan's column
// buffer, one column per call of column_plan.
void transform_columns(const mixedradix_mpi_plan& plan, const column_shape& shape,
                       const mixedradix_plan* column_plan, const int64_t* run_starts, double* re, double* im);

// The exchanged block along the first dimension, column by column.
void transform_first_dimension(const mixedradix_mpi_plan& plan, double* re, double* im);

}  // namespace mixedradix_mpi

#endif

// The memory-lean exchange of slabs in the natural layout
// (MIXEDRADIX_MPI_LOW_MEMORY): the transform along dimension 0 between an
// exchange and the exchange back, with little more memory than the data.
//   - When every process's share of n0 is proportional to its share of n1
//     (each pair of processes then swaps parts of one size): in rounds, each
//     process swaps with one partner the parts of the slab meant for each
//     other, both components in one message, through a buffer of one part;
//     the part received is laid, in its own order, over the places of the
//     part sent, and dimension 0 is transformed where the pieces lie.
//   - Otherwise: one MPI_Alltoallw per component into a block laid
//     n0 x local_n1 x inner (inner = n2 * n3 * ...): its real parts in the
//     buffer, its imaginary parts in the caller's real array, free by then,
//     when the block is no larger than the slab, else in the buffer too.
#ifndef MIXEDRADIX_MPI_LOW_MEMORY_H
#define MIXEDRADIX_MPI_LOW_MEMORY_H

#include <vector>

#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

struct low_memory_exchange {
    bool in_place = false;
    bool imag_in_buffer = false;
    int64_t n0 = 0;
    int64_t n1 = 0;
    int64_t inner = 1;
    int64_t local_n0 = 0;
    int64_t local_n1 = 0;
    std::vector<int> partners;  // in place: the partner of each round, -1 when resting
    // Per peer, one component: the slab's part for it (offsets into the
    // array); in place the same part over both components (the caller's
    // addresses, rebuilt when they change) and the part packed in the buffer
    // (both components); otherwise the block's part from it.
    MPI_Datatype run = MPI_DATATYPE_NULL;       // one index of n1: inner doubles
    MPI_Datatype pair_run = MPI_DATATYPE_NULL;  // or inner interleaved pairs
    std::vector<MPI_Datatype> slab_parts;
    std::vector<MPI_Datatype> slab_pair_parts;   // the same over interleaved pairs
    std::vector<MPI_Datatype> block_pair_parts;
    // The buffer interleaved pairs need: the part's pairs in place (as many
    // doubles as both components), the whole block's pairs otherwise.
    int64_t pairs_buffer_doubles = 0;
    std::vector<MPI_Datatype> slab_both;
    std::vector<MPI_Datatype> packed_parts;
    std::vector<MPI_Datatype> block_parts;
    std::vector<int> slab_counts;
    std::vector<int> block_counts;
    std::vector<int> zero_displacements;
    const double* caller_re = nullptr;
    const double* caller_im = nullptr;
    // Dimension 0 where the in-place exchange leaves its pieces: columns of
    // n0 x piece over runs of inner doubles.
    column_shape columns;
    mixedradix_plan* column_plan = nullptr;
    std::vector<int64_t> run_starts;
};

// Builds the exchange for the plan's slabs; its buffer's doubles in
// *buffer_doubles and the offset of the buffer's imaginary parts in
// *imag_offset. MIXEDRADIX_OK or a status.
int build_low_memory(const mixedradix_mpi_plan& plan, low_memory_exchange& made, int16_t direction, unsigned flags,
                     int64_t* buffer_doubles, int64_t* imag_offset);

// The exchange, dimension 0 (by `first`, the plan's stage of dimension 0,
// when the block is laid out as it states) and the exchange back, on split
// arrays or on interleaved pairs at re; MPI_SUCCESS or an MPI error code.
int run_low_memory(const mixedradix_mpi_plan& plan, low_memory_exchange& made, const local_stage& first,
                   double* re, double* im, bool interleaved);

// Releases the local plan, and the datatypes while MPI runs.
void release_low_memory(low_memory_exchange& made, bool mpi_running);

std::size_t low_memory_bytes(const low_memory_exchange& made);

}  // namespace mixedradix_mpi

#endif

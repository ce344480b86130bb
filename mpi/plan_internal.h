// The record behind the opaque mixedradix_mpi_plan, and the pieces that
// build it.
#ifndef MIXEDRADIX_MPI_PLAN_INTERNAL_H
#define MIXEDRADIX_MPI_PLAN_INTERNAL_H

#include <cstdint>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"

struct mixedradix_mpi_plan {
    MPI_Comm comm = MPI_COMM_NULL;  // a duplicate of the caller's, returning errors
    int processes = 1;
    int self = 0;

    int64_t n0 = 0;           // first dimension
    int64_t n1 = 0;           // second dimension
    int64_t inner = 1;        // product of the dimensions after the second
    int64_t local_n0 = 0;     // planes of the first dimension held here
    int64_t local_n1 = 0;     // indices of the second dimension held here after the exchange
    int64_t slab_count = 0;   // L = local_n0 * n1 * inner
    int64_t block_count = 0;  // T = n0 * local_n1 * inner

    // Transforms along dimensions rank-1 down to 1 on the local slab (empty
    // when the slab is), then along the first dimension: on the exchanged
    // block (null when it is empty), or on the whole array with one process.
    std::vector<mixedradix_plan*> slab_plans;
    mixedradix_plan* first_dimension_plan = nullptr;

    // The exchange buffer; the imaginary parts of the exchanged block lie at
    // buffer + block_count when they do not fit in the caller's real array.
    double* buffer = nullptr;
    bool imag_in_buffer = false;

    // Per peer: the part of the local slab that goes to it, and the part of
    // the exchanged block that comes from it, as datatypes over one array of
    // doubles (offsets included); counts are 1, or 0 for an empty part.
    std::vector<MPI_Datatype> slab_part_types;
    std::vector<MPI_Datatype> block_part_types;
    std::vector<int> slab_part_counts;
    std::vector<int> block_part_counts;
    std::vector<int> zero_displacements;
};

namespace mixedradix_mpi {

// Builds the per-peer datatypes of the exchange; MPI_SUCCESS or an MPI error code.
int build_exchange_types(mixedradix_mpi_plan& plan);

// Frees every datatype built so far (safe on a partly built plan).
void free_exchange_types(mixedradix_mpi_plan& plan);

}  // namespace mixedradix_mpi

#endif

// The distributed transform: the local slab along every dimension but the
// first, the exchange that makes the first dimension local (in place, or
// all-to-all through a buffer), the transform along it, and the exchange
// back to the slab distribution.
#include <cstdlib>

#include "mpi/agreement.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

// Moves one component from the slab distribution (slab) to the exchanged
// blocks (block) over all processes.
int to_blocks(const mixedradix_mpi_plan& plan, const double* slab, double* block) {
    return MPI_Alltoallw(slab, plan.slab_part_counts.data(), plan.zero_displacements.data(),
                         plan.slab_part_types.data(), block, plan.block_part_counts.data(),
                         plan.zero_displacements.data(), plan.block_part_types.data(), plan.comm);
}

// Moves one component back from the exchanged blocks to the slab distribution.
int to_slabs(const mixedradix_mpi_plan& plan, const double* block, double* slab) {
    return MPI_Alltoallw(block, plan.block_part_counts.data(), plan.zero_displacements.data(),
                         plan.block_part_types.data(), slab, plan.slab_part_counts.data(),
                         plan.zero_displacements.data(), plan.slab_part_types.data(), plan.comm);
}

// The all-to-all path: the exchange, the first dimension, the exchange
// back. The real parts of the block go to the buffer; the imaginary parts
// to the caller's real array once its contents are sent (or to the
// buffer's second half when the block is larger than the slab); back in
// the reverse order.
int through_buffer(const mixedradix_mpi_plan& plan, double* re, double* im) {
    double* block_re = plan.buffer;
    double* block_im = plan.imag_in_buffer ? plan.buffer + plan.block_count : re;
    if (to_blocks(plan, re, block_re) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (to_blocks(plan, im, block_im) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (plan.block_count > 0) transform_first_dimension(plan, block_re, block_im);
    if (to_slabs(plan, block_im, im) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (to_slabs(plan, block_re, re) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    return MIXEDRADIX_OK;
}

// The in-place path: the pairwise exchange of each component, the first
// dimension where the exchange left its pieces, the exchange back.
int in_place(const mixedradix_mpi_plan& plan, double* re, double* im) {
    if (swap_to_blocks(plan, re) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (swap_to_blocks(plan, im) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (plan.block_count > 0) transform_first_dimension(plan, re, im);
    if (swap_to_slab(plan, im) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (swap_to_slab(plan, re) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    return MIXEDRADIX_OK;
}

// One plane of the slab along dimensions rank-1 .. 1 in place: each
// dimension either a few whole blocks per call or column by column.
void transform_plane(const mixedradix_mpi_plan& plan, double* re, double* im) {
    const int64_t plane = plan.n1 * plan.inner;
    for (const mixedradix_mpi_plan::slab_dimension& dimension : plan.slab_dimensions) {
        if (dimension.columns.n == 0) {
            int64_t at = 0;
            for (; at + dimension.chunk_doubles <= plane; at += dimension.chunk_doubles)
                mixedradix_execute(dimension.chunk, re + at, im + at);
            if (dimension.tail != nullptr) mixedradix_execute(dimension.tail, re + at, im + at);
            continue;
        }
        int64_t* run_starts = plan.run_starts;
        for (int64_t block = 0; block < plane; block += dimension.span) {
            for (int64_t i = 0; i < dimension.columns.n; ++i) run_starts[i] = block + i * dimension.columns.inner;
            transform_columns(plan, dimension.columns, dimension.column_plan, run_starts, re, im);
        }
    }
}

// The exchange buffer, allocated on first use; false when it cannot be.
bool has_buffer(const mixedradix_mpi_plan& plan) {
    if (plan.buffer_doubles == 0 || plan.buffer != nullptr) return true;
    plan.buffer = static_cast<double*>(std::malloc(plan.buffer_doubles * sizeof(double)));
    return plan.buffer != nullptr;
}

}  // namespace

}  // namespace mixedradix_mpi

extern "C" int mixedradix_mpi_execute(const mixedradix_mpi_plan* plan, double* re, double* im) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    // Every process learns whether any process lacks its arrays or its
    // exchange buffer before any data is touched.
    int status = MIXEDRADIX_OK;
    if (plan->slab_count > 0 && (re == nullptr || im == nullptr)) {
        status = MIXEDRADIX_ERROR_ARGUMENTS;
    } else if (!mixedradix_mpi::has_buffer(*plan)) {
        status = MIXEDRADIX_ERROR_MEMORY;
    }
    status = mixedradix_mpi::agree_on_status(plan->comm, status);
    if (status != MIXEDRADIX_OK) return status;

    const int64_t plane = plan->n1 * plan->inner;
    for (int64_t a = 0; a < plan->local_n0; ++a) mixedradix_mpi::transform_plane(*plan, re + a * plane, im + a * plane);
    return plan->in_place ? mixedradix_mpi::in_place(*plan, re, im) : mixedradix_mpi::through_buffer(*plan, re, im);
}

// The datatypes of the exchange: which doubles of the local slab go to each
// peer, and (all-to-all exchange) where in the exchanged block each peer's
// part lands.
#include <mpi.h>

#include <vector>

#include "mpi/block_split.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

constexpr MPI_Aint double_bytes = static_cast<MPI_Aint>(sizeof(double));
constexpr int64_t int_limit = 2147483647;  // the largest count an MPI call takes

// A committed type that is `shape` moved offset doubles into the array.
int placed_type(MPI_Datatype shape, int64_t offset, MPI_Datatype* placed) {
    int one = 1;
    MPI_Aint displacement = static_cast<MPI_Aint>(offset) * double_bytes;
    MPI_Datatype made = MPI_DATATYPE_NULL;
    int code = MPI_Type_create_struct(1, &one, &displacement, &shape, &made);
    MPI_Type_free(&shape);
    if (code == MPI_SUCCESS) code = MPI_Type_commit(&made);
    if (code != MPI_SUCCESS) {
        if (made != MPI_DATATYPE_NULL) MPI_Type_free(&made);
        return code;
    }
    *placed = made;
    return MPI_SUCCESS;
}

// count copies of `element` one after the other (element kept).
int repeated(int64_t count, MPI_Datatype element, MPI_Datatype* made) {
    return MPI_Type_contiguous(static_cast<int>(count), element, made);
}

// The run of one index of the second dimension: inner doubles, the product
// of the sizes after the second. One contiguous type when the count fits an
// int, else nested per dimension, since MPI counts are ints.
int run_type_of(const std::vector<int64_t>& inner_sizes, MPI_Datatype* run) {
    int64_t inner = 1;
    for (const int64_t size : inner_sizes) inner *= size;
    if (inner <= int_limit) return repeated(inner, MPI_DOUBLE, run);
    MPI_Datatype made = MPI_DOUBLE;
    for (auto size = inner_sizes.rbegin(); size != inner_sizes.rend(); ++size) {
        MPI_Datatype outer = MPI_DATATYPE_NULL;
        const int code = repeated(*size, made, &outer);
        if (made != MPI_DOUBLE) MPI_Type_free(&made);
        if (code != MPI_SUCCESS) return code;
        made = outer;
    }
    *run = made;
    return MPI_SUCCESS;
}

// The local slab's part for a peer holding `columns` of the second
// dimension: every local plane's run of those columns (each column one
// run), one plane's extent apart.
int slab_part(const mixedradix_mpi_plan& plan, const block& columns, MPI_Datatype* type) {
    MPI_Datatype rows;
    const MPI_Aint plane_bytes = static_cast<MPI_Aint>(plan.n1 * plan.inner) * double_bytes;
    const int code = MPI_Type_create_hvector(static_cast<int>(plan.local_n0), static_cast<int>(columns.count),
                                             plane_bytes, plan.run_type, &rows);
    if (code != MPI_SUCCESS) return code;
    return placed_type(rows, columns.start * plan.inner, type);
}

// count1 runs count0 times, contiguous, moved offset doubles into the array.
int contiguous_runs(const mixedradix_mpi_plan& plan, int64_t count0, int64_t count1, int64_t offset,
                    MPI_Datatype* type) {
    MPI_Datatype row = MPI_DATATYPE_NULL;
    int code = repeated(count1, plan.run_type, &row);
    if (code != MPI_SUCCESS) return code;
    MPI_Datatype rows = MPI_DATATYPE_NULL;
    code = repeated(count0, row, &rows);
    MPI_Type_free(&row);
    if (code != MPI_SUCCESS) return code;
    return placed_type(rows, offset, type);
}

// The exchanged block's part from a peer holding `planes` of the first
// dimension: one contiguous run, since the first dimension is outermost.
int block_part(const mixedradix_mpi_plan& plan, const block& planes, MPI_Datatype* type) {
    return contiguous_runs(plan, planes.count, plan.local_n1, planes.start * plan.local_n1 * plan.inner, type);
}

}  // namespace

int build_exchange_types(mixedradix_mpi_plan& plan) {
    const auto peers = static_cast<std::size_t>(plan.processes);
    plan.slab_part_types.assign(peers, MPI_DOUBLE);
    plan.packed_part_types.assign(peers, MPI_DOUBLE);
    plan.block_part_types.assign(peers, MPI_DOUBLE);
    const int run_code = run_type_of(plan.inner_sizes, &plan.run_type);
    if (run_code != MPI_SUCCESS) return run_code;
    plan.slab_part_counts.assign(peers, 0);
    plan.block_part_counts.assign(peers, 0);
    plan.zero_displacements.assign(peers, 0);
    for (std::size_t peer = 0; peer < peers; ++peer) {
        const block columns = block_of(plan.n1, plan.processes, static_cast<int64_t>(peer));
        if (plan.local_n0 > 0 && columns.count > 0) {
            int code = slab_part(plan, columns, &plan.slab_part_types[peer]);
            if (code == MPI_SUCCESS && plan.in_place)
                code = contiguous_runs(plan, plan.local_n0, columns.count, 0, &plan.packed_part_types[peer]);
            if (code != MPI_SUCCESS) return code;
            plan.slab_part_counts[peer] = 1;
        }
        const block planes = block_of(plan.n0, plan.processes, static_cast<int64_t>(peer));
        if (!plan.in_place && plan.local_n1 > 0 && planes.count > 0) {
            const int code = block_part(plan, planes, &plan.block_part_types[peer]);
            if (code != MPI_SUCCESS) return code;
            plan.block_part_counts[peer] = 1;
        }
    }
    return MPI_SUCCESS;
}

void free_exchange_types(mixedradix_mpi_plan& plan) {
    for (auto* types : {&plan.slab_part_types, &plan.packed_part_types, &plan.block_part_types}) {
        for (MPI_Datatype& type : *types) {
            if (type != MPI_DOUBLE && type != MPI_DATATYPE_NULL) MPI_Type_free(&type);
        }
        types->clear();
    }
    if (plan.run_type != MPI_DATATYPE_NULL) MPI_Type_free(&plan.run_type);
}

}  // namespace mixedradix_mpi

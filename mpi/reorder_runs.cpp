// The reordering between the exchange and the first dimension's transform.
// After the in-place exchange, the places of the part sent to peer q hold
// q's part for this process in q's own order (planes of q, then this
// process's columns, then the inner doubles). The columns layout puts
// column c, plane i0 at run c * n0 + i0, so that each column is an
// n0 x inner array. Runs of inner doubles never split, so the reordering
// moves whole runs, in place, along the cycles of the permutation, with
// one run of room and one mark per run.
#include <cstring>

#include "mpi/block_split.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

constexpr int64_t mark_bits = 64;

// The run, after the exchange, that the columns layout puts at run `target`.
int64_t exchanged_run_of(const mixedradix_mpi_plan& plan, int64_t target) {
    const int64_t column = target / plan.n0;
    const int64_t plane = target % plan.n0;
    const int64_t peer = owner_of(plane, plan.n0, plan.processes);
    const block peer_planes = block_of(plan.n0, plan.processes, peer);
    const block peer_columns = block_of(plan.n1, plan.processes, peer);
    const int64_t order = (plane - peer_planes.start) * plan.local_n1 + column;  // in the peer's part
    return (order / peer_columns.count) * plan.n1 + peer_columns.start + order % peer_columns.count;
}

// The run of the columns layout that run `exchanged` (after the exchange) belongs at.
int64_t column_run_of(const mixedradix_mpi_plan& plan, int64_t exchanged) {
    const int64_t local_plane = exchanged / plan.n1;
    const int64_t slab_column = exchanged % plan.n1;
    const int64_t peer = owner_of(slab_column, plan.n1, plan.processes);
    const block peer_planes = block_of(plan.n0, plan.processes, peer);
    const block peer_columns = block_of(plan.n1, plan.processes, peer);
    const int64_t order = local_plane * peer_columns.count + slab_column - peer_columns.start;
    return (order % plan.local_n1) * plan.n0 + peer_planes.start + order / plan.local_n1;
}

// Moves the runs of x so that run k receives the run source(k) held, cycle by cycle.
template <class Source>
void pull_runs(const mixedradix_mpi_plan& plan, double* x, Source source) {
    const int64_t runs = plan.block_count / plan.inner;
    const auto run_bytes = static_cast<std::size_t>(plan.inner) * sizeof(double);
    uint64_t* marks = plan.marks;
    std::memset(marks, 0, plan.mark_words * sizeof(uint64_t));
    for (int64_t first = 0; first < runs; ++first) {
        if ((marks[first / mark_bits] >> (first % mark_bits)) & 1u) continue;
        int64_t here = first;
        int64_t from = source(here);
        if (from != first) std::memcpy(plan.run, x + first * plan.inner, run_bytes);
        while (from != first) {
            std::memcpy(x + here * plan.inner, x + from * plan.inner, run_bytes);
            marks[here / mark_bits] |= uint64_t{1} << (here % mark_bits);
            here = from;
            from = source(here);
        }
        if (here != first) std::memcpy(x + here * plan.inner, plan.run, run_bytes);
        marks[here / mark_bits] |= uint64_t{1} << (here % mark_bits);
    }
}

}  // namespace

void reorder_to_columns(const mixedradix_mpi_plan& plan, double* x) {
    pull_runs(plan, x, [&plan](int64_t target) { return exchanged_run_of(plan, target); });
}

void reorder_to_slab(const mixedradix_mpi_plan& plan, double* x) {
    pull_runs(plan, x, [&plan](int64_t exchanged) { return column_run_of(plan, exchanged); });
}

}  // namespace mixedradix_mpi

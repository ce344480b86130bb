// The in-place exchange: in each round a process and its partner swap the
// parts of the slab meant for each other, one component at a time, through
// a buffer of one part. A received part is laid, in its own order, over the
// places of the part that was sent, so the component never needs more room
// than the caller's array.
#include <cstring>

#include "mpi/block_split.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

constexpr int exchange_tag = 1;

// The doubles of the part of the slab meant for peer.
int64_t part_doubles(const mixedradix_mpi_plan& plan, int peer) {
    return plan.local_n0 * block_of(plan.n1, plan.processes, peer).count * plan.inner;
}

// Copies between the buffer (one part, contiguous) and the places of peer's
// part in x (every local plane's run of peer's columns).
void unpack(const mixedradix_mpi_plan& plan, int peer, const double* from, double* x) {
    const block columns = block_of(plan.n1, plan.processes, peer);
    const int64_t width = columns.count * plan.inner;
    const int64_t plane = plan.n1 * plan.inner;
    for (int64_t a = 0; a < plan.local_n0; ++a) {
        std::memcpy(x + a * plane + columns.start * plan.inner, from + a * width,
                    static_cast<std::size_t>(width) * sizeof(double));
    }
}

void pack(const mixedradix_mpi_plan& plan, int peer, const double* x, double* to) {
    const block columns = block_of(plan.n1, plan.processes, peer);
    const int64_t width = columns.count * plan.inner;
    const int64_t plane = plan.n1 * plan.inner;
    for (int64_t a = 0; a < plan.local_n0; ++a) {
        std::memcpy(to + a * width, x + a * plane + columns.start * plan.inner,
                    static_cast<std::size_t>(width) * sizeof(double));
    }
}

}  // namespace

int swap_to_blocks(const mixedradix_mpi_plan& plan, double* x) {
    for (const int peer : plan.partners) {
        if (peer < 0) continue;
        const int64_t doubles = part_doubles(plan, peer);  // the same both ways
        if (doubles == 0) continue;
        const auto at = static_cast<std::size_t>(peer);
        const int code = MPI_Sendrecv(x, 1, plan.slab_part_types[at], peer, exchange_tag, plan.buffer, 1,
                                      plan.packed_part_types[at], peer, exchange_tag, plan.comm, MPI_STATUS_IGNORE);
        if (code != MPI_SUCCESS) return code;
        unpack(plan, peer, plan.buffer, x);
    }
    return MPI_SUCCESS;
}

int swap_to_slab(const mixedradix_mpi_plan& plan, double* x) {
    for (const int peer : plan.partners) {
        if (peer < 0) continue;
        const int64_t doubles = part_doubles(plan, peer);
        if (doubles == 0) continue;
        pack(plan, peer, x, plan.buffer);
        const auto at = static_cast<std::size_t>(peer);
        const int code = MPI_Sendrecv(plan.buffer, 1, plan.packed_part_types[at], peer, exchange_tag, x, 1,
                                      plan.slab_part_types[at], peer, exchange_tag, plan.comm, MPI_STATUS_IGNORE);
        if (code != MPI_SUCCESS) return code;
    }
    return MPI_SUCCESS;
}

}  // namespace mixedradix_mpi

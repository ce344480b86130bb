// How the processes of a collective call settle on one status: every
// refusal one process finds is returned by all, and the arguments that must
// be the same everywhere are compared bit by bit.
#ifndef MIXEDRADIX_MPI_AGREEMENT_H
#define MIXEDRADIX_MPI_AGREEMENT_H

#include <cstdint>

#include "mixedradix/mixedradix_mpi.h"

namespace mixedradix_mpi {

// The most dimensions: far beyond any use, and it bounds the one message in
// which the processes compare their arguments.
constexpr int largest_rank = 30;

// The arguments of plan creation that every process must pass alike.
struct shared_arguments {
    int rank;
    const int32_t* sizes;  // read only where the local status is MIXEDRADIX_OK
    int16_t direction;
    unsigned flags;
    int grid[2];  // {0, 0} when the plan chooses
    int kind = 0;  // the transform: complex, real to complex or complex to real (plan_kind)
};

// The status of plan creation's arguments on every process of comm: the
// largest refusal any process found in its own arguments (local_status),
// else MIXEDRADIX_MPI_ERROR_DISAGREEMENT when rank, sizes[0 .. rank-1],
// direction, flags, grid or kind differ in any bit between processes, else
// MIXEDRADIX_OK. sizes is read only where local_status is MIXEDRADIX_OK
// (then 2 <= rank <= largest_rank and sizes is not null).
int agree_on_arguments(MPI_Comm comm, int local_status, const shared_arguments& arguments);

// The largest status over all processes of comm.
int agree_on_status(MPI_Comm comm, int status);

}  // namespace mixedradix_mpi

#endif

// The rounds of a pairwise exchange among P processes: in every round each
// process meets at most one partner, and over all rounds every pair meets
// once (P - 1 rounds for even P, P rounds for odd P, one process resting in
// each).
#ifndef MIXEDRADIX_MPI_PAIR_SCHEDULE_H
#define MIXEDRADIX_MPI_PAIR_SCHEDULE_H

#include <vector>

namespace mixedradix_mpi {

// The partner of process self in each round, -1 when it rests.
std::vector<int> pair_schedule(int processes, int self);

}  // namespace mixedradix_mpi

#endif

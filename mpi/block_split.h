// How an extent of n indices is shared among P processes: the first (n mod P)
// processes take floor(n / P) + 1 indices, the others floor(n / P), in order.
#ifndef MIXEDRADIX_MPI_BLOCK_SPLIT_H
#define MIXEDRADIX_MPI_BLOCK_SPLIT_H

#include <algorithm>
#include <cstdint>

namespace mixedradix_mpi {

struct block {
    int64_t count;
    int64_t start;
};

// The block of n indices that process p of P holds.
inline block block_of(int64_t n, int64_t processes, int64_t p) {
    const int64_t base = n / processes;
    const int64_t extra = n % processes;
    return block{base + (p < extra ? 1 : 0), p * base + std::min(p, extra)};
}

// The process whose block holds index i of n.
inline int64_t owner_of(int64_t i, int64_t n, int64_t processes) {
    const int64_t base = n / processes;
    const int64_t extra = n % processes;
    const int64_t in_larger = extra * (base + 1);
    return i < in_larger ? i / (base + 1) : extra + (i - in_larger) / base;
}

}  // namespace mixedradix_mpi

#endif

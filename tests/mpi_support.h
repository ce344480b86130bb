// Helpers of the distributed transform's tests: the process count and rank,
// verdicts reduced over all processes (so that every process takes the same
// path through the collective calls), the boxes a plan reports, and the
// parts of a whole array that a box holds.
#ifndef TESTS_MPI_SUPPORT_H
#define TESTS_MPI_SUPPORT_H

#include <mpi.h>

#include <array>
#include <cstdint>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"
#include "oracles.h"

namespace mpi_support {

using Shape = std::vector<int32_t>;
using Grid = std::array<int, 2>;

int processes();
int self();

long double sum_over_processes(long double value);
int64_t largest_over_processes(int64_t value);
int64_t smallest_over_processes(int64_t value);
// True on every process when `holds` is true on every process.
bool everywhere(bool holds);

int64_t elements(const Shape& shape);

// The grids of `processes` processes for a shape's rank: the plan's choice
// ({0, 0}), slabs, and every pencil grid p0 x p1 with p1 > 1 (three or more
// dimensions).
std::vector<Grid> grids_for(int rank, int processes);

// A plan with its status (the same on every process when all went right).
struct Plan {
    mixedradix_mpi_plan* plan = nullptr;
    int status = -1;
    Plan() = default;
    Plan(const Shape& shape, int16_t direction, unsigned flags, Grid grid, MPI_Comm comm = MPI_COMM_WORLD);
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan() { mixedradix_mpi_plan_destroy(plan); }
};

// A box of the array: starts and counts per dimension.
struct Box {
    std::vector<int64_t> starts;
    std::vector<int64_t> counts;
    int64_t elements() const;
};

Box box_of(const mixedradix_mpi_plan* plan, int which, int rank);

// The values of `whole` (row-major, of shape) that `box` holds, row-major;
// and the positions in the whole array of the box's elements.
oracle::Series part_of(const oracle::Series& whole, const Shape& shape, const Box& box);
std::vector<int64_t> positions_of(const Shape& shape, const Box& box);

// The part as arrays of `room` doubles each (the plan's local size), the
// box's values at their start; pointers that are null when room is 0.
struct Local {
    std::vector<double> re;
    std::vector<double> im;
    Local(const oracle::Series& part, int64_t room);
    double* re_data() { return re.empty() ? nullptr : re.data(); }
    double* im_data() { return im.empty() ? nullptr : im.data(); }
};

// The transform of the whole array in one process with the same flags, and
// FFTW's in long double: computed by process 0 and sent to the others, which
// would only repeat it.
oracle::Series one_process(const oracle::Series& whole, const Shape& shape, int16_t direction, unsigned flags);
std::vector<oracle::Complex> fftw_dft(const oracle::Series& whole, const Shape& shape, int16_t direction);

// A forward and inverse run's error over every process: the largest
// |got - n * original| over the rms of n * original (n the whole array's
// elements); got holds at least the original's elements.
double round_trip_error(const oracle::Series& original, const std::vector<double>& got_re,
                        const std::vector<double>& got_im, int64_t n);

}  // namespace mpi_support

#endif

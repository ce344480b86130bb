// The distributed transform on every grid of the process count (the plan's
// choice, slabs, every pencil grid) and in every layout (natural, transposed
// output, transposed input; the low-memory exchange on slabs), both
// directions: each process's output box
// against FFTW in long double on the whole array, and bit for bit against
// the same transform in one process; round trips through the transposed
// layouts; threads inside each process giving the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fftw_oracle.h"
#include "mpi_support.h"

namespace {

using namespace mpi_support;
using oracle::Series;

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> table = {
        {12, 10},          // two dimensions: slabs only
        {7, 9},            // uneven
        {5, 4},            // low memory: the exchanged block larger than the slab (2 processes)
        {10, 10, 3},       // n0 = n1: low memory exchanges in place on every process count
        {3, 3, 4},         // in place with processes that hold nothing (4 and 6 processes)
        {6, 5, 4},         // 3-D
        {5, 7, 3},         // 3-D, uneven everywhere
        {2, 12, 8},        // fewer planes than processes: the chosen grid takes pencils from 3 on
        {3, 2, 16},        // n1 below most grids' columns: processes without a middle or output box
        {9, 8, 10},        // mixed factors
        {4, 6, 11},        // inner doubles without a divisor up to 8: columns of 1
        {3, 4, 5, 2},      // 4-D: a run of 2 doubles in every exchanged part
        {2, 3, 96, 350},   // the third dimension on gathered columns (blocks of 33600, 96 not 2^k)
        {3, 5, 7000},      // dimensions 0 and 1 on gathered columns (blocks beyond 32768, lengths not 2^k)
        {4, 3, 300, 5, 2}  // 5-D: rows transformed a few blocks per call, with a shorter last call
    };
    return table;
}

struct Layout {
    unsigned flags;
    const char* name;
};

const Layout layouts[] = {
    {0, "natural"},
    {MIXEDRADIX_MPI_TRANSPOSED_OUT, "transposed output"},
    {MIXEDRADIX_MPI_TRANSPOSED_IN, "transposed input"},
    {MIXEDRADIX_MPI_LOW_MEMORY, "natural, low memory"},
};

// The low-memory exchange serves slabs alone.
bool serves(const Layout& layout, Grid grid) { return layout.flags != MIXEDRADIX_MPI_LOW_MEMORY || grid[1] <= 1; }

std::string describe(const Shape& shape, Grid grid, const char* layout, int16_t direction) {
    return ::testing::PrintToString(shape) + " grid " + std::to_string(grid[0]) + "x" + std::to_string(grid[1]) +
           " " + layout + " direction " + std::to_string(direction);
}

// The output box's values after executing `made` on the input box of whole.
Series transformed_part(const Plan& made, const Series& whole, const Shape& shape, int& status) {
    const int rank = static_cast<int>(shape.size());
    Local local(part_of(whole, shape, box_of(made.plan, MIXEDRADIX_MPI_INPUT, rank)),
                mixedradix_mpi_local_size(made.plan));
    status = mixedradix_mpi_execute(made.plan, local.re_data(), local.im_data());
    const int64_t count = box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank).elements();
    return Series{std::vector<double>(local.re.begin(), local.re.begin() + count),
                  std::vector<double>(local.im.begin(), local.im.begin() + count)};
}

TEST(MpiDecomposition, EveryGridAndLayoutAgreesWithFftwAndGivesOneProcessBits) {
    for (const Shape& shape : shapes()) {
        const int rank = static_cast<int>(shape.size());
        const int64_t n = elements(shape);
        const Series whole = oracle::random_series(static_cast<std::size_t>(n), static_cast<uint32_t>(n + rank));
        for (int16_t direction : {-1, 1}) {
            const std::vector<oracle::Complex> want = fftw_oracle::dft(whole, shape, direction);
            for (const Layout& layout : layouts) {
                // One process: the natural and the transposed output are one
                // layout, the transposed input transforms in its own order.
                const unsigned reference_flags = layout.flags & MIXEDRADIX_MPI_TRANSPOSED_IN;
                const Series same = one_process(whole, shape, direction, reference_flags);
                for (const Grid& grid : grids_for(rank, processes())) {
                    if (!serves(layout, grid)) continue;
                    const Plan made(shape, direction, layout.flags, grid);
                    ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK)) << describe(shape, grid, layout.name, direction);
                    int status = -1;
                    const Series local = transformed_part(made, whole, shape, status);
                    ASSERT_TRUE(everywhere(status == MIXEDRADIX_OK)) << describe(shape, grid, layout.name, direction);
                    const std::vector<int64_t> positions =
                        positions_of(shape, box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank));
                    long double error = 0;
                    long double norm = 0;
                    int64_t differing = 0;
                    for (std::size_t k = 0; k < positions.size(); ++k) {
                        const auto at = static_cast<std::size_t>(positions[k]);
                        error += std::norm(oracle::Complex(local.re[k], local.im[k]) - want[at]);
                        norm += std::norm(want[at]);
                        differing += (local.re[k] != same.re[at]) + (local.im[k] != same.im[at]);
                    }
                    const auto rms =
                        static_cast<double>(std::sqrt(sum_over_processes(error) / sum_over_processes(norm)));
                    EXPECT_LT(rms, oracle::rms_error_bound(n)) << describe(shape, grid, layout.name, direction);
                    EXPECT_EQ(largest_over_processes(differing), 0) << describe(shape, grid, layout.name, direction);
                }
            }
        }
    }
}

// Forward into the transposed output, then the inverse from the transposed
// input: n times the input, in the natural input box.
TEST(MpiDecomposition, TransposedRoundTripsReturnTheCountTimesTheInput) {
    for (const Shape& shape : shapes()) {
        const int rank = static_cast<int>(shape.size());
        const int64_t n = elements(shape);
        const Series whole = oracle::random_series(static_cast<std::size_t>(n), 7);
        for (const Grid& grid : grids_for(rank, processes())) {
            const Plan forward(shape, -1, MIXEDRADIX_MPI_TRANSPOSED_OUT, grid);
            const Plan inverse(shape, 1, MIXEDRADIX_MPI_TRANSPOSED_IN, grid);
            ASSERT_TRUE(everywhere(forward.status == MIXEDRADIX_OK && inverse.status == MIXEDRADIX_OK));
            const Box in = box_of(forward.plan, MIXEDRADIX_MPI_INPUT, rank);
            const Series original = part_of(whole, shape, in);
            const int64_t room =
                std::max(mixedradix_mpi_local_size(forward.plan), mixedradix_mpi_local_size(inverse.plan));
            Local local(original, room);
            int status = mixedradix_mpi_execute(forward.plan, local.re_data(), local.im_data());
            status = std::max(status, mixedradix_mpi_execute(inverse.plan, local.re_data(), local.im_data()));
            ASSERT_TRUE(everywhere(status == MIXEDRADIX_OK));
            long double worst = 0;
            long double norm = 0;
            for (std::size_t k = 0; k < original.re.size(); ++k) {
                const oracle::Complex x(original.re[k], original.im[k]);
                worst = std::max(worst, std::abs(oracle::Complex(local.re[k], local.im[k]) -
                                                 static_cast<long double>(n) * x));
                norm += std::norm(static_cast<long double>(n) * x);
            }
            long double largest = 0;
            MPI_Allreduce(&worst, &largest, 1, MPI_LONG_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
            const long double rms = std::sqrt(sum_over_processes(norm) / static_cast<long double>(n));
            EXPECT_LT(static_cast<double>(largest / rms), oracle::round_trip_bound(n))
                << describe(shape, grid, "transposed round trip", -1);
        }
    }
}

// Threads inside each process share the planes, rows and columns: the same
// bits as one thread, for stages of many units (shared whole) and of one
// unit (its blocks and columns shared), and again after a change of count.
TEST(MpiDecomposition, ThreadsInsideAProcessGiveTheSameBits) {
    const Shape table[] = {{16, 12, 40}, {2, 3, 96, 350}, {6, 5, 4}};
    for (const Shape& shape : table) {
        const int rank = static_cast<int>(shape.size());
        const Series whole = oracle::random_series(static_cast<std::size_t>(elements(shape)), 11);
        for (const Grid& grid : grids_for(rank, processes())) {
            for (const Layout& layout : layouts) {
                if (!serves(layout, grid)) continue;
                const Plan single(shape, -1, layout.flags, grid);
                Plan threaded(shape, -1, layout.flags, grid);
                ASSERT_TRUE(everywhere(single.status == MIXEDRADIX_OK && threaded.status == MIXEDRADIX_OK));
                int status = -1;
                const Series want = transformed_part(single, whole, shape, status);
                for (int threads : {3, 2, 1}) {
                    ASSERT_EQ(mixedradix_mpi_plan_set_threads(threaded.plan, threads), MIXEDRADIX_OK);
                    const Series got = transformed_part(threaded, whole, shape, status);
                    EXPECT_TRUE(everywhere(status == MIXEDRADIX_OK && got.re == want.re && got.im == want.im))
                        << describe(shape, grid, layout.name, -1) << " threads " << threads;
                }
            }
        }
    }
}

}  // namespace

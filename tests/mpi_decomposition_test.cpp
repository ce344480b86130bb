// The distributed transform on every grid of the process count (the plan's
// choice, slabs, every pencil grid) and in every layout (natural, also with
// the first exchange overlapped, transposed output, transposed input; the
// low-memory exchange on slabs), both
// directions: each process's output box
// against FFTW in long double on the whole array, and bit for bit against
// the same transform in one process; interleaved pairs giving the bits of
// split arrays; round trips through the transposed layouts; threads inside
// each process giving the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fftw_oracle.h"
#include "mpi_support.h"

namespace {

using namespace mpi_support;
using oracle::Series;

struct Case {
    Shape shape;
    bool every_grid;  // false: the plan's choice and one pencil grid (the large shapes)
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {{12, 10}, true},           // two dimensions: slabs only
        {{7, 9}, true},             // uneven
        {{5, 4}, true},             // low memory: the exchanged block larger than the slab (2 processes)
        {{10, 10, 3}, true},        // n0 = n1: low memory exchanges in place on every process count
        {{3, 3, 4}, true},          // in place with processes that hold nothing (4 and 6 processes)
        {{6, 5, 4}, true},          // 3-D
        {{5, 7, 3}, true},          // 3-D, uneven everywhere
        {{2, 12, 8}, true},         // fewer planes than processes: the chosen grid takes pencils from 3 on
        {{3, 2, 16}, true},         // n1 below most grids' columns: processes without a middle or output box
        {{9, 8, 10}, true},         // mixed factors
        {{4, 6, 11}, true},         // inner doubles without a divisor up to 8: columns of 1
        {{3, 4, 5, 2}, true},       // 4-D: a run of 2 doubles in every exchanged part
        {{4, 3, 300, 5, 2}, true},  // 5-D: rows transformed a few blocks per call, with a shorter last call
        {{2, 2, 3, 11000}, false},  // the third dimension on gathered columns (blocks of 33000, 3 not 2^k)
        {{3, 5, 7000}, false},      // dimensions 0 and 1 on gathered columns (blocks beyond 32768)
    };
    return table;
}

// The grids a case runs on.
std::vector<Grid> grids_of(const Case& c) {
    std::vector<Grid> grids = grids_for(static_cast<int>(c.shape.size()), processes());
    if (!c.every_grid && grids.size() > 2) grids.erase(grids.begin() + 1, grids.end() - 1);
    return grids;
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
    {MIXEDRADIX_MPI_OVERLAP, "natural, overlapped first exchange"},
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
    for (const Case& c : cases()) {
        const Shape& shape = c.shape;
        const int rank = static_cast<int>(shape.size());
        const int64_t n = elements(shape);
        const Series whole = oracle::random_series(static_cast<std::size_t>(n), static_cast<uint32_t>(n + rank));
        for (int16_t direction : {-1, 1}) {
            const std::vector<oracle::Complex> want = fftw_dft(whole, shape, direction);
            for (const Layout& layout : layouts) {
                // One process: the natural and the transposed output are one
                // layout, the transposed input transforms in its own order.
                const unsigned reference_flags = layout.flags & MIXEDRADIX_MPI_TRANSPOSED_IN;
                const Series same = one_process(whole, shape, direction, reference_flags);
                for (const Grid& grid : grids_of(c)) {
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

// The output box's values after executing `made` on interleaved pairs of
// the input box of whole.
Series transformed_pairs(const Plan& made, const Series& whole, const Shape& shape, int& status) {
    const int rank = static_cast<int>(shape.size());
    const Series part = part_of(whole, shape, box_of(made.plan, MIXEDRADIX_MPI_INPUT, rank));
    std::vector<double> pairs(static_cast<std::size_t>(2 * mixedradix_mpi_local_size(made.plan)), 0.0);
    for (std::size_t k = 0; k < part.re.size(); ++k) {
        pairs[2 * k] = part.re[k];
        pairs[2 * k + 1] = part.im[k];
    }
    status = mixedradix_mpi_execute_interleaved(made.plan, pairs.empty() ? nullptr : pairs.data());
    const auto count = static_cast<std::size_t>(box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank).elements());
    Series out{std::vector<double>(count), std::vector<double>(count)};
    for (std::size_t k = 0; k < count; ++k) {
        out.re[k] = pairs[2 * k];
        out.im[k] = pairs[2 * k + 1];
    }
    return out;
}

// Interleaved pairs give the bits of split arrays on every grid and in every
// layout (the low-memory exchange in place and through its block), also when
// one plan serves both in turn.
TEST(MpiDecomposition, InterleavedPairsGiveTheBitsOfSplitArrays) {
    for (const Case& c : cases()) {
        const Shape& shape = c.shape;
        const Series whole = oracle::random_series(static_cast<std::size_t>(elements(shape)), 13);
        for (const Layout& layout : layouts) {
            for (const Grid& grid : grids_of(c)) {
                if (!serves(layout, grid)) continue;
                const Plan made(shape, 1, layout.flags, grid);
                ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK));
                int split_status = -1;
                int pairs_status = -1;
                const Series pairs = transformed_pairs(made, whole, shape, pairs_status);
                const Series split = transformed_part(made, whole, shape, split_status);
                const Series again = transformed_pairs(made, whole, shape, pairs_status);
                EXPECT_TRUE(everywhere(split_status == MIXEDRADIX_OK && pairs_status == MIXEDRADIX_OK &&
                                       pairs.re == split.re && pairs.im == split.im && again.re == split.re &&
                                       again.im == split.im))
                    << describe(shape, grid, layout.name, 1);
            }
        }
    }
    EXPECT_EQ(mixedradix_mpi_execute_interleaved(nullptr, nullptr), MIXEDRADIX_ERROR_ARGUMENTS);
}

// Forward into the transposed output, then the inverse from the transposed
// input: n times the input, in the natural input box.
TEST(MpiDecomposition, TransposedRoundTripsReturnTheCountTimesTheInput) {
    for (const Case& c : cases()) {
        const Shape& shape = c.shape;
        const int rank = static_cast<int>(shape.size());
        const int64_t n = elements(shape);
        const Series whole = oracle::random_series(static_cast<std::size_t>(n), 7);
        for (const Grid& grid : grids_of(c)) {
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
            EXPECT_LT(round_trip_error(original, local.re, local.im, n), oracle::round_trip_bound(n))
                << describe(shape, grid, "transposed round trip", -1);
        }
    }
}

// Threads inside each process share the planes, rows and columns: the same
// bits as one thread, for stages of many units (shared whole), of fewer
// units than threads (each step's columns shared) and of one block (the
// engine's threads), and again after a change of count.
TEST(MpiDecomposition, ThreadsInsideAProcessGiveTheSameBits) {
    const Shape table[] = {{16, 12, 40}, {3, 5, 7000}, {6, 5, 4}};
    for (const Shape& shape : table) {
        const Series whole = oracle::random_series(static_cast<std::size_t>(elements(shape)), 11);
        // Slabs and the pencils of one row.
        std::vector<Grid> grids = {{processes(), 1}};
        if (processes() > 1) grids.push_back({1, processes()});
        for (const Grid& grid : grids) {
            for (const Layout& layout : layouts) {
                if (!serves(layout, grid) || layout.flags == MIXEDRADIX_MPI_TRANSPOSED_OUT) continue;
                const Plan single(shape, -1, layout.flags, grid);
                Plan threaded(shape, -1, layout.flags, grid);
                ASSERT_TRUE(everywhere(single.status == MIXEDRADIX_OK && threaded.status == MIXEDRADIX_OK));
                int status = -1;
                const Series want = transformed_part(single, whole, shape, status);
                for (int threads : {3, 1}) {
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

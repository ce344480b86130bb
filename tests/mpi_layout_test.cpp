// The boxes a distributed plan reports: on every grid and in every layout
// they tile the whole array once (checked element by element on small
// shapes), follow the stated shares, and fit the local size; the grid the
// plan chooses; arrays beyond 2^31 elements planned, with their boxes,
// without allocating their data.
#include <gtest/gtest.h>

#include <string>

#include "mpi_support.h"

namespace {

using namespace mpi_support;

// The share of n indices that process q of `count` holds.
int64_t share_count(int64_t n, int64_t count, int64_t q) { return n / count + (q < n % count ? 1 : 0); }
int64_t share_start(int64_t n, int64_t count, int64_t q) { return q * (n / count) + std::min(q, n % count); }

// The box the header states: natural, n0 over the grid's columns (share r0)
// and n1 over its rows (share r1); transposed, n0 whole, n1 over r0, n2
// over r1.
Box stated_box(const Shape& shape, Grid grid, bool transposed) {
    const int rank = static_cast<int>(shape.size());
    const int r0 = self() / grid[1];
    const int r1 = self() % grid[1];
    Box box{std::vector<int64_t>(static_cast<std::size_t>(rank), 0), std::vector<int64_t>(shape.begin(), shape.end())};
    auto split = [&](int d, int count, int q) {
        box.starts[static_cast<std::size_t>(d)] = share_start(shape[static_cast<std::size_t>(d)], count, q);
        box.counts[static_cast<std::size_t>(d)] = share_count(shape[static_cast<std::size_t>(d)], count, q);
    };
    if (!transposed) {
        split(0, grid[0], r0);
        split(1, grid[1], r1);
    } else {
        split(1, grid[0], r0);
        if (rank > 2) split(2, grid[1], r1);
    }
    return box;
}

// How many processes' boxes hold each element of the whole array.
std::vector<int64_t> coverage(const Shape& shape, const Box& box) {
    std::vector<int64_t> covered(static_cast<std::size_t>(elements(shape)), 0);
    for (const int64_t at : positions_of(shape, box)) ++covered[static_cast<std::size_t>(at)];
    MPI_Allreduce(MPI_IN_PLACE, covered.data(), static_cast<int>(covered.size()), MPI_INT64_T, MPI_SUM,
                  MPI_COMM_WORLD);
    return covered;
}

TEST(MpiLayout, BoxesTileTheArrayAsStatedOnEveryGrid) {
    const Shape table[] = {{12, 10}, {5, 7, 3}, {2, 12, 8}, {3, 2, 16}, {3, 4, 5, 2}};
    const unsigned layouts[] = {0, MIXEDRADIX_MPI_TRANSPOSED_OUT, MIXEDRADIX_MPI_TRANSPOSED_IN};
    for (const Shape& shape : table) {
        const int rank = static_cast<int>(shape.size());
        for (const Grid& asked : grids_for(rank, processes())) {
            for (const unsigned flags : layouts) {
                const Plan made(shape, -1, flags, asked);
                ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK));
                Grid grid{0, 0};
                ASSERT_EQ(mixedradix_mpi_plan_grid(made.plan, grid.data()), MIXEDRADIX_OK);
                if (asked[0] != 0) {
                    EXPECT_EQ(grid, asked);
                }
                EXPECT_EQ(grid[0] * grid[1], processes());
                const Box in = box_of(made.plan, MIXEDRADIX_MPI_INPUT, rank);
                const Box out = box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank);
                const Box want_in = stated_box(shape, grid, flags == MIXEDRADIX_MPI_TRANSPOSED_IN);
                const Box want_out = stated_box(shape, grid, flags == MIXEDRADIX_MPI_TRANSPOSED_OUT);
                const std::string where = ::testing::PrintToString(shape) + " grid " + std::to_string(grid[0]) + "x" +
                                          std::to_string(grid[1]) + " flags " + std::to_string(flags);
                EXPECT_TRUE(everywhere(in.starts == want_in.starts && in.counts == want_in.counts)) << where;
                EXPECT_TRUE(everywhere(out.starts == want_out.starts && out.counts == want_out.counts)) << where;
                for (const Box& box : {in, out}) {
                    const std::vector<int64_t> covered = coverage(shape, box);
                    EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int64_t c) { return c == 1; }))
                        << where;
                }
                const int64_t room = mixedradix_mpi_local_size(made.plan);
                EXPECT_TRUE(everywhere(room >= in.elements() && room >= out.elements())) << where;
                // Slabs in the natural layout need no more than the input box.
                if (grid[1] == 1 && flags == 0) {
                    EXPECT_TRUE(everywhere(room == in.elements())) << where;
                }
            }
        }
    }
}

TEST(MpiLayout, TheChosenGridKeepsEveryProcessAtWork) {
    struct Case {
        Shape shape;
        int processes;
        Grid grid;
    };
    const Case cases[] = {
        {{12, 10}, 4, {4, 1}},          // two dimensions: slabs
        {{3, 16}, 4, {4, 1}},           // slabs even when a process has no plane
        {{256, 256, 256}, 4, {4, 1}},   // slabs share as well as pencils: slabs
        {{256, 256, 256}, 6, {6, 1}},
        {{16, 256, 256}, 6, {1, 6}},    // 3 planes beside 2: 1 x 6 shares evenly with as few exchanges
        {{16, 256, 256}, 4, {4, 1}},
        {{3, 16, 16}, 4, {1, 4}},       // n0 < P: split dimensions 1 and 2 only, one exchange
        {{4, 512, 512}, 6, {1, 6}},
        {{2, 12, 8}, 3, {1, 3}},
        {{2, 12, 8}, 6, {1, 6}},
        {{6, 12, 8}, 6, {6, 1}},
        {{8, 4, 4, 2}, 6, {6, 1}},      // pencils would share no better: slabs, which exchange half as often
        {{2, 3, 64}, 6, {2, 3}},        // 2 x 3, where slabs and 1 x 6 leave processes idle
    };
    for (const Case& c : cases) {
        if (c.processes != processes()) continue;
        const Plan made(c.shape, -1, 0, {0, 0});
        ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK));
        Grid grid{0, 0};
        mixedradix_mpi_plan_grid(made.plan, grid.data());
        EXPECT_EQ(grid, c.grid) << ::testing::PrintToString(c.shape) << " on " << c.processes;
    }
    // The legacy entry always takes slabs.
    mixedradix_mpi_plan* plan = nullptr;
    int32_t local_n0 = -1;
    int32_t local_start0 = -1;
    const int32_t sizes[] = {2, 12, 8};
    ASSERT_TRUE(everywhere(mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, 3, sizes, -1, 0, &local_n0,
                                                      &local_start0) == MIXEDRADIX_OK));
    Grid grid{0, 0};
    mixedradix_mpi_plan_grid(plan, grid.data());
    EXPECT_EQ(grid, (Grid{processes(), 1}));
    mixedradix_mpi_plan_destroy(plan);
}

// Arrays beyond 2^31 - 1 elements are planned (the engine's limit holds for
// each local call only) and report their boxes; creating the plan allocates
// no data-sized memory, so one machine plans what it could never hold.
TEST(MpiLayout, PlansArraysBeyond2To31ElementsWithoutTheirData) {
    const Shape table[] = {
        {2048, 1024, 1024},                 // 2^31 elements
        {65536, 65536},                     // 2^32 in two dimensions
        {3, 1024, 1024, 1024},              // 1.5 * 2^31 with fewer planes than 4 or 6 processes
        {2048, 2048, 2048, 2048, 2048, 16}  // 2^59, the largest: a dimension's blocks beyond 2^31
    };
    for (const Shape& shape : table) {
        const int rank = static_cast<int>(shape.size());
        for (const Grid& asked : grids_for(rank, processes())) {
            for (const unsigned flags : {0u, unsigned{MIXEDRADIX_MPI_TRANSPOSED_OUT}}) {
                const Plan made(shape, 1, flags, asked);
                ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK)) << ::testing::PrintToString(shape);
                Grid grid{0, 0};
                mixedradix_mpi_plan_grid(made.plan, grid.data());
                const Box in = box_of(made.plan, MIXEDRADIX_MPI_INPUT, rank);
                const Box out = box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank);
                const Box want_in = stated_box(shape, grid, false);
                const Box want_out = stated_box(shape, grid, flags != 0);
                EXPECT_TRUE(everywhere(in.starts == want_in.starts && in.counts == want_in.counts &&
                                       out.starts == want_out.starts && out.counts == want_out.counts))
                    << ::testing::PrintToString(shape);
                // The boxes of all processes add up to the array.
                long double total = sum_over_processes(static_cast<long double>(in.elements()));
                EXPECT_EQ(total, static_cast<long double>(elements(shape)));
                total = sum_over_processes(static_cast<long double>(out.elements()));
                EXPECT_EQ(total, static_cast<long double>(elements(shape)));
                EXPECT_GE(mixedradix_mpi_local_size(made.plan), std::max(in.elements(), out.elements()));
                EXPECT_GT(mixedradix_mpi_plan_bytes(made.plan), 0u);
            }
        }
    }
}

}  // namespace

// The distributed transform on slabs (mixedradix_mpi_plan_create), run under
// mpirun with 1, 2, 3, 4 and 6 processes: 2-D, 3-D and 4-D shapes (even and
// uneven slab splits, processes without planes or without columns) against
// FFTW in long double on the whole array and bit for bit against the same
// transform in one process, round trips, the reported slabs and buffer size,
// and every refusal as the same status and sentence on every process
// (arguments that differ between processes in a single bit among them).
// Every verdict is reduced over all processes, so all of them take the same
// path through the collective calls.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"
#include "mpi_support.h"
#include "oracles.h"

namespace {

using namespace mpi_support;
using oracle::Series;

// The doubles of one plane of the first dimension.
int64_t plane_of(const Shape& shape) { return elements(shape) / shape[0]; }

// Planes start .. start + count - 1 of the whole array.
Series slab_of(const Series& whole, int64_t start, int64_t count, int64_t plane) {
    const auto first = static_cast<std::ptrdiff_t>(start * plane);
    const auto last = static_cast<std::ptrdiff_t>((start + count) * plane);
    return Series{std::vector<double>(whole.re.begin() + first, whole.re.begin() + last),
                  std::vector<double>(whole.im.begin() + first, whole.im.begin() + last)};
}

// A distributed plan with its reported slab.
struct Distributed {
    mixedradix_mpi_plan* plan = nullptr;
    int32_t local_n0 = -1;
    int32_t local_start0 = -1;
    int status = -1;
};

Distributed plan_for(const Shape& shape, int16_t direction) {
    Distributed made;
    made.status = mixedradix_mpi_plan_create(&made.plan, MPI_COMM_WORLD, static_cast<int>(shape.size()),
                                             shape.data(), direction, MIXEDRADIX_FAITHFUL, &made.local_n0,
                                             &made.local_start0);
    return made;
}

// Null pointers for an empty slab, as a caller holding no plane may pass.
double* data_or_null(std::vector<double>& values) { return values.empty() ? nullptr : values.data(); }

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> table = {
        {12, 10},        // n0 a multiple of 1, 2 and 4
        {8, 8},          // even everywhere
        {7, 9},          // uneven for 2 and 4
        {3, 16},         // n0 < 4: a process without planes
        {16, 3},         // n1 < 4: a process without columns
        {2, 2},          // the smallest shape
        {5, 4},          // exchanged block larger than the slab on some process (2 processes)
        {6, 5, 4},       // 3-D
        {5, 7, 3},       // 3-D, uneven
        {9, 8, 10},      // 3-D, mixed factors
        {4, 12, 6},      // 3-D, even for 2 and 4
        {3, 4, 5, 2},    // 4-D
        {210, 2, 3},     // a long first dimension of square-free factors
        {7, 7, 3},       // uneven shares, proportional: the in-place exchange
        {3, 3, 4},       // in place with a process that holds nothing (4 processes)
        {8, 4, 32},      // columns of 8 of the 32 inner doubles
        {4, 6, 11},      // inner doubles without a divisor up to 8: columns of 1
        {4, 300, 5, 2},  // planes transformed a few blocks per call, with a shorter last call
        {3, 2, 48},      // gathered columns: 8 doubles wide, three at once
        {3, 2, 96, 350}, // the third dimension on gathered columns (blocks of 33600 elements, 96 not 2^k)
    };
    return table;
}

TEST(MpiTransform, ReportsTheBalancedSlabs) {
    const int p = processes();
    for (const Shape& shape : shapes()) {
        Distributed made = plan_for(shape, -1);
        ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK);
        std::vector<int32_t> counts(static_cast<std::size_t>(p));
        std::vector<int32_t> starts(static_cast<std::size_t>(p));
        MPI_Allgather(&made.local_n0, 1, MPI_INT32_T, counts.data(), 1, MPI_INT32_T, MPI_COMM_WORLD);
        MPI_Allgather(&made.local_start0, 1, MPI_INT32_T, starts.data(), 1, MPI_INT32_T, MPI_COMM_WORLD);
        int32_t next = 0;
        for (int q = 0; q < p; ++q) {
            const auto at = static_cast<std::size_t>(q);
            EXPECT_EQ(counts[at], shape[0] / p + (q < shape[0] % p ? 1 : 0)) << "process " << q;
            EXPECT_EQ(starts[at], next) << "process " << q;
            next += counts[at];
        }
        EXPECT_EQ(next, shape[0]);
        mixedradix_mpi_plan_destroy(made.plan);
    }
}

TEST(MpiTransform, AgreesWithFftwAndGivesTheSameBitsOnEveryProcessCount) {
    for (const Shape& shape : shapes()) {
        for (int16_t direction : {-1, 1}) {
            const int64_t n = elements(shape);
            const Series whole = oracle::random_series(static_cast<std::size_t>(n), static_cast<uint32_t>(n));
            Distributed made = plan_for(shape, direction);
            ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK);
            const int64_t plane = plane_of(shape);
            Series local = slab_of(whole, made.local_start0, made.local_n0, plane);
            const int status = mixedradix_mpi_execute(made.plan, data_or_null(local.re), data_or_null(local.im));
            ASSERT_EQ(largest_over_processes(status), MIXEDRADIX_OK);

            const std::vector<oracle::Complex> want = mpi_support::fftw_dft(whole, shape, direction);
            const Series same = mpi_support::one_process(whole, shape, direction, MIXEDRADIX_FAITHFUL);
            long double error = 0;
            long double norm = 0;
            int64_t differing_bits = 0;
            for (std::size_t k = 0; k < local.re.size(); ++k) {
                const std::size_t at = static_cast<std::size_t>(made.local_start0 * plane) + k;
                error += std::norm(oracle::Complex(local.re[k], local.im[k]) - want[at]);
                norm += std::norm(want[at]);
                differing_bits += (local.re[k] != same.re[at]) + (local.im[k] != same.im[at]);
            }
            const double rms = static_cast<double>(
                std::sqrt(sum_over_processes(error) / sum_over_processes(norm)));
            EXPECT_LT(rms, oracle::rms_error_bound(n)) << "shape " << ::testing::PrintToString(shape)
                                                        << " direction " << direction;
            EXPECT_EQ(largest_over_processes(differing_bits), 0)
                << "shape " << ::testing::PrintToString(shape) << " direction " << direction;
            mixedradix_mpi_plan_destroy(made.plan);
        }
    }
}

TEST(MpiTransform, RoundTripReturnsTheCountTimesTheInput) {
    for (const Shape& shape : shapes()) {
        const int64_t n = elements(shape);
        const Series whole = oracle::random_series(static_cast<std::size_t>(n), 99);
        Distributed forward = plan_for(shape, -1);
        Distributed inverse = plan_for(shape, 1);
        ASSERT_EQ(largest_over_processes(std::max(forward.status, inverse.status)), MIXEDRADIX_OK);
        const Series original = slab_of(whole, forward.local_start0, forward.local_n0, plane_of(shape));
        Series local = original;
        int status = mixedradix_mpi_execute(forward.plan, data_or_null(local.re), data_or_null(local.im));
        status = std::max(status, mixedradix_mpi_execute(inverse.plan, data_or_null(local.re),
                                                         data_or_null(local.im)));
        ASSERT_EQ(largest_over_processes(status), MIXEDRADIX_OK);
        EXPECT_LT(round_trip_error(original, local.re, local.im, n), oracle::round_trip_bound(n))
            << "shape " << ::testing::PrintToString(shape);
        mixedradix_mpi_plan_destroy(forward.plan);
        mixedradix_mpi_plan_destroy(inverse.plan);
    }
}

TEST(MpiTransform, APlanRunsAgainWithTheSameBits) {
    const Shape shape{9, 8, 10};
    const Series whole = oracle::random_series(static_cast<std::size_t>(elements(shape)), 5);
    Distributed made = plan_for(shape, -1);
    ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK);
    const Series original = slab_of(whole, made.local_start0, made.local_n0, plane_of(shape));
    Series first = original;
    Series second = original;
    int status = mixedradix_mpi_execute(made.plan, data_or_null(first.re), data_or_null(first.im));
    status = std::max(status, mixedradix_mpi_execute(made.plan, data_or_null(second.re), data_or_null(second.im)));
    ASSERT_EQ(largest_over_processes(status), MIXEDRADIX_OK);
    EXPECT_EQ(largest_over_processes(first.re != second.re || first.im != second.im), 0);
    mixedradix_mpi_plan_destroy(made.plan);
}

// The memory the header states: the exchange buffer holds both components
// of the largest layout that lies there (slabs: the transposed box of
// n0 x share of n1 x inner; pencils, tested with the other grids: the middle
// box), 16 bytes an element (none with one process); the column buffer,
// 16 * n * width bytes for the largest transform on columns (n its length,
// width the gathered doubles of a run: the largest multiple up to 32 of the
// largest divisor up to 8 of the faster elements, that divides them).
TEST(MpiTransform, HoldsTheStatedExchangeMemory) {
    constexpr std::size_t bookkeeping_bytes = 65536;  // the plan record, local plans and datatypes
    const int64_t p = processes();
    std::vector<Shape> sizes = shapes();
    sizes.push_back({64, 64, 64});  // 4 MiB of data: no data-sized block may hide in the margin
    sizes.push_back({66, 64, 16});
    const auto share = [p](int64_t n, int64_t q) { return n / p + (q < n % p ? 1 : 0); };
    const auto width_of = [](int64_t inner) {
        int64_t piece = 8;
        while (inner % piece != 0) --piece;
        int64_t width = 32 / piece * piece;
        while (width > piece && inner % width != 0) width -= piece;
        return width;
    };
    for (const Shape& shape : sizes) {
        Distributed made = plan_for(shape, -1);
        ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK);
        const int64_t inner = plane_of(shape) / shape[1];
        const int64_t block = shape[0] * share(shape[1], self()) * inner;
        std::size_t stated = p == 1 ? 0 : static_cast<std::size_t>(16 * block);
        // The columns: a dimension whose blocks (its length n times the
        // faster elements, `faster`: more than 8) hold more than 32768
        // elements and whose length is not a power of two; dimension 0 over
        // the transposed box, the others within the planes.
        auto on_columns = [](int64_t n, int64_t faster) {
            return faster > 8 && n * faster > 32768 && (n & (n - 1)) != 0;
        };
        int64_t column_doubles = 0;
        if (block > 0 && on_columns(shape[0], block / shape[0]))
            column_doubles = 2 * shape[0] * width_of(block / shape[0]);
        int64_t faster = 1;
        for (std::size_t d = shape.size() - 1; d >= 1; --d) {
            const int64_t n = shape[d];
            if (made.local_n0 > 0 && on_columns(n, faster))
                column_doubles = std::max(column_doubles, 2 * n * width_of(faster));
            faster *= n;
        }
        stated += static_cast<std::size_t>(8 * column_doubles);
        const std::size_t bytes = mixedradix_mpi_plan_bytes(made.plan);
        EXPECT_GE(bytes, stated) << ::testing::PrintToString(shape);
        EXPECT_LT(bytes, stated + bookkeeping_bytes + 256 * static_cast<std::size_t>(p))
            << ::testing::PrintToString(shape);
        mixedradix_mpi_plan_destroy(made.plan);

        // Low memory: with shares of n0 proportional to those of n1, both
        // components of one part (2 x local_n0 x ceil(n1 / P) x inner
        // doubles; none with one process), otherwise 8 * T bytes, or 16 * T
        // when the exchanged block (T elements) is larger than the slab.
        mixedradix_mpi_plan* lean = nullptr;
        const std::array<int, 2> slabs{static_cast<int>(p), 1};
        ASSERT_EQ(smallest_over_processes(
                      mixedradix_mpi_plan_create_grid(&lean, MPI_COMM_WORLD, static_cast<int>(shape.size()),
                                                      shape.data(), -1, MIXEDRADIX_MPI_LOW_MEMORY, slabs.data()) ==
                      MIXEDRADIX_OK),
                  1);
        bool proportional = true;
        for (int64_t q = 0; q < p; ++q)
            proportional = proportional && share(shape[0], q) * share(shape[1], 0) == share(shape[0], 0) * share(shape[1], q);
        const int64_t slab = made.local_n0 * plane_of(shape);
        // Dimension 0 in place runs on columns over runs of inner doubles.
        int64_t lean_columns = column_doubles;
        if (p > 1 && proportional && block > 0)
            lean_columns = std::max(lean_columns, 2 * shape[0] * width_of(inner));
        std::size_t lean_stated = static_cast<std::size_t>(8 * lean_columns);
        if (p > 1 && proportional) {
            lean_stated += static_cast<std::size_t>(16 * made.local_n0 * share(shape[1], 0) * inner);
        } else if (p > 1) {
            lean_stated += static_cast<std::size_t>(block * (block > slab ? 16 : 8));
        }
        const std::size_t lean_bytes = mixedradix_mpi_plan_bytes(lean);
        EXPECT_GE(lean_bytes, lean_stated) << "low memory " << ::testing::PrintToString(shape);
        EXPECT_LT(lean_bytes, lean_stated + bookkeeping_bytes + 256 * static_cast<std::size_t>(p))
            << "low memory " << ::testing::PrintToString(shape);
        mixedradix_mpi_plan_destroy(lean);
    }
    EXPECT_EQ(mixedradix_mpi_plan_bytes(nullptr), 0u);
}

// True on every process when status and its sentence are the expected ones
// on every process: the sentence holds `phrase` and none of the
// single-process plan's argument rules.
bool every_process_got(int status, int expected, const char* phrase) {
    const std::string text = mixedradix_mpi_status_message(status);
    const bool right = status == expected && text.find(phrase) != std::string::npos &&
                       text.find("span_count") == std::string::npos;
    return smallest_over_processes(right ? 1 : 0) == 1;
}

TEST(MpiTransform, RefusalsAreTheSameStatusAndSentenceOnEveryProcess) {
    struct Case {
        Shape sizes;
        int rank;
        int16_t direction;
        unsigned flags;
        int status;
        const char* phrase;  // in the status's sentence
    };
    const Case cases[] = {
        {{8, 8}, 1, -1, 0, MIXEDRADIX_MPI_ERROR_RANK, "2 to 30 dimensions"},   // one dimension
        {{8, 8}, 0, -1, 0, MIXEDRADIX_MPI_ERROR_RANK, "2 to 30 dimensions"},   // no dimension
        {{8, 8}, -3, -1, 0, MIXEDRADIX_MPI_ERROR_RANK, "2 to 30 dimensions"},  // negative rank
        {Shape(31, 2), 31, -1, 0, MIXEDRADIX_MPI_ERROR_RANK, "2 to 30 dimensions"},
        {{8, 8}, 2, 0, 0, MIXEDRADIX_ERROR_ARGUMENTS, "direction -1 or +1"},  // direction 0
        {{8, 8}, 2, 2, 0, MIXEDRADIX_ERROR_ARGUMENTS, "direction -1 or +1"},  // a stride has no meaning here
        {{8, 8}, 2, -1, 1u << 7, MIXEDRADIX_ERROR_ARGUMENTS, "known flags"},  // unknown flag
        {{8, 8}, 2, -1, MIXEDRADIX_MPI_TRANSPOSED_OUT | MIXEDRADIX_MPI_TRANSPOSED_IN, MIXEDRADIX_ERROR_ARGUMENTS,
         "at most one of the transposed"},
        {{8, 1}, 2, -1, 0, MIXEDRADIX_ERROR_LENGTH, "at least 2"},
        {{0, 8}, 2, -1, 0, MIXEDRADIX_ERROR_LENGTH, "at least 2"},
        {{8, -4, 3}, 3, -1, 0, MIXEDRADIX_ERROR_LENGTH, "at least 2"},
        {{29, 8}, 2, -1, 0, MIXEDRADIX_ERROR_PRIME_FACTOR, "prime factor above 23"},
        {{8, 8, 31}, 3, 1, 0, MIXEDRADIX_ERROR_PRIME_FACTOR, "prime factor above 23"},
        {{221, 4}, 2, -1, 0, MIXEDRADIX_ERROR_SQUARE_FREE, "square-free"},
        {{2, 1 << 30}, 2, -1, 0, MIXEDRADIX_MPI_ERROR_SIZE, "2^30 - 1"},  // a dimension past one transform's limit
        {{1 << 30, 2}, 2, -1, 0, MIXEDRADIX_MPI_ERROR_SIZE, "2^30 - 1"},
        {{2048, 2048, 2048, 2048, 2048, 32}, 6, -1, 0, MIXEDRADIX_MPI_ERROR_SIZE, "2^59 elements"},  // 2^60
        {Shape(30, 65536), 30, -1, 0, MIXEDRADIX_MPI_ERROR_SIZE, "2^59 elements"},  // beyond 64 bits
        {{29, 1 << 30}, 2, -1, 0, MIXEDRADIX_MPI_ERROR_SIZE, "2^30 - 1"},  // size before factors
    };
    for (const Case& c : cases) {
        mixedradix_mpi_plan* plan = reinterpret_cast<mixedradix_mpi_plan*>(&plan);  // must become null
        int32_t local_n0 = -1;
        int32_t local_start0 = -1;
        const int status = mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, c.rank, c.sizes.data(), c.direction,
                                                      c.flags, &local_n0, &local_start0);
        EXPECT_TRUE(every_process_got(status, c.status, c.phrase))
            << ::testing::PrintToString(c.sizes) << " rank " << c.rank << ": " << status << " "
            << mixedradix_mpi_status_message(status);
        EXPECT_EQ(plan, nullptr);
        EXPECT_EQ(local_n0, 0);
        EXPECT_EQ(local_start0, 0);
    }
}

TEST(MpiTransform, NullOutputsAndCommunicatorAreRefused) {
    const int32_t sizes[] = {8, 8};
    mixedradix_mpi_plan* plan = nullptr;
    int32_t local_n0 = 0;
    int32_t local_start0 = 0;
    EXPECT_EQ(mixedradix_mpi_plan_create(&plan, MPI_COMM_NULL, 2, sizes, -1, 0, &local_n0, &local_start0),
              MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(plan, nullptr);
    // One process missing an output: every process refuses.
    const bool missing_here = self() == processes() - 1;
    int status = mixedradix_mpi_plan_create(missing_here ? nullptr : &plan, MPI_COMM_WORLD, 2, sizes, -1, 0,
                                            &local_n0, &local_start0);
    EXPECT_EQ(smallest_over_processes(status), MIXEDRADIX_ERROR_ARGUMENTS);
    status = mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, 2, missing_here ? nullptr : sizes, -1, 0,
                                        &local_n0, &local_start0);
    EXPECT_EQ(smallest_over_processes(status), MIXEDRADIX_ERROR_ARGUMENTS);
    status = mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, 2, sizes, -1, 0, missing_here ? nullptr : &local_n0,
                                        &local_start0);
    EXPECT_EQ(smallest_over_processes(status), MIXEDRADIX_ERROR_ARGUMENTS);
    status = mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, 2, sizes, -1, 0, &local_n0,
                                        missing_here ? nullptr : &local_start0);
    EXPECT_EQ(smallest_over_processes(status), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(plan, nullptr);
}

// Process 0 passes the odd arguments, the others the common ones.
TEST(MpiTransform, ArgumentsThatDisagreeBetweenProcessesAreRefused) {
    if (processes() == 1) GTEST_SKIP() << "needs two processes";
    const bool odd_one = self() == 0;
    struct Case {
        Shape sizes, odd_sizes;
        int16_t direction, odd_direction;
        unsigned flags, odd_flags;
        int status;
        const char* phrase;
    };
    constexpr int differ = MIXEDRADIX_MPI_ERROR_DISAGREEMENT;
    constexpr const char* differ_text = "differ between processes";
    const Case cases[] = {
        {{8, 8}, {8, 6}, -1, -1, 0, 0, differ, differ_text},
        {{8, 8}, {6, 8}, -1, -1, 0, 0, differ, differ_text},
        {{8, 8, 4}, {8, 8, 5}, -1, -1, 0, 0, differ, differ_text},  // the last size
        {{8, 8}, {8, 8, 2}, -1, -1, 0, 0, differ, differ_text},     // a different rank
        {{8, 8}, {8, 8}, -1, 1, 0, 0, differ, differ_text},
        {{8, 8}, {8, 8}, -1, -1, 0, MIXEDRADIX_ACCURATE, differ, differ_text},
        {{8, 8}, {8, 8}, -1, -1, MIXEDRADIX_ANY_LENGTH, MIXEDRADIX_ACCURATE, differ, differ_text},  // flags 2 vs 1
        {{8, 8}, {8, 8}, -1, -1, MIXEDRADIX_ACCURATE, MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH, differ,
         differ_text},                                                  // flags 1 vs 3
        {{8, 8}, {8, 8}, -1, -1, 0, 1u << 31, differ, differ_text},    // the top bit, unknown only to one
        {{8, 8, 8}, {8, 8, 8}, -1, -1, 0, MIXEDRADIX_MPI_TRANSPOSED_OUT, differ, differ_text},
        {{8, 8}, {29, 8}, -1, -1, 0, 0, differ, differ_text},          // disagreement comes before the lengths
        {{8, 8}, {8}, -1, -1, 0, 0, MIXEDRADIX_MPI_ERROR_RANK, "2 to 30 dimensions"},  // one's own refusal first
        {{8, 8}, {8, 8}, -1, 0, 0, 0, MIXEDRADIX_ERROR_ARGUMENTS, "direction -1 or +1"},
    };
    for (const Case& c : cases) {
        const Shape& sizes = odd_one ? c.odd_sizes : c.sizes;
        mixedradix_mpi_plan* plan = nullptr;
        int32_t local_n0 = -1;
        int32_t local_start0 = -1;
        const int status = mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, static_cast<int>(sizes.size()),
                                                      sizes.data(), odd_one ? c.odd_direction : c.direction,
                                                      odd_one ? c.odd_flags : c.flags, &local_n0, &local_start0);
        EXPECT_TRUE(every_process_got(status, c.status, c.phrase))
            << ::testing::PrintToString(c.odd_sizes) << " flags " << c.odd_flags << " against "
            << ::testing::PrintToString(c.sizes) << " flags " << c.flags << ": " << status << " "
            << mixedradix_mpi_status_message(status);
        EXPECT_EQ(plan, nullptr);
    }
}

// Grids of another number of processes, pencils of two dimensions, and
// grids that differ between processes are refused on every process; the
// queries refuse null pointers and unknown boxes.
TEST(MpiTransform, GridsAndQueriesRefuseBadArguments) {
    const int p = processes();
    struct Case {
        Shape sizes;
        std::array<int, 2> grid;
        int status;
        const char* phrase;
    };
    const Case cases[] = {
        {{8, 8, 8}, {p + 1, 1}, MIXEDRADIX_ERROR_ARGUMENTS, "grid of as many processes"},
        {{8, 8, 8}, {p, 2}, MIXEDRADIX_ERROR_ARGUMENTS, "grid of as many processes"},
        {{8, 8, 8}, {0, p}, MIXEDRADIX_ERROR_ARGUMENTS, "grid of as many processes"},
        {{8, 8, 8}, {-p, -1}, MIXEDRADIX_ERROR_ARGUMENTS, "grid of as many processes"},
        {{8, 8}, {1, p}, p == 1 ? MIXEDRADIX_OK : MIXEDRADIX_ERROR_ARGUMENTS, "p x 1 for two dimensions"},
        {{8, 8, 8}, {1, p}, MIXEDRADIX_OK, ""},
    };
    const int low_memory_grid[] = {1, p};
    const int32_t cube[] = {8, 8, 8};
    for (const unsigned transposed : {0u, unsigned{MIXEDRADIX_MPI_TRANSPOSED_OUT}, unsigned{MIXEDRADIX_MPI_TRANSPOSED_IN}}) {
        // Low memory: slabs in the natural layout only.
        mixedradix_mpi_plan* plan = nullptr;
        const int status = mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, 3, cube, -1,
                                                           MIXEDRADIX_MPI_LOW_MEMORY | transposed,
                                                           transposed == 0 ? low_memory_grid : nullptr);
        if (transposed == 0 && p == 1) {
            EXPECT_EQ(smallest_over_processes(status == MIXEDRADIX_OK), 1);
        } else {
            EXPECT_TRUE(every_process_got(status, MIXEDRADIX_ERROR_ARGUMENTS, "none with the low-memory one"))
                << transposed << ": " << mixedradix_mpi_status_message(status);
        }
        mixedradix_mpi_plan_destroy(plan);
    }
    for (const Case& c : cases) {
        mixedradix_mpi_plan* plan = nullptr;
        const int status = mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, static_cast<int>(c.sizes.size()),
                                                           c.sizes.data(), -1, 0, c.grid.data());
        if (c.status == MIXEDRADIX_OK) {
            EXPECT_EQ(smallest_over_processes(status == MIXEDRADIX_OK), 1);
        } else {
            EXPECT_TRUE(every_process_got(status, c.status, c.phrase))
                << c.grid[0] << "x" << c.grid[1] << ": " << mixedradix_mpi_status_message(status);
            EXPECT_EQ(plan, nullptr);
        }
        mixedradix_mpi_plan_destroy(plan);
    }
    if (p > 1) {
        // Process 0 asks for pencils, the others for slabs.
        const int32_t sizes[] = {8, 8, 8};
        const int pencils[] = {1, p};
        const int slabs[] = {p, 1};
        mixedradix_mpi_plan* plan = nullptr;
        const int status =
            mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, 3, sizes, -1, 0, self() == 0 ? pencils : slabs);
        EXPECT_TRUE(every_process_got(status, MIXEDRADIX_MPI_ERROR_DISAGREEMENT, "or grid differ"));
        EXPECT_EQ(plan, nullptr);
    }

    const int32_t sizes[] = {6, 4, 5};
    mixedradix_mpi_plan* plan = nullptr;
    ASSERT_EQ(smallest_over_processes(
                  mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, 3, sizes, 1, 0, nullptr) == MIXEDRADIX_OK),
              1);
    int64_t starts[3] = {-1, -1, -1};
    int64_t counts[3] = {-1, -1, -1};
    int grid[2] = {-1, -1};
    EXPECT_EQ(mixedradix_mpi_local_box(plan, 2, starts, counts), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_mpi_local_box(plan, -1, starts, counts), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(starts[0], -1);
    EXPECT_EQ(mixedradix_mpi_local_box(plan, MIXEDRADIX_MPI_INPUT, nullptr, counts), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_mpi_local_box(plan, MIXEDRADIX_MPI_INPUT, starts, nullptr), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_mpi_local_box(nullptr, MIXEDRADIX_MPI_INPUT, starts, counts), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_mpi_plan_grid(plan, nullptr), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_mpi_plan_grid(nullptr, grid), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(grid[0], -1);
    EXPECT_EQ(mixedradix_mpi_local_size(nullptr), 0);
    for (int threads : {0, -1, 257})
        EXPECT_EQ(mixedradix_mpi_plan_set_threads(plan, threads), MIXEDRADIX_ERROR_ARGUMENTS) << threads;
    EXPECT_EQ(mixedradix_mpi_plan_set_threads(nullptr, 2), MIXEDRADIX_ERROR_ARGUMENTS);
    mixedradix_mpi_plan_destroy(plan);
}

TEST(MpiTransform, MissingArraysOnOneProcessTouchNothingAnywhere) {
    const Shape shape{8, 6, 5};
    const Series whole = oracle::random_series(static_cast<std::size_t>(elements(shape)), 3);
    Distributed made = plan_for(shape, -1);
    ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK);
    const Series original = slab_of(whole, made.local_start0, made.local_n0, plane_of(shape));
    for (bool imag_missing : {false, true}) {
        Series local = original;
        const bool missing_here = self() == 0;
        double* re = missing_here && !imag_missing ? nullptr : local.re.data();
        double* im = missing_here && imag_missing ? nullptr : local.im.data();
        const int status = mixedradix_mpi_execute(made.plan, re, im);
        EXPECT_EQ(smallest_over_processes(status), MIXEDRADIX_ERROR_ARGUMENTS);
        EXPECT_EQ(largest_over_processes(status), MIXEDRADIX_ERROR_ARGUMENTS);
        EXPECT_EQ(largest_over_processes(local.re != original.re || local.im != original.im), 0);
    }
    EXPECT_EQ(mixedradix_mpi_execute(nullptr, nullptr, nullptr), MIXEDRADIX_ERROR_ARGUMENTS);
    mixedradix_mpi_plan_destroy(made.plan);
    mixedradix_mpi_plan_destroy(nullptr);
}

// Every status of the distributed transform has a sentence of its own;
// those of the planned transform that it shares keep the engine's sentence
// unless the distributed transform's rules differ.
TEST(MpiTransform, StatusMessages) {
    const int own[] = {MIXEDRADIX_ERROR_LENGTH, MIXEDRADIX_ERROR_ARGUMENTS, MIXEDRADIX_MPI_ERROR_COMMUNICATION,
                       MIXEDRADIX_MPI_ERROR_DISAGREEMENT, MIXEDRADIX_MPI_ERROR_SIZE, MIXEDRADIX_MPI_ERROR_RANK};
    std::set<std::string> sentences;
    for (int status : own) {
        const std::string text = mixedradix_mpi_status_message(status);
        EXPECT_NE(text, mixedradix_status_message(status)) << status;
        EXPECT_EQ(text.find("span_count"), std::string::npos) << status;
        sentences.insert(text);
    }
    EXPECT_EQ(sentences.size(), std::size(own));
    EXPECT_EQ(sentences.count("unknown status"), 0u);
    EXPECT_STREQ(mixedradix_mpi_status_message(MIXEDRADIX_MPI_ERROR_COMMUNICATION),
                 "an MPI call of the distributed transform failed");
    const int shared[] = {MIXEDRADIX_OK, MIXEDRADIX_ERROR_PRIME_FACTOR, MIXEDRADIX_ERROR_SQUARE_FREE,
                          MIXEDRADIX_ERROR_MEMORY, -7, 15};
    for (int status : shared)
        EXPECT_STREQ(mixedradix_mpi_status_message(status), mixedradix_status_message(status)) << status;
}

}  // namespace

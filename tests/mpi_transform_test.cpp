// The distributed transform, run under mpirun with 1, 2 and 4 processes:
// 2-D, 3-D and 4-D shapes (even and uneven slab splits, processes without
// planes or without columns) against FFTW in long double on the whole array
// and bit for bit against the same transform in one process, round trips,
// the reported slabs and buffer size, and every refusal as the same status
// and sentence on every process (arguments that differ between processes
// in a single bit among them). Every verdict is reduced over all processes,
// so all of them take the same path through the collective calls.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix_mpi.h"
#include "oracles.h"

namespace {

using oracle::Series;
using Shape = std::vector<int32_t>;

int processes() {
    int count = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &count);
    return count;
}

int self() {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    return rank;
}

long double sum_over_processes(long double value) {
    long double total = 0;
    MPI_Allreduce(&value, &total, 1, MPI_LONG_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    return total;
}

int64_t largest_over_processes(int64_t value) {
    int64_t largest = 0;
    MPI_Allreduce(&value, &largest, 1, MPI_INT64_T, MPI_MAX, MPI_COMM_WORLD);
    return largest;
}

int64_t smallest_over_processes(int64_t value) { return -largest_over_processes(-value); }

int64_t elements(const Shape& shape) {
    return std::accumulate(shape.begin(), shape.end(), int64_t{1}, std::multiplies<>());
}

// The doubles of one plane of the first dimension.
int64_t plane_of(const Shape& shape) { return elements(shape) / shape[0]; }

// Planes start .. start + count - 1 of the whole array.
Series slab_of(const Series& whole, int64_t start, int64_t count, int64_t plane) {
    const auto first = static_cast<std::ptrdiff_t>(start * plane);
    const auto last = static_cast<std::ptrdiff_t>((start + count) * plane);
    return Series{std::vector<double>(whole.re.begin() + first, whole.re.begin() + last),
                  std::vector<double>(whole.im.begin() + first, whole.im.begin() + last)};
}

// The distributed transform of the whole array by this process alone.
Series one_process_reference(Series x, const Shape& shape, int16_t direction) {
    mixedradix_mpi_plan* plan = nullptr;
    int32_t local_n0 = 0;
    int32_t local_start0 = 0;
    EXPECT_EQ(mixedradix_mpi_plan_create(&plan, MPI_COMM_SELF, static_cast<int>(shape.size()), shape.data(),
                                         direction, MIXEDRADIX_FAITHFUL, &local_n0, &local_start0),
              MIXEDRADIX_OK);
    EXPECT_EQ(mixedradix_mpi_execute(plan, x.re.data(), x.im.data()), MIXEDRADIX_OK);
    mixedradix_mpi_plan_destroy(plan);
    return x;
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

// Arrays beyond 2^31 - 1 elements are planned (the engine's limit holds for
// each local call only) and report their slabs; creating the plan allocates
// no data-sized memory, so one machine plans what it could never hold.
TEST(MpiTransform, PlansArraysBeyond2To31ElementsWithoutTheirData) {
    const int p = processes();
    const Shape table[] = {
        {2048, 1024, 1024},                // 2^31 elements
        {65536, 65536},                    // 2^32 in two dimensions
        {3, 1024, 1024, 1024},             // 1.5 * 2^31 with fewer planes than 4 or 6 processes
        {2048, 2048, 2048, 2048, 2048, 16} // 2^59, the largest: the third dimension's blocks beyond 2^31
    };
    for (const Shape& shape : table) {
        for (int16_t direction : {-1, 1}) {
            Distributed made = plan_for(shape, direction);
            ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK) << ::testing::PrintToString(shape);
            const int64_t want_count = shape[0] / p + (self() < shape[0] % p ? 1 : 0);
            const int64_t want_start = int64_t{shape[0] / p} * self() + std::min<int64_t>(self(), shape[0] % p);
            EXPECT_EQ(largest_over_processes(made.local_n0 != want_count || made.local_start0 != want_start), 0)
                << ::testing::PrintToString(shape);
            EXPECT_GT(mixedradix_mpi_plan_bytes(made.plan), 0u);
            mixedradix_mpi_plan_destroy(made.plan);
        }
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

            const std::vector<oracle::Complex> want = fftw_oracle::dft(whole, shape, direction);
            const Series same = one_process_reference(whole, shape, direction);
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
        long double worst = 0;
        long double norm = 0;
        for (std::size_t k = 0; k < local.re.size(); ++k) {
            const oracle::Complex x(original.re[k], original.im[k]);
            worst = std::max(worst, std::abs(oracle::Complex(local.re[k], local.im[k]) -
                                             static_cast<long double>(n) * x));
            norm += std::norm(static_cast<long double>(n) * x);
        }
        long double largest = 0;
        MPI_Allreduce(&worst, &largest, 1, MPI_LONG_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
        const long double rms = std::sqrt(sum_over_processes(norm) / static_cast<long double>(n));
        EXPECT_LT(static_cast<double>(largest / rms), oracle::round_trip_bound(n))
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

// The memory the header states: the gathered columns of both components,
// 16 * n * width bytes (piece the largest divisor of inner up to 8 doubles,
// width the largest multiple of it up to 32 dividing inner, n the longer of
// n0, when this process transforms the first dimension, and n1, when its
// planes need gathering), and 8 * n bytes of run starts;
// then, with shares of n0 proportional to those of n1, one part of one
// component (local_n0 x ceil(n1 / P) x inner doubles; none with one
// process), otherwise 8 * T bytes, or 16 * T when the exchanged block
// (T elements) is larger than the slab (L).
TEST(MpiTransform, HoldsTheStatedExchangeMemory) {
    constexpr std::size_t bookkeeping_bytes = 65536;  // the plan record, local plans and datatypes
    const int64_t p = processes();
    std::vector<Shape> sizes = shapes();
    sizes.push_back({64, 64, 64});  // 4 MiB of data: no data-sized block may hide in the margin
    sizes.push_back({66, 64, 16});  // the all-to-all exchange with 2 and 4 processes
    for (const Shape& shape : sizes) {
        Distributed made = plan_for(shape, -1);
        ASSERT_EQ(largest_over_processes(made.status), MIXEDRADIX_OK);
        const int64_t inner = plane_of(shape) / shape[1];
        const auto share = [p](int64_t n, int64_t q) { return n / p + (q < n % p ? 1 : 0); };
        bool proportional = true;
        for (int64_t q = 0; q < p; ++q)
            proportional = proportional && share(shape[0], q) * share(shape[1], 0) == share(shape[0], 0) * share(shape[1], q);
        const int64_t local_n1 = share(shape[1], self());
        const int64_t slab = made.local_n0 * plane_of(shape);
        const int64_t block = shape[0] * local_n1 * inner;
        std::size_t stated = 0;
        int64_t piece = 8;
        while (inner % piece != 0) --piece;
        int64_t width = 32 / piece * piece;
        while (width > piece && inner % width != 0) width -= piece;
        const int64_t longest = std::max<int64_t>(block > 0 ? shape[0] : 0, slab > 0 && piece < inner ? shape[1] : 0);
        stated = static_cast<std::size_t>(16 * longest * width + 8 * longest);
        if (proportional) {
            stated += static_cast<std::size_t>(p == 1 ? 0 : 8 * made.local_n0 * share(shape[1], 0) * inner);
        } else {
            stated += static_cast<std::size_t>(block * (block > slab ? 16 : 8));
        }
        const std::size_t bytes = mixedradix_mpi_plan_bytes(made.plan);
        EXPECT_GE(bytes, stated) << ::testing::PrintToString(shape);
        EXPECT_LT(bytes, stated + bookkeeping_bytes + 64 * static_cast<std::size_t>(p) + 1)
            << ::testing::PrintToString(shape);
        mixedradix_mpi_plan_destroy(made.plan);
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

// MPI around the test run; only the first process prints, and every process
// fails together because every verdict is reduced over all of them.
int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (self() != 0) {
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        delete listeners.Release(listeners.default_result_printer());
    }
    const int result = RUN_ALL_TESTS();
    MPI_Finalize();
    return result;
}

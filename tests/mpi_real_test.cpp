// The distributed real transforms (r2c and c2r) on every grid of the process
// count and in every layout of their complex side (natural, transposed, low
// memory): each process's half spectrum against FFTW in long double on the
// whole real array, c2r giving back the count times the real array, bit for
// bit the same transform in one process, round trips through the transposed
// layout, threads giving the same bits, and refusals as one status on every
// process. Odd and even last dimensions, the shortest (2) included.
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
    bool every_grid;  // false: the plan's choice and one pencil grid
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {{12, 10}, true},        // two dimensions, even last: slabs split the 6 columns of the half spectrum
        {{7, 9}, true},          // odd last, uneven shares
        {{5, 4}, true},          // low memory through its block on 2 processes
        {{6, 5, 4}, true},       // 3-D, even last
        {{5, 7, 3}, true},       // 3-D, odd last: 2 columns for up to 6 processes' pencils
        {{2, 12, 8}, true},      // fewer planes than processes: pencils
        {{3, 2, 16}, true},      // processes without a middle or output box
        {{4, 6, 2}, true},       // the shortest last dimension: a row of 2 reals, 2 coefficients
        {{3, 4, 5, 6}, true},    // 4-D: runs of the last dimension in every exchanged part
        {{4, 3, 300}, false},    // rows of 151 coefficients, a few per call with a shorter last call
        {{3, 2, 5, 257}, false}  // odd rows of a prime length beyond 23 (the engine's any-length rows)
    };
    return table;
}

// A shape's half spectrum: the last dimension n -> n/2 + 1.
Shape half_of(const Shape& shape) {
    Shape half = shape;
    half.back() = shape.back() / 2 + 1;
    return half;
}

std::vector<Grid> grids_of(const Case& c) {
    std::vector<Grid> grids = grids_for(static_cast<int>(c.shape.size()), processes());
    if (!c.every_grid && grids.size() > 2) grids.erase(grids.begin() + 1, grids.end() - 1);
    return grids;
}

// The flags of a case: the local plans' (faithful, or any length for a
// last dimension the faithful rows do not serve) and the layout's.
unsigned flags_of(const Shape& shape, unsigned layout) {
    const bool served = shape.back() != 257;
    return layout | (served ? MIXEDRADIX_FAITHFUL : MIXEDRADIX_ANY_LENGTH);
}

struct Layout {
    unsigned flags;
    const char* name;
};

// The layouts of each kind's complex side: the output of r2c, the input of c2r.
const Layout r2c_layouts[] = {{0, "natural"},
                              {MIXEDRADIX_MPI_OVERLAP, "natural, overlapped first exchange"},
                              {MIXEDRADIX_MPI_TRANSPOSED_OUT, "transposed output"},
                              {MIXEDRADIX_MPI_TRANSPOSED_OUT | MIXEDRADIX_MPI_OVERLAP, "transposed output, overlapped"},
                              {MIXEDRADIX_MPI_LOW_MEMORY, "low memory"}};
const Layout c2r_layouts[] = {{0, "natural"},
                              {MIXEDRADIX_MPI_OVERLAP, "natural, overlapped first exchange"},
                              {MIXEDRADIX_MPI_TRANSPOSED_IN, "transposed input"},
                              {MIXEDRADIX_MPI_LOW_MEMORY, "low memory"}};

bool serves(const Layout& layout, Grid grid) { return layout.flags != MIXEDRADIX_MPI_LOW_MEMORY || grid[1] <= 1; }

std::string describe(const Shape& shape, Grid grid, const char* layout) {
    return ::testing::PrintToString(shape) + " grid " + std::to_string(grid[0]) + "x" + std::to_string(grid[1]) +
           " " + layout;
}

// A real plan with its status.
struct RealPlan {
    mixedradix_mpi_plan* plan = nullptr;
    int status = -1;
    RealPlan(bool r2c, const Shape& shape, unsigned flags, Grid grid, MPI_Comm comm = MPI_COMM_WORLD) {
        const int rank = static_cast<int>(shape.size());
        status = r2c ? mixedradix_mpi_plan_dft_r2c(&plan, comm, rank, shape.data(), flags, grid.data())
                     : mixedradix_mpi_plan_dft_c2r(&plan, comm, rank, shape.data(), flags, grid.data());
    }
    RealPlan(const RealPlan&) = delete;
    RealPlan& operator=(const RealPlan&) = delete;
    ~RealPlan() { mixedradix_mpi_plan_destroy(plan); }
};

// The real values of `whole` (row-major, of shape) that a box of the real
// side holds, laid row by row at the pitch of the complex rows (2 * (n/2 +
// 1) doubles) in an array of `doubles`.
std::vector<double> padded_rows(const std::vector<double>& whole, const Shape& shape, const Box& box,
                                int64_t doubles) {
    std::vector<double> data(static_cast<std::size_t>(doubles), 0.0);
    const int64_t n = shape.back();
    const int64_t pitch = 2 * (n / 2 + 1);
    const std::vector<int64_t> positions = positions_of(shape, box);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const auto row = static_cast<int64_t>(k) / n;
        data[static_cast<std::size_t>(row * pitch + static_cast<int64_t>(k) % n)] =
            whole[static_cast<std::size_t>(positions[k])];
    }
    return data;
}

// The values of the padded rows, in the box's order.
std::vector<double> unpadded(const std::vector<double>& data, const Shape& shape, const Box& box) {
    const int64_t n = shape.back();
    const int64_t pitch = 2 * (n / 2 + 1);
    std::vector<double> values(static_cast<std::size_t>(box.elements()));
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto row = static_cast<int64_t>(k) / n;
        values[k] = data[static_cast<std::size_t>(row * pitch + static_cast<int64_t>(k) % n)];
    }
    return values;
}

// The half spectrum's values a complex box holds, as interleaved pairs in an
// array of `doubles`; half holds the whole half spectrum.
std::vector<double> pairs_of(const Series& half, const Shape& half_shape, const Box& box, int64_t doubles) {
    std::vector<double> data(static_cast<std::size_t>(doubles), 0.0);
    const std::vector<int64_t> positions = positions_of(half_shape, box);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        data[2 * k] = half.re[static_cast<std::size_t>(positions[k])];
        data[2 * k + 1] = half.im[static_cast<std::size_t>(positions[k])];
    }
    return data;
}

// The whole half spectrum of FFTW's full one.
Series half_spectrum(const std::vector<oracle::Complex>& full, const Shape& shape) {
    const int64_t n = shape.back();
    const int64_t h = n / 2 + 1;
    Series half;
    for (std::size_t at = 0; at < full.size(); ++at) {
        if (static_cast<int64_t>(at) % n >= h) continue;
        half.re.push_back(static_cast<double>(full[at].real()));
        half.im.push_back(static_cast<double>(full[at].imag()));
    }
    return half;
}

// A whole real array and its spectrum by FFTW (the array as complex values
// of zero imaginary part).
struct RealCase {
    std::vector<double> real;
    std::vector<oracle::Complex> spectrum;
    Series half;
    RealCase(const Shape& shape, uint32_t seed) {
        Series whole = oracle::random_series(static_cast<std::size_t>(elements(shape)), seed);
        real = whole.re;
        std::fill(whole.im.begin(), whole.im.end(), 0.0);
        spectrum = fftw_dft(whole, shape, -1);
        half = half_spectrum(spectrum, shape);
    }
};

// r2c of the real array's input box on `made`: the data after the execute.
std::vector<double> run_r2c(const RealPlan& made, const RealCase& c, const Shape& shape, int& status) {
    const Box in = box_of(made.plan, MIXEDRADIX_MPI_INPUT, static_cast<int>(shape.size()));
    std::vector<double> data = padded_rows(c.real, shape, in, 2 * mixedradix_mpi_local_size(made.plan));
    status = mixedradix_mpi_execute_r2c(made.plan, data.empty() ? nullptr : data.data());
    return data;
}

// c2r of the half spectrum's input box on `made`: the data after the execute.
std::vector<double> run_c2r(const RealPlan& made, const RealCase& c, const Shape& shape, int& status) {
    const Box in = box_of(made.plan, MIXEDRADIX_MPI_INPUT, static_cast<int>(shape.size()));
    std::vector<double> data = pairs_of(c.half, half_of(shape), in, 2 * mixedradix_mpi_local_size(made.plan));
    status = mixedradix_mpi_execute_c2r(made.plan, data.empty() ? nullptr : data.data());
    return data;
}

// The same transform in one process (flags without the layout's, but for a
// transposed input, which transforms in its own order), sent to all.
std::vector<double> one_process_result(bool r2c, const RealCase& c, const Shape& shape, unsigned flags) {
    std::vector<double> data;
    int64_t doubles = 0;
    if (self() == 0) {
        const RealPlan made(r2c, shape, flags & ~(MIXEDRADIX_MPI_TRANSPOSED_OUT | MIXEDRADIX_MPI_LOW_MEMORY),
                            {1, 1}, MPI_COMM_SELF);
        int status = -1;
        if (made.status == MIXEDRADIX_OK) data = r2c ? run_r2c(made, c, shape, status) : run_c2r(made, c, shape, status);
        doubles = static_cast<int64_t>(data.size());
    }
    MPI_Bcast(&doubles, 1, MPI_INT64_T, 0, MPI_COMM_WORLD);
    data.resize(static_cast<std::size_t>(doubles));
    MPI_Bcast(data.data(), static_cast<int>(doubles), MPI_DOUBLE, 0, MPI_COMM_WORLD);
    return data;
}

TEST(MpiReal, R2cAgreesWithFftwAndGivesOneProcessBits) {
    for (const Case& c : cases()) {
        const Shape& shape = c.shape;
        const Shape half_shape = half_of(shape);
        const int rank = static_cast<int>(shape.size());
        const RealCase data(shape, static_cast<uint32_t>(elements(shape) + 3));
        for (const Layout& layout : r2c_layouts) {
            const unsigned flags = flags_of(shape, layout.flags);
            const std::vector<double> same = one_process_result(true, data, shape, flags);
            for (const Grid& grid : grids_of(c)) {
                if (!serves(layout, grid)) continue;
                const RealPlan made(true, shape, flags, grid);
                ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK)) << describe(shape, grid, layout.name);
                int status = -1;
                const std::vector<double> got = run_r2c(made, data, shape, status);
                ASSERT_TRUE(everywhere(status == MIXEDRADIX_OK)) << describe(shape, grid, layout.name);
                const std::vector<int64_t> positions =
                    positions_of(half_shape, box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank));
                long double error = 0;
                long double norm = 0;
                int64_t differing = 0;
                for (std::size_t k = 0; k < positions.size(); ++k) {
                    const auto at = static_cast<std::size_t>(positions[k]);
                    const oracle::Complex want(data.half.re[at], data.half.im[at]);
                    error += std::norm(oracle::Complex(got[2 * k], got[2 * k + 1]) - want);
                    norm += std::norm(want);
                    differing += (got[2 * k] != same[2 * at]) + (got[2 * k + 1] != same[2 * at + 1]);
                }
                const auto rms = static_cast<double>(std::sqrt(sum_over_processes(error) / sum_over_processes(norm)));
                EXPECT_LT(rms, oracle::rms_error_bound(elements(shape))) << describe(shape, grid, layout.name);
                EXPECT_EQ(largest_over_processes(differing), 0) << describe(shape, grid, layout.name);
            }
        }
    }
}

// c2r of FFTW's half spectrum: the count times the real array, in the real
// output box of natural rows.
TEST(MpiReal, C2rReturnsTheCountTimesTheRealArrayAndGivesOneProcessBits) {
    for (const Case& c : cases()) {
        const Shape& shape = c.shape;
        const int rank = static_cast<int>(shape.size());
        const int64_t n = elements(shape);
        const RealCase data(shape, static_cast<uint32_t>(n + 5));
        for (const Layout& layout : c2r_layouts) {
            const unsigned flags = flags_of(shape, layout.flags);
            const std::vector<double> same = one_process_result(false, data, shape, flags);
            for (const Grid& grid : grids_of(c)) {
                if (!serves(layout, grid)) continue;
                const RealPlan made(false, shape, flags, grid);
                ASSERT_TRUE(everywhere(made.status == MIXEDRADIX_OK)) << describe(shape, grid, layout.name);
                int status = -1;
                const std::vector<double> got_rows = run_c2r(made, data, shape, status);
                ASSERT_TRUE(everywhere(status == MIXEDRADIX_OK)) << describe(shape, grid, layout.name);
                const Box out = box_of(made.plan, MIXEDRADIX_MPI_OUTPUT, rank);
                const std::vector<double> got = unpadded(got_rows, shape, out);
                const Box everything{std::vector<int64_t>(static_cast<std::size_t>(rank), 0),
                                     std::vector<int64_t>(shape.begin(), shape.end())};
                const std::vector<double> same_values = unpadded(same, shape, everything);
                const std::vector<int64_t> positions = positions_of(shape, out);
                long double worst = 0;
                long double norm = 0;
                int64_t differing = 0;
                for (std::size_t k = 0; k < positions.size(); ++k) {
                    const auto at = static_cast<std::size_t>(positions[k]);
                    const long double want = static_cast<long double>(n) * data.real[at];
                    worst = std::max(worst, std::abs(got[k] - want));
                    norm += want * want;
                    differing += got[k] != same_values[at];
                }
                long double largest = 0;
                MPI_Allreduce(&worst, &largest, 1, MPI_LONG_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
                const long double rms = std::sqrt(sum_over_processes(norm) / static_cast<long double>(n));
                EXPECT_LT(static_cast<double>(largest / rms), oracle::round_trip_bound(n))
                    << describe(shape, grid, layout.name);
                EXPECT_EQ(largest_over_processes(differing), 0) << describe(shape, grid, layout.name);
            }
        }
    }
}

// r2c into the transposed output, c2r from the transposed input, on one
// array: the count times the real array, in the natural rows.
TEST(MpiReal, TransposedRoundTripsReturnTheCountTimesTheInput) {
    for (const Case& c : cases()) {
        const Shape& shape = c.shape;
        const int rank = static_cast<int>(shape.size());
        const int64_t n = elements(shape);
        const RealCase data(shape, 17);
        for (const Grid& grid : grids_of(c)) {
            const RealPlan forward(true, shape, flags_of(shape, MIXEDRADIX_MPI_TRANSPOSED_OUT), grid);
            const RealPlan inverse(false, shape, flags_of(shape, MIXEDRADIX_MPI_TRANSPOSED_IN), grid);
            ASSERT_TRUE(everywhere(forward.status == MIXEDRADIX_OK && inverse.status == MIXEDRADIX_OK));
            const Box in = box_of(forward.plan, MIXEDRADIX_MPI_INPUT, rank);
            const Box out = box_of(inverse.plan, MIXEDRADIX_MPI_OUTPUT, rank);
            EXPECT_TRUE(everywhere(in.starts == out.starts && in.counts == out.counts));
            const int64_t doubles =
                2 * std::max(mixedradix_mpi_local_size(forward.plan), mixedradix_mpi_local_size(inverse.plan));
            std::vector<double> rows = padded_rows(data.real, shape, in, doubles);
            double* at = rows.empty() ? nullptr : rows.data();
            int status = mixedradix_mpi_execute_r2c(forward.plan, at);
            status = std::max(status, mixedradix_mpi_execute_c2r(inverse.plan, at));
            ASSERT_TRUE(everywhere(status == MIXEDRADIX_OK)) << describe(shape, grid, "round trip");
            const std::vector<double> zeros(static_cast<std::size_t>(in.elements()), 0.0);
            const Series original{part_of(Series{data.real, data.real}, shape, in).re, zeros};
            EXPECT_LT(round_trip_error(original, unpadded(rows, shape, in), zeros, n), oracle::round_trip_bound(n))
                << describe(shape, grid, "round trip");
        }
    }
}

// Threads inside each process share the rows: the same bits as one thread.
TEST(MpiReal, ThreadsInsideAProcessGiveTheSameBits) {
    const Shape shape = {16, 12, 40};
    const RealCase data(shape, 23);
    for (const Grid& grid : std::vector<Grid>{{processes(), 1}, {1, processes()}}) {
        for (const bool r2c : {true, false}) {
            const RealPlan single(r2c, shape, MIXEDRADIX_FAITHFUL, grid);
            const RealPlan threaded(r2c, shape, MIXEDRADIX_FAITHFUL, grid);
            ASSERT_TRUE(everywhere(single.status == MIXEDRADIX_OK && threaded.status == MIXEDRADIX_OK));
            ASSERT_EQ(mixedradix_mpi_plan_set_threads(threaded.plan, 3), MIXEDRADIX_OK);
            int status = -1;
            int threaded_status = -1;
            const std::vector<double> want = r2c ? run_r2c(single, data, shape, status) : run_c2r(single, data, shape, status);
            const std::vector<double> got =
                r2c ? run_r2c(threaded, data, shape, threaded_status) : run_c2r(threaded, data, shape, threaded_status);
            EXPECT_TRUE(everywhere(status == MIXEDRADIX_OK && threaded_status == MIXEDRADIX_OK && got == want))
                << describe(shape, grid, r2c ? "r2c threads" : "c2r threads");
        }
    }
}

// Refusals, the same status on every process: a transposed real side, an
// execute of another kind, a last dimension whose rows the faithful engine
// does not serve, kinds that differ between processes.
TEST(MpiReal, RefusalsAreTheSameStatusOnEveryProcess) {
    const Shape shape = {6, 4, 10};
    const RealPlan transposed_real_in(true, shape, MIXEDRADIX_MPI_TRANSPOSED_IN, {0, 0});
    const RealPlan transposed_real_out(false, shape, MIXEDRADIX_MPI_TRANSPOSED_OUT, {0, 0});
    EXPECT_TRUE(everywhere(transposed_real_in.status == MIXEDRADIX_ERROR_ARGUMENTS && transposed_real_in.plan == nullptr));
    EXPECT_TRUE(everywhere(transposed_real_out.status == MIXEDRADIX_ERROR_ARGUMENTS && transposed_real_out.plan == nullptr));

    // Rows of 58 reals transform 29 points, of 29 reals 29: a prime factor
    // the faithful passes do not take; 46 reals (23 points) are served.
    const struct {
        Shape shape;
        int status;
    } lengths[] = {{{4, 58}, MIXEDRADIX_ERROR_PRIME_FACTOR},
                   {{4, 29}, MIXEDRADIX_ERROR_PRIME_FACTOR},
                   {{4, 46}, MIXEDRADIX_OK},
                   {{4, 1}, MIXEDRADIX_ERROR_LENGTH}};
    for (const auto& l : lengths) {
        for (const bool r2c : {true, false}) {
            const RealPlan made(r2c, l.shape, MIXEDRADIX_FAITHFUL, {0, 0});
            EXPECT_TRUE(everywhere(made.status == l.status)) << ::testing::PrintToString(l.shape);
        }
    }

    const RealPlan forward(true, shape, 0, {0, 0});
    const RealPlan inverse(false, shape, 0, {0, 0});
    const Plan complex(shape, -1, 0, {0, 0});
    ASSERT_TRUE(everywhere(forward.status == MIXEDRADIX_OK && inverse.status == MIXEDRADIX_OK &&
                           complex.status == MIXEDRADIX_OK));
    std::vector<double> data(static_cast<std::size_t>(2 * mixedradix_mpi_local_size(complex.plan) + 2), 1.0);
    std::vector<double> other(data.size(), 1.0);
    const std::vector<double> before = data;
    const int statuses[] = {
        mixedradix_mpi_execute(forward.plan, data.data(), other.data()),
        mixedradix_mpi_execute_interleaved(forward.plan, data.data()),
        mixedradix_mpi_execute_c2r(forward.plan, data.data()),
        mixedradix_mpi_execute_r2c(inverse.plan, data.data()),
        mixedradix_mpi_execute_r2c(complex.plan, data.data()),
        mixedradix_mpi_execute_c2r(complex.plan, data.data()),
        mixedradix_mpi_execute_r2c(nullptr, data.data()),
    };
    for (const int status : statuses) EXPECT_TRUE(everywhere(status == MIXEDRADIX_ERROR_ARGUMENTS));
    EXPECT_TRUE(everywhere(data == before));

    // Null data where a process holds a part: refused by every process.
    const int null_status = mixedradix_mpi_execute_r2c(forward.plan, self() == 0 ? nullptr : data.data());
    EXPECT_TRUE(everywhere(null_status == MIXEDRADIX_ERROR_ARGUMENTS));

    if (processes() > 1) {
        // One process plans r2c, the others c2r: the kinds disagree.
        const RealPlan mixed(self() != 0, shape, 0, {0, 0});
        EXPECT_TRUE(everywhere(mixed.status == MIXEDRADIX_MPI_ERROR_DISAGREEMENT && mixed.plan == nullptr));
        // One process plans the complex transform, the others r2c.
        mixedradix_mpi_plan* plan = nullptr;
        const int32_t sizes[] = {6, 4, 10};
        const int status = self() == 0 ? mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, 3, sizes, -1, 0, nullptr)
                                       : mixedradix_mpi_plan_dft_r2c(&plan, MPI_COMM_WORLD, 3, sizes, 0, nullptr);
        EXPECT_TRUE(everywhere(status == MIXEDRADIX_MPI_ERROR_DISAGREEMENT && plan == nullptr));
        mixedradix_mpi_plan_destroy(plan);
    }
}

}  // namespace

// Times the distributed 3-D transform of this engine (split arrays) or
// FFTW's MPI transform (interleaved), in place, natural output layout unless
// asked otherwise, on an n0 x n1 x n2 complex double array spread over the
// processes it is started on, and reports the peak resident memory of each
// process.
//
//   mpirun -np P mpi_benchmark [--engine mixedradix|fftw] [--fftw-plan measure|estimate]
//                              [--transposed] [--low-memory] [--overlap] [--interleaved] [--real]
//                              [--shape n0xn1xn2 | --size n] [--grid p0xp1] [--threads t] [--runs r]
//
// --transposed: this engine's MIXEDRADIX_MPI_TRANSPOSED_OUT, FFTW's
// FFTW_MPI_TRANSPOSED_OUT (--fftw-transposed-out is the same). --low-memory,
// --interleaved, --grid and --threads: this engine's MIXEDRADIX_MPI_LOW_MEMORY,
// interleaved pairs (mixedradix_mpi_execute_interleaved), process grid
// (default: the plan's choice) and threads per process. --overlap: this
// engine's MIXEDRADIX_MPI_OVERLAP (the first exchange in chunks, overlapped
// with the transforms before it). --real: the real
// to complex transform of an n0 x n1 x n2 real array instead, in place on
// rows padded to 2 * (n2/2 + 1) doubles (this engine's
// mixedradix_mpi_plan_dft_r2c, FFTW's fftw_mpi_plan_dft_r2c_3d).
//
// One engine per run, so each process's peak (VmHWM) is that engine's alone.
// Method: plan, one warm-up transform, then r timed forward transforms, each
// on freshly filled data between barriers; a run's time is the slowest
// process's. Prints one Markdown table row: engine, processes, shape, layout
// and grid, planning seconds, best, median and worst seconds, the largest
// VmHWM over the processes and the largest resident size after MPI_Init
// (before any data), in MiB, and the largest local data in MiB.
#include <fftw3-mpi.h>
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;
constexpr int default_size = 256;
constexpr int default_runs = 5;

struct Options {
    std::string engine = "mixedradix";
    unsigned fftw_flags = FFTW_MEASURE;
    bool transposed = false;
    bool low_memory = false;
    bool overlap = false;
    bool interleaved = false;
    bool real = false;
    int32_t shape[3] = {default_size, default_size, default_size};
    int grid[2] = {0, 0};
    int threads = 1;
    int runs = default_runs;
};

// A field of /proc/self/status ("VmHWM:", "VmRSS:") in bytes, 0 if absent.
double status_bytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    double bytes = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            bytes = std::strtod(line + length, nullptr) * 1024.0;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}

double largest(double value) {
    double result = 0;
    MPI_Allreduce(&value, &result, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    return result;
}

// Fills count complex values (re at re[k * step], im at im[k * step]) from a
// seed that depends on the process.
void fill(double* re, double* im, std::ptrdiff_t count, std::ptrdiff_t step, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        re[k * step] = uniform(generator);
        im[k * step] = uniform(generator);
    }
}

// The timed runs: fresh data, barrier, transform, slowest process's time.
template <class Refill, class Transform>
std::vector<double> timed_runs(int runs, Refill refill, Transform transform) {
    refill();
    transform();  // warm-up
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        refill();
        MPI_Barrier(MPI_COMM_WORLD);
        const double start = MPI_Wtime();
        transform();
        seconds.push_back(largest(MPI_Wtime() - start));
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

struct Outcome {
    std::string name;
    std::string grid = "-";
    double plan_seconds = 0;
    std::vector<double> seconds;
    double local_bytes = 0;
    bool ok = false;
};

Outcome run_mixedradix(const Options& options, int self) {
    Outcome outcome;
    outcome.name = std::string("mixedradix") + (options.transposed ? ", transposed out" : "") +
                   (options.low_memory ? ", low memory" : "") + (options.overlap ? ", overlap" : "") + (options.interleaved ? ", interleaved" : "") +
                   (options.real ? ", r2c" : "") +
                   (options.threads > 1 ? ", " + std::to_string(options.threads) + " threads" : "");
    mixedradix_mpi_plan* plan = nullptr;
    const unsigned flags = (options.transposed ? unsigned{MIXEDRADIX_MPI_TRANSPOSED_OUT} : 0u) |
                           (options.low_memory ? unsigned{MIXEDRADIX_MPI_LOW_MEMORY} : 0u) |
                           (options.overlap ? unsigned{MIXEDRADIX_MPI_OVERLAP} : 0u);
    const double start = MPI_Wtime();
    int status = options.real
                     ? mixedradix_mpi_plan_dft_r2c(&plan, MPI_COMM_WORLD, 3, options.shape, flags, options.grid)
                     : mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, 3, options.shape, -1, flags, options.grid);
    if (status == MIXEDRADIX_OK && options.threads > 1) status = mixedradix_mpi_plan_set_threads(plan, options.threads);
    outcome.plan_seconds = largest(MPI_Wtime() - start);
    if (status != MIXEDRADIX_OK) {
        if (self == 0) std::fprintf(stderr, "plan: %s\n", mixedradix_mpi_status_message(status));
        mixedradix_mpi_plan_destroy(plan);
        return outcome;
    }
    int grid[2] = {0, 0};
    mixedradix_mpi_plan_grid(plan, grid);
    outcome.grid = std::to_string(grid[0]) + "x" + std::to_string(grid[1]);
    int64_t starts[3];
    int64_t counts[3];
    mixedradix_mpi_local_box(plan, MIXEDRADIX_MPI_INPUT, starts, counts);
    const auto count = static_cast<std::ptrdiff_t>(counts[0] * counts[1] * counts[2]);
    const auto room = static_cast<std::size_t>(std::max<int64_t>(mixedradix_mpi_local_size(plan), 1));
    // Split arrays, or the pairs in the first array (twice as long; the
    // padded real rows of r2c, filled whole).
    const bool pairs = options.interleaved || options.real;
    std::vector<double> re(pairs ? 2 * room : room);
    std::vector<double> im(pairs ? 0 : room);
    outcome.local_bytes = largest(2.0 * static_cast<double>(room) * sizeof(double));
    int failures = 0;
    outcome.seconds = timed_runs(
        options.runs,
        [&] {
            if (options.real) {
                fill(re.data(), re.data() + 1, static_cast<std::ptrdiff_t>(room), 2, 17u + static_cast<unsigned>(self));
            } else if (options.interleaved) {
                fill(re.data(), re.data() + 1, count, 2, 17u + static_cast<unsigned>(self));
            } else {
                fill(re.data(), im.data(), count, 1, 17u + static_cast<unsigned>(self));
            }
        },
        [&] {
            const int status = options.real          ? mixedradix_mpi_execute_r2c(plan, re.data())
                               : options.interleaved ? mixedradix_mpi_execute_interleaved(plan, re.data())
                                                     : mixedradix_mpi_execute(plan, re.data(), im.data());
            failures += status != MIXEDRADIX_OK;
        });
    mixedradix_mpi_plan_destroy(plan);
    outcome.ok = failures == 0;
    return outcome;
}

Outcome run_fftw(const Options& options, int self) {
    Outcome outcome;
    outcome.name = std::string("FFTW MPI ") + (options.fftw_flags == FFTW_MEASURE ? "measure" : "estimate") +
                   (options.transposed ? ", transposed out" : "") + (options.real ? ", r2c" : "");
    fftw_mpi_init();
    const ptrdiff_t n0 = options.shape[0];
    const ptrdiff_t n1 = options.shape[1];
    // r2c: the complex array's last dimension, and the plan made on the real shape below.
    const ptrdiff_t n2 = options.real ? options.shape[2] / 2 + 1 : options.shape[2];
    ptrdiff_t local_n0 = 0;
    ptrdiff_t local_start0 = 0;
    ptrdiff_t local_n1 = 0;
    ptrdiff_t local_start1 = 0;
    const ptrdiff_t allocated =
        options.transposed ? fftw_mpi_local_size_3d_transposed(n0, n1, n2, MPI_COMM_WORLD, &local_n0, &local_start0,
                                                               &local_n1, &local_start1)
                           : fftw_mpi_local_size_3d(n0, n1, n2, MPI_COMM_WORLD, &local_n0, &local_start0);
    fftw_complex* data = fftw_alloc_complex(static_cast<std::size_t>(std::max<ptrdiff_t>(allocated, 1)));
    const unsigned flags = options.fftw_flags | (options.transposed ? FFTW_MPI_TRANSPOSED_OUT : 0u);
    const double start = MPI_Wtime();
    fftw_plan plan = options.real ? fftw_mpi_plan_dft_r2c_3d(n0, n1, options.shape[2], &data[0][0], data,
                                                             MPI_COMM_WORLD, flags)
                                  : fftw_mpi_plan_dft_3d(n0, n1, n2, data, data, MPI_COMM_WORLD, FFTW_FORWARD, flags);
    outcome.plan_seconds = largest(MPI_Wtime() - start);
    if (plan == nullptr) {
        if (self == 0) std::fprintf(stderr, "FFTW MPI made no plan\n");
        fftw_free(data);
        return outcome;
    }
    const std::ptrdiff_t count = local_n0 * n1 * n2;
    outcome.local_bytes = largest(static_cast<double>(allocated) * sizeof(fftw_complex));
    outcome.seconds = timed_runs(
        options.runs, [&] { fill(&data[0][0], &data[0][1], count, 2, 17u + static_cast<unsigned>(self)); },
        [&] { fftw_execute(plan); });
    fftw_destroy_plan(plan);
    fftw_free(data);
    fftw_mpi_cleanup();
    outcome.ok = true;
    return outcome;
}

// "AxB" or "AxBxC" into values; false unless every part is a positive number.
bool parse_product(const std::string& text, int parts, int* values) {
    std::size_t at = 0;
    for (int p = 0; p < parts; ++p) {
        const std::size_t end = p + 1 < parts ? text.find('x', at) : text.size();
        if (end == std::string::npos || end == at) return false;
        const int value = std::atoi(text.substr(at, end - at).c_str());
        if (value < 1) return false;
        values[p] = value;
        at = end + 1;
    }
    return true;
}

bool parse(int argc, char** argv, Options& options) {
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const bool has_value = a + 1 < argc;
        if (arg == "--engine" && has_value) {
            options.engine = argv[++a];
        } else if (arg == "--fftw-plan" && has_value) {
            const std::string plan = argv[++a];
            if (plan != "measure" && plan != "estimate") return false;
            options.fftw_flags = plan == "measure" ? FFTW_MEASURE : FFTW_ESTIMATE;
        } else if (arg == "--transposed" || arg == "--fftw-transposed-out") {
            options.transposed = true;
        } else if (arg == "--low-memory") {
            options.low_memory = true;
        } else if (arg == "--overlap") {
            options.overlap = true;
        } else if (arg == "--interleaved") {
            options.interleaved = true;
        } else if (arg == "--real") {
            options.real = true;
        } else if (arg == "--size" && has_value) {
            const int n = std::atoi(argv[++a]);
            if (n < 2) return false;
            options.shape[0] = options.shape[1] = options.shape[2] = n;
        } else if (arg == "--shape" && has_value) {
            int values[3];
            if (!parse_product(argv[++a], 3, values)) return false;
            for (int d = 0; d < 3; ++d) options.shape[d] = values[d];
        } else if (arg == "--grid" && has_value) {
            if (!parse_product(argv[++a], 2, options.grid)) return false;
        } else if (arg == "--threads" && has_value) {
            options.threads = std::atoi(argv[++a]);
        } else if (arg == "--runs" && has_value) {
            options.runs = std::atoi(argv[++a]);
        } else {
            return false;
        }
    }
    return (options.engine == "mixedradix" || options.engine == "fftw") && options.runs >= 1 && options.threads >= 1;
}

}  // namespace

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int self = 0;
    int processes = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &self);
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    Options options;
    if (!parse(argc, argv, options)) {
        if (self == 0)
            std::fprintf(stderr,
                         "usage: mpi_benchmark [--engine mixedradix|fftw] [--fftw-plan measure|estimate] "
                         "[--transposed] [--low-memory] [--overlap] [--interleaved] [--shape n0xn1xn2 | --size n] [--grid p0xp1] "
                         "[--threads t] "
                         "[--runs r]\n");
        MPI_Finalize();
        return 2;
    }
    const double baseline = largest(status_bytes("VmRSS:"));
    const Outcome outcome = options.engine == "fftw" ? run_fftw(options, self) : run_mixedradix(options, self);
    const double peak = largest(status_bytes("VmHWM:"));
    if (self == 0 && outcome.ok) {
        std::printf("| %s | %d | %dx%dx%d | %s | %.3f | %.4f | %.4f | %.4f | %.1f | %.1f | %.1f |\n",
                    outcome.name.c_str(), processes, options.shape[0], options.shape[1], options.shape[2],
                    outcome.grid.c_str(), outcome.plan_seconds, outcome.seconds.front(),
                    outcome.seconds[outcome.seconds.size() / 2], outcome.seconds.back(), peak / mebibyte,
                    baseline / mebibyte, outcome.local_bytes / mebibyte);
    }
    MPI_Finalize();
    return outcome.ok ? 0 : 1;
}

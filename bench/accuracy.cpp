// Accuracy against length: relative rms error of the forward transform
// against FFTW in long double, and the worst element error of a round trip
// relative to the rms of the data, for random complex data. The engine runs
// through plans in the modes asked for, side by side, then FFTW in double
// (FFTW_ESTIMATE) on the same data as a peer. Prints a Markdown table (CSV
// with --csv).
//
//   accuracy_table [--faithful] [--accurate] [--csv] [--limit N]
//
// --faithful: plans with MIXEDRADIX_FAITHFUL (the default when no mode is
// given); --accurate: plans with MIXEDRADIX_ACCURATE; both: both column
// pairs. --limit: the largest length measured (default 2^24).
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"

namespace {

struct Family {
    const char* name;
    std::vector<int32_t> lengths;
};

std::vector<int32_t> powers(int32_t base, int64_t limit) {
    std::vector<int32_t> result;
    for (int64_t n = base; n <= limit; n *= base) result.push_back(static_cast<int32_t>(n));
    return result;
}

struct Mode {
    const char* name;
    unsigned flags;
};

struct Options {
    bool csv = false;
    int64_t limit = int64_t{1} << 24;
    std::vector<Mode> modes;
};

// Reads the command line; false (with a message) on anything unknown.
bool read_options(int argc, char** argv, Options& options) {
    bool faithful = false;
    bool accurate = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--csv") {
            options.csv = true;
        } else if (arg == "--faithful") {
            faithful = true;
        } else if (arg == "--accurate") {
            accurate = true;
        } else if (arg == "--limit" && i + 1 < argc) {
            char* end = nullptr;
            options.limit = std::strtoll(argv[++i], &end, 10);
            if (*end != '\0' || options.limit < 2) {
                std::fprintf(stderr, "--limit needs a length of at least 2\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "usage: %s [--faithful] [--accurate] [--csv] [--limit N]\n", argv[0]);
            return false;
        }
    }
    if (faithful || !accurate) options.modes.push_back({"faithful", MIXEDRADIX_FAITHFUL});
    if (accurate) options.modes.push_back({"accurate", MIXEDRADIX_ACCURATE});
    return true;
}

// The two error figures of one transform pair.
struct Errors {
    double rms = NAN;
    double round_trip = NAN;
};

// The engine through forward and inverse plans with the given flags.
Errors engine_errors(const oracle::Series& original, const std::vector<oracle::Complex>& want, unsigned flags) {
    const auto n = static_cast<int32_t>(original.re.size());
    mixedradix_plan* forward = nullptr;
    mixedradix_plan* inverse = nullptr;
    Errors errors;
    const int status_forward = mixedradix_plan_create(&forward, n, n, n, -1, flags);
    const int status_inverse = mixedradix_plan_create(&inverse, n, n, n, +1, flags);
    if (status_forward == MIXEDRADIX_OK && status_inverse == MIXEDRADIX_OK) {
        oracle::Series x = original;
        mixedradix_execute(forward, x.re.data(), x.im.data());
        errors.rms = oracle::relative_rms_error(x, want);
        mixedradix_execute(inverse, x.re.data(), x.im.data());
        for (int32_t k = 0; k < n; ++k) {
            x.re[k] /= n;
            x.im[k] /= n;
        }
        errors.round_trip = oracle::relative_max_error(x, original);
    } else {
        std::fprintf(stderr, "n = %d: %s\n", n,
                     mixedradix_status_message(status_forward != MIXEDRADIX_OK ? status_forward : status_inverse));
    }
    mixedradix_plan_destroy(forward);
    mixedradix_plan_destroy(inverse);
    return errors;
}

// FFTW in double, FFTW_ESTIMATE, in place on interleaved data.
Errors fftw_double_errors(const oracle::Series& original, const std::vector<oracle::Complex>& want) {
    const auto n = static_cast<int32_t>(original.re.size());
    auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<std::size_t>(n)));
    Errors errors;
    if (data == nullptr) return errors;
    const fftw_plan forward = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    const fftw_plan inverse = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    for (int32_t k = 0; k < n; ++k) {
        data[k][0] = original.re[k];
        data[k][1] = original.im[k];
    }
    oracle::Series x{std::vector<double>(n), std::vector<double>(n)};
    auto unpack = [&](double scale) {
        for (int32_t k = 0; k < n; ++k) {
            x.re[k] = data[k][0] / scale;
            x.im[k] = data[k][1] / scale;
        }
    };
    fftw_execute(forward);
    unpack(1.0);
    errors.rms = oracle::relative_rms_error(x, want);
    fftw_execute(inverse);
    unpack(n);
    errors.round_trip = oracle::relative_max_error(x, original);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(data);
    return errors;
}

void print_header(const Options& options) {
    if (options.csv) {
        std::printf("family,n");
        for (const Mode& mode : options.modes) std::printf(",%s_rms_error,%s_round_trip_error", mode.name, mode.name);
        std::printf(",fftw_double_rms_error,fftw_double_round_trip_error\n");
        return;
    }
    std::printf("| family | n |");
    for (const Mode& mode : options.modes) std::printf(" %s: rms error, forward | %s: worst round-trip |", mode.name, mode.name);
    std::printf(" FFTW double: rms error, forward | FFTW double: worst round-trip |\n|---|---:|");
    for (std::size_t i = 0; i < options.modes.size(); ++i) std::printf("---:|---:|");
    std::printf("---:|---:|\n");
}

void print_row(const Options& options, const char* family, int32_t n, const std::vector<Errors>& columns) {
    std::printf(options.csv ? "%s,%d" : "| %s | %d |", family, n);
    for (const Errors& e : columns) {
        if (options.csv) {
            std::printf(",%.3e,%.3e", e.rms, e.round_trip);
        } else {
            std::printf(" %.2e | %.2e |", e.rms, e.round_trip);
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!read_options(argc, argv, options)) return 2;
    const int64_t limit = options.limit;
    const std::vector<Family> families = {
        {"2^k", powers(2, limit)},    {"3^k", powers(3, limit)},   {"5^k", powers(5, limit)},
        {"7^k", powers(7, limit)},    {"11^k", powers(11, limit)}, {"13^k", powers(13, limit)},
        {"17^k", powers(17, limit)},  {"19^k", powers(19, limit)}, {"23^k", powers(23, limit)},
        {"mixed", {30, 210, 720, 1000, 7776, 11025, 65520, 215040, 1000000, 1507328, 15482880}},
    };
    print_header(options);
    for (const Family& family : families) {
        for (int32_t n : family.lengths) {
            if (n < 2 || n > limit || check_transform(n, n, n, -1) != 0) continue;
            const oracle::Series original = oracle::random_series(n, 42);
            const auto want = fftw_oracle::dft(original, -1);
            std::vector<Errors> columns;
            for (const Mode& mode : options.modes) columns.push_back(engine_errors(original, want, mode.flags));
            columns.push_back(fftw_double_errors(original, want));
            print_row(options, family.name, n, columns);
        }
    }
    return 0;
}

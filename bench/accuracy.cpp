// Accuracy of the engine against length: relative rms error of the forward
// transform against FFTW in long double, and the worst element error of a
// round trip relative to the rms of the data, for random complex data.
// Prints a Markdown table (and CSV with --csv).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fftw_oracle.h"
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

}  // namespace

int main(int argc, char** argv) {
    const bool csv = argc > 1 && std::strcmp(argv[1], "--csv") == 0;
    const int64_t limit = 1 << 24;
    const std::vector<Family> families = {
        {"2^k", powers(2, limit)},    {"3^k", powers(3, limit)},   {"5^k", powers(5, limit)},
        {"7^k", powers(7, limit)},    {"11^k", powers(11, limit)}, {"13^k", powers(13, limit)},
        {"17^k", powers(17, limit)},  {"19^k", powers(19, limit)}, {"23^k", powers(23, limit)},
        {"mixed", {30, 210, 720, 1000, 7776, 11025, 65520, 215040, 1000000, 1507328, 15482880}},
    };
    if (csv) {
        std::printf("family,n,rms_error,round_trip_error\n");
    } else {
        std::printf("| family | n | rms error, forward | worst round-trip error |\n|---|---:|---:|---:|\n");
    }
    for (const Family& family : families) {
        for (int32_t n : family.lengths) {
            if (n < 2 || check_transform(n, n, n, -1) != 0) continue;
            const oracle::Series original = oracle::random_series(n, 42);
            const auto want = fftw_oracle::dft(original, -1);
            oracle::Series x = original;
            oracle::transform(x, -1);
            const double rms = oracle::relative_rms_error(x, want);
            oracle::transform(x, +1);
            for (int32_t k = 0; k < n; ++k) {
                x.re[k] /= n;
                x.im[k] /= n;
            }
            const double round_trip = oracle::relative_max_error(x, original);
            if (csv) {
                std::printf("%s,%d,%.3e,%.3e\n", family.name, n, rms, round_trip);
            } else {
                std::printf("| %s | %d | %.2e | %.2e |\n", family.name, n, rms, round_trip);
            }
            std::fflush(stdout);
        }
    }
    return 0;
}

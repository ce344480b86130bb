// Test support: a plan's output bits for one input, in either layout.
#ifndef MIXEDRADIX_TESTS_PLAN_BITS_H
#define MIXEDRADIX_TESTS_PLAN_BITS_H

#include <cstddef>
#include <cstring>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/threads/pool_transform.h"

namespace test_support {

// Runs `plan` in place on a copy of x, as interleaved pairs or as split
// arrays; returns the output as pairs (interleaved) or real parts then
// imaginary parts (split).
inline std::vector<double> plan_output_bits(const mixedradix_plan* plan, const oracle::Series& x, bool interleaved) {
    std::vector<double> out;
    if (interleaved) {
        out.resize(2 * x.re.size());
        for (std::size_t k = 0; k < x.re.size(); ++k) {
            out[2 * k] = x.re[k];
            out[2 * k + 1] = x.im[k];
        }
        mixedradix_execute_interleaved(plan, out.data());
    } else {
        std::vector<double> re = x.re;
        std::vector<double> im = x.im;
        mixedradix_execute(plan, re.data(), im.data());
        out = re;
        out.insert(out.end(), im.begin(), im.end());
    }
    return out;
}

// Random data, or mostly signed zeros (signs from the random data) with a
// one at 1 % of the places.
inline oracle::Series random_or_signed_zeros(std::size_t size, bool zeros) {
    oracle::Series x = oracle::random_series(size, 23);
    if (!zeros) return x;
    for (std::size_t k = 0; k < size; ++k) {
        const bool one = (k * 2654435761u) % 100 == 0;
        x.re[k] = one ? 1.0 : (x.re[k] < 0 ? -0.0 : 0.0);
        x.im[k] = x.im[k] < 0 ? -0.0 : 0.0;
    }
    return x;
}

inline bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return !a.empty() && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A kernel switch (`path`: on by default) set for one run, and the pool's
// work split finely or as shipped; both restored after.
class PathSetting {
public:
    PathSetting(bool& path, bool on, bool fine) : path_(path), kept_(engine::pool_tuning) {
        path_ = on;
        if (fine) engine::pool_tuning = {0, 1, 1, 3, 1};
    }
    ~PathSetting() {
        path_ = true;
        engine::pool_tuning = kept_;
    }
    PathSetting(const PathSetting&) = delete;
    PathSetting& operator=(const PathSetting&) = delete;

private:
    bool& path_;
    engine::PoolTuning kept_;
};

}  // namespace test_support

#endif

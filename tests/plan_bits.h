// Test support: a plan's output bits for one input, in either layout.
#ifndef MIXEDRADIX_TESTS_PLAN_BITS_H
#define MIXEDRADIX_TESTS_PLAN_BITS_H

#include <cstddef>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"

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

}  // namespace test_support

#endif

// The last pass of factor 3 or 5 across the groups (four in the double
// lanes) gives the bits of the groups one by one: lengths that end in a
// factor 3 or 5 (alone, mixed with 2, 3, 4 and 5, and 1000 = 2 5 10^2
// with its radix-2 passes between), both directions, split and interleaved,
// faithful and accurate plans, one thread and every pass split finely among
// three threads (shares of a few groups, off the lanes' multiples of four);
// blocks, columns and strides (which keep to one group at a time); random
// data and mostly signed zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/last_odd_pass.h"
#include "transform/plan/engine_plan.h"
#include "transform/threads/pool_transform.h"

namespace {

struct Shape {
    int32_t total, length, span;
    int16_t direction;
};

// The last pass across the groups on or off, and the pool's work split finely or as
// shipped, for one run.
class Setting {
public:
    Setting(bool across, bool fine) : kept_(engine::pool_tuning) {
        engine::use_last_odd_pass = across;
        if (fine) engine::pool_tuning = {0, 1, 1, 3, 1};
    }
    ~Setting() {
        engine::use_last_odd_pass = true;
        engine::pool_tuning = kept_;
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    engine::PoolTuning kept_;
};

// Random data, or mostly signed zeros (signs from the random data) with a
// one at 1 % of the places.
oracle::Series input(std::size_t size, bool zeros) {
    oracle::Series x = oracle::random_series(size, 23);
    if (!zeros) return x;
    for (std::size_t k = 0; k < size; ++k) {
        const bool one = (k * 2654435761u) % 100 == 0;
        x.re[k] = one ? 1.0 : (x.re[k] < 0 ? -0.0 : 0.0);
        x.im[k] = x.im[k] < 0 ? -0.0 : 0.0;
    }
    return x;
}

// The plan's output (split: real parts then imaginary parts).
std::vector<double> plan_output(const Shape& s, unsigned flags, bool interleaved, int threads, bool across,
                                bool zeros) {
    const int32_t stride = s.direction < 0 ? -s.direction : s.direction;
    const oracle::Series x = input(static_cast<std::size_t>(s.total) * stride, zeros);
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(engine::create_strided_plan(&plan, s.total, s.length, s.span, s.direction, flags), MIXEDRADIX_OK);
    if (plan == nullptr) return {};
    EXPECT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
    const Setting setting(across, threads > 1);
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
    mixedradix_plan_destroy(plan);
    return out;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return !a.empty() && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

void expect_same_bits(const Shape& s, bool zeros) {
    for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
        for (bool interleaved : {false, true}) {
            for (int threads : {1, 3}) {
                EXPECT_TRUE(same_bits(plan_output(s, flags, interleaved, threads, false, zeros),
                                      plan_output(s, flags, interleaved, threads, true, zeros)))
                    << s.total << " " << s.length << " " << s.span << " dir " << s.direction
                    << (flags == MIXEDRADIX_FAITHFUL ? " faithful" : " accurate")
                    << (interleaved ? " interleaved" : " split") << " threads " << threads
                    << (zeros ? " signed zeros" : "");
            }
        }
    }
}

TEST(LastOddPass, LengthsEndingInThreeOrFiveKeepTheBits) {
    for (int32_t n : {3, 5, 6, 9, 10, 15, 30, 45, 75, 125, 250, 1000, 2187, 3125, 3 * 3 * 7, 5 * 5 * 11, 19683}) {
        for (int16_t direction : {-1, 1}) {
            for (bool zeros : {false, true}) expect_same_bits({n, n, n, direction}, zeros);
        }
    }
}

TEST(LastOddPass, BlocksColumnsAndStridesKeepTheBits) {
    for (int16_t direction : {-1, 1, -2, 3}) {
        for (bool zeros : {false, true}) {
            expect_same_bits({1000 * 3, 1000, 1000, direction}, zeros);   // 3 blocks
            expect_same_bits({45 * 7, 45, 45, direction}, zeros);         // 7 blocks: 105 groups
            expect_same_bits({125 * 4, 125, 125 * 4, direction}, zeros);  // 4 columns
            expect_same_bits({4 * 15 * 3, 15, 15 * 3, direction}, zeros); // columns and blocks
        }
    }
}

}  // namespace

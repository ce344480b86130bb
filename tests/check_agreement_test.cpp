// check_transform agrees with what run_transform does: served calls return,
// every other call ends with the status check_transform reports.
#include <gtest/gtest.h>

#include <random>

#include "engine_exit_standin.h"
#include "oracles.h"

namespace {

// The status with which run_transform ends for these arguments, 0 when it
// returns. The arrays hold every element the call may touch.
int run_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    const int64_t extent = total_count > 0 ? stride * total_count : 1;
    // One buffer for all calls: the values do not matter, only the status.
    static std::vector<double> re, im;
    if (re.size() < static_cast<std::size_t>(extent)) {
        re.resize(static_cast<std::size_t>(extent), 0.5);
        im.resize(static_cast<std::size_t>(extent), -0.25);
    }
    try {
        run_transform(re.data(), im.data(), total_count, length, span_count, direction);
    } catch (const engine_standin::Ended& ended) {
        return ended.status;
    }
    return 0;
}

TEST(CheckAgreement, EveryOneDimensionalLengthUpTo100000) {
    for (int32_t n = -3; n <= 100000; ++n) {
        const int16_t direction = n % 2 == 0 ? -1 : 1;
        const int expected = check_transform(n, n, n, direction);
        // Lengths with a prime factor above 23 are refused before the passes,
        // so running them costs nothing; run every one of the others.
        ASSERT_EQ(run_status(n, n, n, direction), expected) << "length " << n;
    }
}

TEST(CheckAgreement, MultiVariableAndStridedCalls) {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int32_t> dimension(1, 40);
    std::uniform_int_distribution<int> stride(-3, 3);
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t inner = dimension(generator), length = dimension(generator), outer = dimension(generator);
        const int16_t direction = static_cast<int16_t>(stride(generator));
        // Mostly valid shapes, now and then a span or total that is not a multiple.
        const int32_t span_count = length * inner + (trial % 11 == 0 ? 1 : 0);
        const int32_t total_count = span_count * outer + (trial % 13 == 0 ? 1 : 0);
        ASSERT_EQ(run_status(total_count, length, span_count, direction),
                  check_transform(total_count, length, span_count, direction))
            << total_count << " " << length << " " << span_count << " " << direction;
    }
}

// A sample of lengths up to 2^31 - 1: those refused before the passes (no
// memory needed) agree too, and every served one is within the extent limit.
TEST(CheckAgreement, SampledLengthsUpTo2To31) {
    std::mt19937 generator(31);
    std::uniform_int_distribution<int32_t> any(2, 2147483647);
    for (int trial = 0; trial < 20000; ++trial) {
        const int32_t n = any(generator);
        const int status = check_transform(n, n, n, -1);
        if (status == 0) {
            EXPECT_LE(n, 1073741823) << n;
            continue;
        }
        if (n > 100000 && status == 2) continue;  // the limit path runs the passes first
        std::vector<double> one(1);
        try {
            run_transform(one.data(), one.data(), n, n, n, -1);
            ADD_FAILURE() << n << " returned";
        } catch (const engine_standin::Ended& ended) {
            EXPECT_EQ(ended.status, status) << n;
        }
    }
}

}  // namespace

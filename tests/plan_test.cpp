// Plans against the direct entries, bit for bit: every supported length up to
// 4096, large lengths, multi-variable and strided calls, real plans; every
// refusal as a status that touches and prints nothing; the C++ plan class.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "address_space_limit.h"
#include "mixedradix.hpp"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "served_lengths.h"
#include "transform/plan/engine_plan.h"

namespace {

using oracle::Series;

// The plan's result and run_transform's on the same data, compared bitwise.
// Strided plans are the engine's (the 1.x entry takes a sign only; the
// rank-n plans make the strided ones).
void expect_plan_equals_run_transform(int32_t total, int32_t length, int32_t span, int16_t direction,
                                      uint32_t seed) {
    // The sign of direction is the sign of the transform and its magnitude the distance between
    // elements: direction -3 with total 4096 needs arrays of 4096 * 3 = 12288 elements.
    const int32_t stride = direction < 0 ? -direction : direction;
    const Series original = oracle::random_series(static_cast<std::size_t>(total) * stride, seed);
    Series want = original;
    run_transform(want.re.data(), want.im.data(), total, length, span, direction);

    mixedradix_plan* plan = nullptr;
    // A failed ASSERT returns from this helper only, so the calling test goes on with its next
    // case.
    ASSERT_EQ(engine::create_strided_plan(&plan, total, length, span, direction, MIXEDRADIX_FAITHFUL),
              MIXEDRADIX_OK)
        << length;
    Series got = original;
    mixedradix_execute(plan, got.re.data(), got.im.data());
    // The second run takes the first one's output as its input, so it is compared with
    // run_transform applied twice. State left in the plan by the first run would show up as
    // different bits.
    mixedradix_execute(plan, got.re.data(), got.im.data());  // a plan runs again unchanged
    Series twice = want;
    run_transform(twice.re.data(), twice.im.data(), total, length, span, direction);
    EXPECT_EQ(got.re, twice.re) << "length " << length << " direction " << direction;
    EXPECT_EQ(got.im, twice.im) << "length " << length << " direction " << direction;

    // Interleaved data give the same bits.
    std::vector<double> pairs(2 * original.re.size());
    // The pairs start from the original data, not from the result of the two runs above, so they
    // are compared with want, the single run. The elements between the strides are copied and
    // compared too.
    for (std::size_t k = 0; k < original.re.size(); ++k) {
        pairs[2 * k] = original.re[k];
        pairs[2 * k + 1] = original.im[k];
    }
    mixedradix_execute_interleaved(plan, pairs.data());
    for (std::size_t k = 0; k < original.re.size(); ++k) {
        ASSERT_EQ(pairs[2 * k], want.re[k]) << "interleaved, length " << length << " at " << k;
        ASSERT_EQ(pairs[2 * k + 1], want.im[k]) << "interleaved, length " << length << " at " << k;
    }
    mixedradix_plan_destroy(plan);
}

// The length also seeds the random data, so a failure at one length can be repeated with the same
// input.
TEST(Plans, EverySupportedLengthUpTo4096BothDirections) {
    for (int32_t n : served_lengths(2, 4096)) {
        for (int16_t direction : {-1, 1}) expect_plan_equals_run_transform(n, n, n, direction, n);
    }
}

TEST(Plans, LargeLengths) {
    // These mix single-prime powers with composite lengths: 279841 = 23^4, 390625 = 5^8, 1048576 =
    // 2^20, 215040 = 2^11 * 3 * 5 * 7 and 1507328 = 2^16 * 23.
    for (int32_t n : {279841, 215040, 390625, 1000000, 1048576, 1507328}) {
        expect_plan_equals_run_transform(n, n, n, -1, 7);
    }
}

TEST(Plans, MultiVariableAndStrided) {
    // span / length is the number of columns and total / span the number of blocks one after the
    // other. {1260, 12, 180, -2} has 180 / 12 = 15 columns in 1260 / 180 = 7 blocks, on arrays of
    // 2520 elements because of the stride 2.
    struct Case {
        int32_t total, length, span;
        int16_t direction;
    };
    for (const Case& c : {Case{360, 12, 360, -1}, Case{360, 30, 30, 1}, Case{840, 210, 840, -1},
                          Case{1470, 7, 1470, 1}, Case{2100, 210, 210, 1}, Case{4096, 64, 4096, -3},
                          Case{1000, 1000, 1000, 2}, Case{7776, 7776, 7776, -5}, Case{1024, 1024, 1024, -11},
                          Case{900, 30, 900, 13}, Case{1260, 12, 180, -2}, Case{2401, 2401, 2401, -3},
                          Case{3179, 11 * 17, 3179, 2}, Case{1617, 49, 1617, -1},
                          // Radix 2 and 4 across many columns, partial and whole.
                          Case{16384, 512, 16384, -1}, Case{8192, 32, 256, 2}, Case{4096, 8, 4096, 1},
                          Case{6144, 64, 6144, -3},
                          // Square-free sub-blocks wider than a planned move carries at once
                          // (1100 and 1030 columns), the second with the longest cycle list.
                          Case{30 * 1100, 30, 30 * 1100, -1}, Case{2 * 210 * 1030, 210, 210 * 1030, 1}}) {
        expect_plan_equals_run_transform(c.total, c.length, c.span, c.direction, c.length);
    }
}

// Large one-dimensional lengths reorder tile by tile: strided calls land
// every coefficient where the contiguous call puts it and leave the gaps
// between the strides alone.
TEST(Plans, TiledReorderingOnStridedData) {
    for (int32_t n : {65536, 279841, 390625, 1048576}) {
        for (int16_t stride : {2, 3}) {
            const Series contiguous_input = oracle::random_series(n, 5);
            Series want = contiguous_input;
            run_transform(want.re.data(), want.im.data(), n, n, n, -1);
            // The arrays start filled with 7.0, so a write into a gap between the strides is seen
            // as a changed value afterwards.
            Series strided{std::vector<double>(static_cast<std::size_t>(n) * stride, 7.0),
                           std::vector<double>(static_cast<std::size_t>(n) * stride, 7.0)};
            for (int32_t k = 0; k < n; ++k) {
                strided.re[static_cast<std::size_t>(k) * stride] = contiguous_input.re[k];
                strided.im[static_cast<std::size_t>(k) * stride] = contiguous_input.im[k];
            }
            mixedradix_plan* plan = nullptr;
            // The negated stride asks for the forward transform, the same sign as the contiguous
            // reference run above.
            ASSERT_EQ(engine::create_strided_plan(&plan, n, n, n, static_cast<int16_t>(-stride), 0), MIXEDRADIX_OK);
            mixedradix_execute(plan, strided.re.data(), strided.im.data());
            mixedradix_plan_destroy(plan);
            // Unlike the bitwise tests, this one allows an absolute difference below 1e-9, taken
            // over both parts of all coefficients; only the gaps have to match exactly.
            double worst = 0.0;
            for (std::size_t k = 0; k < strided.re.size(); ++k) {
                // An index that the stride divides holds coefficient k / stride. With stride 3,
                // index 7 is a gap and index 9 is compared with want at 3.
                if (k % stride != 0) {
                    ASSERT_EQ(strided.re[k], 7.0) << n << " gap " << k;
                    ASSERT_EQ(strided.im[k], 7.0) << n << " gap " << k;
                    continue;
                }
                worst = std::max({worst, std::fabs(strided.re[k] - want.re[k / stride]),
                                  std::fabs(strided.im[k] - want.im[k / stride])});
            }
            EXPECT_LT(worst, 1e-9) << "n " << n << " stride " << stride;
        }
    }
}

TEST(Plans, RealPlansEqualTheTwoCalls) {
    for (int32_t n : {2, 3, 8, 30, 210, 1000, 1024, 7776, 65536}) {
        // The arrays have n + 1 elements, as the real plan needs: 9 for n = 8. The comparison
        // below covers the extra one as well.
        const Series original = oracle::random_series(static_cast<std::size_t>(n) + 1, n);
        for (int16_t direction : {-1, 1}) {
            Series want = original;
            // The order of the two calls depends on the direction: forward transforms first and
            // then applies the real step, and the inverse undoes this in reverse, real step first.
            // A real plan has to follow the same order to give the same bits.
            if (direction < 0) {
                run_transform(want.re.data(), want.im.data(), n, n, n, -1);
                real_series_step(want.re.data(), want.im.data(), n, -1);
            } else {
                real_series_step(want.re.data(), want.im.data(), n, 1);
                run_transform(want.re.data(), want.im.data(), n, n, n, 1);
            }
            mixedradix_plan* plan = nullptr;
            ASSERT_EQ(mixedradix_plan_create_real(&plan, n, direction, MIXEDRADIX_FAITHFUL), MIXEDRADIX_OK);
            Series got = original;
            mixedradix_execute(plan, got.re.data(), got.im.data());
            EXPECT_EQ(got.re, want.re) << n << " " << direction;
            EXPECT_EQ(got.im, want.im) << n << " " << direction;
            mixedradix_plan_destroy(plan);
        }
    }
}

TEST(Plans, RefusalsAreStatusesThatTouchNothing) {
    struct Case {
        int32_t total, length, span;
        int16_t direction;
        unsigned flags;
        int status;
    };
    const int32_t big = std::numeric_limits<int32_t>::max();
    // The cases go by status: lengths below 2, then bad arguments, then factors. The smallest
    // int16_t is refused as a direction; its magnitude 32768 does not fit the type. 2^31 - 1 is
    // itself prime, yet ARGUMENTS is expected, so that refusal comes before the one for prime
    // factors. 74 = 2 * 37 fails by its factor 37. 221 = 13 * 17 and 2310 = 2 * 3 * 5 * 7 * 11 are
    // refused as square-free, although the square-free 210 and 187 = 11 * 17 are planned in the
    // tests above.
    for (const Case& c : {Case{1, 1, 1, -1, 0, MIXEDRADIX_ERROR_LENGTH},
                          Case{0, 0, 0, -1, 0, MIXEDRADIX_ERROR_LENGTH},
                          Case{-8, -8, -8, 1, 0, MIXEDRADIX_ERROR_LENGTH},
                          Case{8, 8, 8, 0, 0, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{8, 8, 8, std::numeric_limits<int16_t>::min(), 0, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{8, 8, 12, 1, 0, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{12, 8, 8, 1, 0, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{8, 8, 8, 1, 1u << 7, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{1 << 30, 1 << 30, 1 << 30, -1, 0, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{big, big, big, -1, 0, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{29, 29, 29, -1, 0, MIXEDRADIX_ERROR_PRIME_FACTOR},
                          Case{74, 74, 74, 1, 0, MIXEDRADIX_ERROR_PRIME_FACTOR},
                          Case{221, 221, 221, -1, 0, MIXEDRADIX_ERROR_SQUARE_FREE},
                          Case{2310, 2310, 2310, 1, 0, MIXEDRADIX_ERROR_SQUARE_FREE}}) {
        // The pointer starts as a non-null value that is never dereferenced; only a refusal that
        // itself writes null passes the check below.
        mixedradix_plan* plan = reinterpret_cast<mixedradix_plan*>(&plan);  // must be overwritten
        testing::internal::CaptureStdout();
        EXPECT_EQ(mixedradix_plan_create(&plan, c.total, c.length, c.span, c.direction, c.flags), c.status)
            << c.length;
        // The check without a plan must give the same status as the creation, and it runs inside
        // the capture so that it too must print nothing.
        EXPECT_EQ(mixedradix_check(c.total, c.length, c.span, c.direction, c.flags), c.status) << c.length;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(plan, nullptr);
        EXPECT_NE(std::string(mixedradix_status_message(c.status)), "unknown status");
    }
    // Real plans take the directions -1 and 1 alone, so 2 is refused here although the strided
    // engine plans accept it as a stride.
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_create_real(&plan, 1, -1, 0), MIXEDRADIX_ERROR_LENGTH);
    EXPECT_EQ(mixedradix_plan_create_real(&plan, 8, 0, 0), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_plan_create_real(&plan, 8, 2, 0), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradix_plan_create_real(&plan, 31, 1, 0), MIXEDRADIX_ERROR_PRIME_FACTOR);
    EXPECT_EQ(plan, nullptr);
    // With nowhere to store the plan, the call still has to answer with a status.
    EXPECT_EQ(mixedradix_plan_create(nullptr, 8, 8, 8, 1, 0), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(std::string(mixedradix_status_message(99)), "unknown status");
    // Destroying a null plan must do nothing; the check is that the test gets past this line.
    mixedradix_plan_destroy(nullptr);
}

TEST(CppPlan, ExecutesChecksSizesAndThrowsTheStatusMessage) {
    const Series original = oracle::random_series(240, 3);
    Series want = original;
    run_transform(want.re.data(), want.im.data(), 240, 240, 240, -1);
    // No mode is passed, so the class's default has to give the bits of run_transform.
    mixedradix::plan p(240, mixedradix::Direction::forward);
    Series got = original;
    p.execute(got.re, got.im);
    EXPECT_EQ(got.re, want.re);
    EXPECT_EQ(got.im, want.im);
    EXPECT_GT(p.bytes(), 0u);

    mixedradix::plan moved = std::move(p);
    // One element short of the 240 the plan needs, so the size check has to throw before the
    // transform runs.
    std::vector<double> short_re(239), short_im(239);
    EXPECT_THROW(moved.execute(short_re, short_im), std::invalid_argument);
    // The same arrays were accepted by p before the move; now the plan belongs to moved, and p
    // must throw instead of executing.
    EXPECT_THROW(p.execute(got.re, got.im), std::invalid_argument);  // NOLINT: use after move is the test

    // A try block instead of EXPECT_THROW, because the text of the message is checked as well as
    // its type.
    try {
        mixedradix::plan bad(29, mixedradix::Direction::inverse);
        ADD_FAILURE() << "29 was planned";
    } catch (const std::invalid_argument& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("prime factor above 23"), std::string::npos) << refusal.what();
    }
    const std::size_t shape[] = {6, 10};
    // Only axis 0 is transformed, but size() counts the whole array, 6 * 10 = 60. The real plan
    // below counts its extra element, 1024 + 1 = 1025.
    mixedradix::plan columns(shape, 0, mixedradix::Direction::forward);
    EXPECT_EQ(columns.size(), 60u);
    mixedradix::plan real = mixedradix::plan::real(1024, mixedradix::Direction::inverse);
    EXPECT_EQ(real.size(), 1025u);
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define MIXEDRADIX_UNDER_SANITIZER 1
#endif

// Memory that cannot be had (a child whose address space ends 16 MiB above
// what it has mapped) throws std::bad_alloc from every plan of the header:
// accurate plans of 2^24 points need an exact table of 128 MiB.
TEST(CppPlan, MemoryThatCannotBeHadThrowsBadAlloc) {
#ifdef MIXEDRADIX_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve the address space this test limits";
#else
    constexpr std::size_t n = std::size_t{1} << 24;
    // Each plan is built inside a function, so its memory is asked for only when the child calls
    // it, after the limit is set. The two plans by shape leave the mode to the default.
    const std::function<void()> plans[] = {
        [] { mixedradix::plan p(n, mixedradix::Direction::forward, mixedradix::Mode::accurate); },
        [] { mixedradix::plan::real(n, mixedradix::Direction::inverse, mixedradix::Mode::accurate); },
        [] {
            const std::size_t shape[] = {n};
            mixedradix::plan p(shape, mixedradix::Direction::forward);
        },
        [] {
            const std::size_t shape[] = {n};
            mixedradix::planf p(shape, mixedradix::Direction::forward);
        },
    };
    for (std::size_t k = 0; k < std::size(plans); ++k) {
        // Every plan gets its own child, so the limit never reaches the test process or the next
        // plan.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test_support::limit_address_space_above_use(16 << 20);
            // The exit code carries the result to the parent: 0 for std::bad_alloc, 1 for a plan
            // that was made, 2 for another exception. std::bad_alloc derives from std::exception,
            // so its handler has to stand first, or 0 could not be reached.
            int outcome = 1;  // planned
            try {
                plans[k]();
            } catch (const std::bad_alloc&) {
                outcome = 0;
            } catch (const std::exception&) {
                outcome = 2;
            }
            // _exit ends the child here without running exit handlers or flushing output buffers
            // inherited from the parent, and keeps it from going on with the loop.
            _exit(outcome);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by a signal has no exit code to read, so this must hold before WEXITSTATUS
        // is used.
        ASSERT_TRUE(WIFEXITED(status)) << "plan " << k;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "plan " << k << (WEXITSTATUS(status) == 1 ? " was planned" : " threw another exception");
    }
#endif
}

// Shapes whose product wraps size_t and directions outside the enumeration are
// refused before any element is touched, each with its own message.
TEST(CppCalls, HostileShapesAndDirectionsAreRefused) {
    std::vector<double> re(4, 0.5), im(4, 0.5);
    // The product wraps with a 64-bit size_t: 4 * (2^62 + 1) = 2^64 + 4, which leaves 4, exactly
    // the size of the arrays. Comparing the wrapped product with the array size would accept this
    // shape, so the overflow has to be found while multiplying.
    const std::size_t wrapping[] = {4, (std::size_t{1} << 62) + 1};
    try {
        mixedradix::transform(re, im, wrapping, 0, mixedradix::Direction::forward);
        ADD_FAILURE() << "a wrapping shape was accepted";
    } catch (const std::invalid_argument& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("exceeds 2^31 - 1"), std::string::npos) << refusal.what();
    }
    // 2 and -3 are valid strides for the engine's strided plans, but the C++ enumeration stands
    // for a sign only, so they are refused along with 0 and the smallest int16_t.
    for (int16_t bad : {int16_t{2}, int16_t{0}, std::numeric_limits<int16_t>::min(), int16_t{-3}}) {
        // New arrays for each direction, so that a changed element is reported against the call
        // that changed it.
        std::vector<double> eight_re(8, 0.5), eight_im(8, 0.5);
        try {
            mixedradix::transform(eight_re, eight_im, static_cast<mixedradix::Direction>(bad));
            ADD_FAILURE() << "direction " << bad << " was accepted";
        } catch (const std::invalid_argument& refusal) {
            EXPECT_NE(std::string(refusal.what()).find("direction must be"), std::string::npos) << refusal.what();
        }
        EXPECT_THROW(mixedradix::plan(8, static_cast<mixedradix::Direction>(bad)), std::invalid_argument);
        for (double v : eight_re) EXPECT_EQ(v, 0.5);
    }
    // This looks at the arrays of the wrapping shape, which the loop over directions does not use.
    for (double v : re) EXPECT_EQ(v, 0.5);
}

}  // namespace

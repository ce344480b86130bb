// One plan executed by many threads at once, on different arrays, gives on
// every thread the bits of a single-threaded run: a plan is read-only.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"

namespace {

// For a real case the plan is made from length, direction and flags alone; total then only sizes
// the arrays and span goes unused.
struct SharedCase {
    int32_t total, length, span;
    int16_t direction;
    unsigned flags;
    bool real;
};

TEST(PlanSharing, ManyThreadsOnePlan) {
    // The second entry is evaluated from left to right, 2310 / 11 * 49 = 210 * 49 = 10290, so it
    // transforms length 49 across 210 columns.
    const std::vector<SharedCase> cases = {
        {1024, 1024, 1024, -1, MIXEDRADIX_FAITHFUL, false}, {2310 / 11 * 49, 49, 2310 / 11 * 49, 1, MIXEDRADIX_ACCURATE, false},
        {7776, 7776, 7776, 1, MIXEDRADIX_FAITHFUL, false},  {360, 12, 360, -1, MIXEDRADIX_ACCURATE, false},
        {65536, 65536, 65536, -1, MIXEDRADIX_FAITHFUL, false}, {1000, 1000, 1000, -1, MIXEDRADIX_ACCURATE, true},
        // Odd factors 3, 5, 7 on both sides, read from the plan's member tables.
        {11025, 11025, 11025, -1, MIXEDRADIX_FAITHFUL, false}, {11025, 11025, 11025, 1, MIXEDRADIX_ACCURATE, false},
        // Three radix-2 passes fused, their rotation pairs read from the plan's rows.
        {128 * 24, 128, 128, 1, MIXEDRADIX_FAITHFUL, false}, {2048, 2048, 2048, -1, MIXEDRADIX_ACCURATE, false},
    };
    constexpr int threads = 6;
    constexpr int rounds = 8;
    for (const SharedCase& c : cases) {
        mixedradix_plan* plan = nullptr;
        const int status = c.real ? mixedradix_plan_create_real(&plan, c.length, c.direction, c.flags)
                                  : mixedradix_plan_create(&plan, c.total, c.length, c.span, c.direction, c.flags);
        ASSERT_EQ(status, MIXEDRADIX_OK) << c.length;
        // Real plans get arrays one element longer than the length: the case of 1000 runs on 1001
        // elements.
        const std::size_t size = static_cast<std::size_t>(c.total) + (c.real ? 1 : 0);
        const oracle::Series input = oracle::random_series(size, static_cast<uint32_t>(c.length));
        oracle::Series expected = input;
        // The reference run ends before the first worker starts, so nothing else uses the plan
        // while it is made.
        mixedradix_execute(plan, expected.re.data(), expected.im.data());

        // Each worker increments its own element alone, so the counters need no lock.
        std::vector<int> mismatches(threads, 0);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop goes on changing it; everything captured by
            // reference outlives the workers through the joins below.
            workers.emplace_back([&, t] {
                for (int r = 0; r < rounds; ++r) {
                    oracle::Series x = input;
                    // The parity of t + r gives every worker four split and four interleaved runs,
                    // and neighbours start in opposite forms, so the two can overlap on one plan.
                    if ((t + r) % 2 == 0) {
                        mixedradix_execute(plan, x.re.data(), x.im.data());
                    } else {
                        std::vector<double> pairs(2 * size);
                        for (std::size_t k = 0; k < size; ++k) {
                            pairs[2 * k] = x.re[k];
                            pairs[2 * k + 1] = x.im[k];
                        }
                        mixedradix_execute_interleaved(plan, pairs.data());
                        for (std::size_t k = 0; k < size; ++k) {
                            x.re[k] = pairs[2 * k];
                            x.im[k] = pairs[2 * k + 1];
                        }
                    }
                    if (x.re != expected.re || x.im != expected.im) ++mismatches[t];
                }
            });
        }
        // The joins must come before the counters are read and before the plan is destroyed.
        for (std::thread& worker : workers) worker.join();
        for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[t], 0) << "length " << c.length << " thread " << t;
        mixedradix_plan_destroy(plan);
    }
}

}  // namespace

// Rank-n plans on several threads: the bits of one thread, for complex
// layouts (in and out of place, gathered lines) and real transforms; and
// many callers executing one plan at once, each with work memory of its own
// once the plan's is taken: the bits of one caller alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

std::vector<double> random_doubles(std::size_t count, uint32_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = uniform(generator);
    return v;
}

// A plan and how to run it on (input, output) buffers of the given sizes.
struct Case {
    std::string what;
    mixedradix_plan* plan;
    std::size_t in_doubles;
    std::size_t out_doubles;
    void (*execute)(const mixedradix_plan*, const double*, double*);
    int64_t in_offset = 0;  // doubles from the buffer's start to the array's origin
};

std::vector<Case> cases() {
    std::vector<Case> list;
    mixedradix_plan* p = nullptr;
    const auto add = [&](std::string what, int status, std::size_t in, std::size_t out,
                         void (*execute)(const mixedradix_plan*, const double*, double*), int64_t offset = 0) {
        EXPECT_EQ(status, MIXEDRADIX_OK) << what;
        list.push_back({std::move(what), p, in, out, execute, offset});
    };
    const int64_t square[] = {512, 512};
    add("512 x 512 in place", mixedradix_plan_dft(&p, 2, square, 1, -1, 0), 2 * 512 * 512, 0,
        mixedradix_execute_dft);
    // The faster dimensions block by block of the slower one, the blocks
    // shared among the threads (96 planes: a multiple of 2, many for 5),
    // three dimensions deep, and too few blocks to share (7 for 2 and 5).
    const int64_t volume[] = {96, 64, 48};
    add("96 x 64 x 48 in place", mixedradix_plan_dft(&p, 3, volume, 1, 1, MIXEDRADIX_FAITHFUL), 2 * 96 * 64 * 48,
        0, mixedradix_execute_dft);
    const int64_t four_deep[] = {3, 40, 24, 36};
    add("3 x 40 x 24 x 36 out of place", mixedradix_plan_dft(&p, 4, four_deep, 1, -1, 0), 2 * 3 * 40 * 24 * 36,
        2 * 3 * 40 * 24 * 36, mixedradix_execute_dft);
    const int64_t few_planes[] = {7, 96, 64};
    add("7 x 96 x 64 in place", mixedradix_plan_dft(&p, 3, few_planes, 1, -1, 0), 2 * 7 * 96 * 64, 0,
        mixedradix_execute_dft);
    const int64_t line[] = {4096};
    add("batch 64 x 4096 out of place", mixedradix_plan_dft(&p, 1, line, 64, 1, MIXEDRADIX_FAITHFUL),
        2 * 64 * 4096, 2 * 64 * 4096, mixedradix_execute_dft);
    const mixedradix_iodim backwards{1024, -1, -1};
    const mixedradix_iodim many{96, 1024, 1024};
    add("batch 96 x 1024 stored backwards", mixedradix_plan_guru(&p, 1, &backwards, 1, &many, -1, 0),
        2 * 96 * 1024, 0, mixedradix_execute_dft, 2 * 1023);
    const int64_t real_line[] = {1 << 20};
    add("r2c 2^20", mixedradix_plan_dft_r2c(&p, 1, real_line, 1, 0), 1 << 20, 2 * ((1 << 19) + 1),
        mixedradix_execute_r2c);
    const int64_t odd_square[] = {255, 255};
    add("c2r 255 x 255", mixedradix_plan_dft_c2r(&p, 2, odd_square, 1, 0), 2 * 255 * 128, 255 * 255,
        mixedradix_execute_c2r);
    return list;
}

// Runs the case on a fresh copy of `input`; returns the output buffer.
std::vector<double> run(const Case& c, const std::vector<double>& input) {
    std::vector<double> in = input;
    if (c.out_doubles == 0) {
        c.execute(c.plan, in.data() + c.in_offset, in.data() + c.in_offset);
        return in;
    }
    std::vector<double> out(c.out_doubles);
    c.execute(c.plan, in.data(), out.data());
    return out;
}

TEST(RankPlanThreads, SeveralThreadsGiveTheBitsOfOne) {
    for (Case& c : cases()) {
        const std::vector<double> input = random_doubles(c.in_doubles, 9);
        const std::vector<double> want = run(c, input);
        for (int threads : {2, 5}) {
            ASSERT_EQ(mixedradix_plan_set_threads(c.plan, threads), MIXEDRADIX_OK);
            EXPECT_TRUE(run(c, input) == want) << c.what << ", " << threads << " threads";
        }
        mixedradix_plan_destroy(c.plan);
    }
}

TEST(RankPlanThreads, ConcurrentExecutesOfOnePlan) {
    constexpr int callers = 4;
    for (Case& c : cases()) {
        if (c.what == "512 x 512 in place") {
            ASSERT_EQ(mixedradix_plan_set_threads(c.plan, 3), MIXEDRADIX_OK);
        }
        std::vector<std::vector<double>> inputs, want;
        for (int k = 0; k < callers; ++k) {
            inputs.push_back(random_doubles(c.in_doubles, static_cast<uint32_t>(20 + k)));
            want.push_back(run(c, inputs.back()));
        }
        std::vector<std::vector<double>> got(callers);
        std::vector<std::thread> threads;
        for (int k = 0; k < callers; ++k) {
            threads.emplace_back([&, k] {
                for (int repeat = 0; repeat < 3; ++repeat) got[k] = run(c, inputs[k]);
            });
        }
        for (std::thread& t : threads) t.join();
        for (int k = 0; k < callers; ++k) EXPECT_TRUE(got[k] == want[k]) << c.what << ", caller " << k;
        mixedradix_plan_destroy(c.plan);
    }
}

}  // namespace

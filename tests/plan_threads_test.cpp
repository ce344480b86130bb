// Plans on several threads give the bits of one thread: every pass kind split
// finely (down to single butterflies, partial groups and partial columns),
// large transforms split as shipped, multi-variable and strided shapes, real
// plans, faithful and accurate, split and interleaved data; concurrent
// executes of one threaded plan; the statuses of mixedradix_plan_set_threads.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "address_space_limit.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "served_lengths.h"
#include "transform/plan/engine_plan.h"
#include "transform/threads/thread_start_hook.h"

namespace {

using oracle::Series;

struct Shape {
    int32_t total, length, span;
    int16_t direction;
};

// Splits every transform and every pass among the threads, however small,
// in three tasks per thread.
class FineSplit {
public:
    FineSplit() : kept_(engine::pool_tuning) { engine::pool_tuning = {0, 1, 1, 3, 1}; }
    ~FineSplit() { engine::pool_tuning = kept_; }
    FineSplit(const FineSplit&) = delete;
    FineSplit& operator=(const FineSplit&) = delete;

private:
    engine::PoolTuning kept_;
};

struct PlanHandle {
    mixedradix_plan* plan = nullptr;
    PlanHandle() = default;
    PlanHandle(const PlanHandle&) = delete;
    PlanHandle& operator=(const PlanHandle&) = delete;
    ~PlanHandle() { mixedradix_plan_destroy(plan); }
};

int32_t stride_of(int16_t direction) { return direction < 0 ? -direction : direction; }

// The plan's results on split and on interleaved data.
struct Results {
    Series split;
    std::vector<double> interleaved;
};

Results execute_both(const mixedradix_plan* plan, const Series& original) {
    Results r{original, std::vector<double>(2 * original.re.size())};
    mixedradix_execute(plan, r.split.re.data(), r.split.im.data());
    for (std::size_t k = 0; k < original.re.size(); ++k) {
        r.interleaved[2 * k] = original.re[k];
        r.interleaved[2 * k + 1] = original.im[k];
    }
    if (mixedradix_plan_serves_interleaved(plan) == 1) mixedradix_execute_interleaved(plan, r.interleaved.data());
    return r;
}

// The plan `create` makes, run on one thread and on each thread count,
// compared bit for bit (split and interleaved data).
template <typename Create>
void expect_threads_equal_one_thread(Create create, std::size_t elements, const std::vector<int>& thread_counts,
                                     const std::string& label) {
    const Series original = oracle::random_series(elements, static_cast<uint32_t>(elements));
    PlanHandle plan;
    ASSERT_EQ(create(&plan.plan), MIXEDRADIX_OK) << label;
    const Results want = execute_both(plan.plan, original);
    for (int threads : thread_counts) {
        ASSERT_EQ(mixedradix_plan_set_threads(plan.plan, threads), MIXEDRADIX_OK) << label;
        const Results got = execute_both(plan.plan, original);
        EXPECT_TRUE(got.split.re == want.split.re && got.split.im == want.split.im)
            << label << ", " << threads << " threads";
        EXPECT_TRUE(got.interleaved == want.interleaved) << label << ", " << threads << " threads, interleaved";
    }
}

void expect_shape(const Shape& s, unsigned flags, const std::vector<int>& thread_counts) {
    const std::string label = "total " + std::to_string(s.total) + " length " + std::to_string(s.length) +
                              " span " + std::to_string(s.span) + " direction " + std::to_string(s.direction) +
                              (flags == MIXEDRADIX_ACCURATE ? " accurate" : " faithful");
    expect_threads_equal_one_thread(
        [&](mixedradix_plan** plan) {
            // Strided plans are the engine's: the 1.x entry takes a sign only.
            return engine::create_strided_plan(plan, s.total, s.length, s.span, s.direction, flags);
        },
        static_cast<std::size_t>(s.total) * stride_of(s.direction), thread_counts, label);
}

const std::vector<int> few_counts = {2, 3, 8};
const unsigned both_modes[] = {MIXEDRADIX_FAITHFUL, MIXEDRADIX_ACCURATE};

TEST(PlanThreads, FinelySplitLengthsEqualOneThread) {
    FineSplit split;
    // Every pass kind, both reorderings, odd factors to 23, tiny and odd sizes.
    std::vector<int32_t> lengths = served_lengths(2, 64);
    for (int32_t n : {96, 120, 210, 243, 256, 289, 343, 360, 1078, 529, 539, 625, 720, 840, 1000, 1024, 1331,
                      2187, 2197, 4096, 6859, 7776, 11025, 12167}) {
        lengths.push_back(n);
    }
    for (int32_t n : lengths) {
        for (unsigned flags : both_modes) {
            for (int16_t direction : {-1, 1}) expect_shape({n, n, n, direction}, flags, few_counts);
        }
    }
}

TEST(PlanThreads, FinelySplitMultiVariableAndStridedShapesEqualOneThread) {
    FineSplit split;
    // Outer, middle and inner dimensions (blocks fewer and more than the
    // threads), strides, and a stride past the columns; the point pairs of
    // the reordering exchanged as contiguous runs of columns (stride 1:
    // split parts one at a time, interleaved both at once), an odd number
    // of them.
    const Shape shapes[] = {{360, 12, 360, -1},     {360, 30, 30, 1},     {840, 210, 840, -1},
                            {1470, 7, 1470, 1},     {2100, 210, 210, 1},  {4096, 64, 4096, -3},
                            {1000, 1000, 1000, 2},  {7776, 7776, 7776, -5}, {1024, 1024, 1024, -11},
                            {900, 30, 900, 13},     {1260, 12, 180, -2},  {4096, 16, 256, 1},
                            {4096, 16, 4096, -1},   {6 * 10 * 14, 10, 140, -1}, {2 * 1331, 1331, 1331, 1},
                            {3 * 2048, 2048, 2048, -1}, {8 * 49, 49, 49, 1}, {27 * 25, 25, 25 * 27, -2},
                            {2 * 64 * 7, 64, 64 * 7, 1}, {3 * 16 * 5, 16, 16 * 5, -1}};
    for (const Shape& s : shapes) {
        for (unsigned flags : both_modes) expect_shape(s, flags, {2, 3, 4, 5, 8});
    }
}

TEST(PlanThreads, FinelySplitRealPlansEqualOneThread) {
    FineSplit split;
    for (int32_t n : {2, 3, 7, 8, 30, 210, 1000, 1024, 7776}) {
        for (unsigned flags : both_modes) {
            for (int16_t direction : {-1, 1}) {
                expect_threads_equal_one_thread(
                    [&](mixedradix_plan** plan) { return mixedradix_plan_create_real(plan, n, direction, flags); },
                    static_cast<std::size_t>(n) + 1, few_counts,
                    "real " + std::to_string(n) + " direction " + std::to_string(direction));
            }
        }
    }
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define MIXEDRADIX_UNDER_SANITIZER 1
#endif

// As shipped (no fine split): large 1-D lengths (the reordering's tiles and
// square-free blocks shared), every dimension of a 3-D array (the outer one
// in ranges of columns), a strided and a real plan, 2 to 8 threads. (Under the sanitizers,
// ten times slower, the largest length is 2^20.)
TEST(PlanThreads, LargeTransformsEqualOneThread) {
#ifdef MIXEDRADIX_UNDER_SANITIZER
    const int32_t big = 1 << 20;
#else
    const int32_t big = 1 << 22;
#endif
    const int32_t cube = 64 * 64 * 64;
    struct Case {
        Shape shape;
        unsigned flags;
        std::vector<int> threads;
    };
    const Case cases[] = {{{big, big, big, -1}, MIXEDRADIX_FAITHFUL, {2, 8}},
                          {{big, big, big, 1}, MIXEDRADIX_ACCURATE, {5}},
                          {{1000000, 1000000, 1000000, 1}, MIXEDRADIX_FAITHFUL, {3}},
                          {{215040, 215040, 215040, -1}, MIXEDRADIX_FAITHFUL, {4, 8}},
                          {{3 * 65536, 65536, 65536, 1}, MIXEDRADIX_ACCURATE, {2, 8}},
                          {{cube, 64, cube, -1}, MIXEDRADIX_FAITHFUL, {4, 8}},
                          // Ranges of columns, the last one shorter.
                          {{80000, 16, 80000, 1}, MIXEDRADIX_FAITHFUL, {2, 4}},
                          {{80000, 16, 80000, -2}, MIXEDRADIX_ACCURATE, {3}},
                          {{cube, 64, 64 * 64, 1}, MIXEDRADIX_FAITHFUL, {4, 7}},
                          {{cube, 64, 64, -1}, MIXEDRADIX_ACCURATE, {6, 8}},
                          {{279841, 279841, 279841, 2}, MIXEDRADIX_FAITHFUL, {7}}};
    for (const Case& c : cases) expect_shape(c.shape, c.flags, c.threads);
    for (int16_t direction : {-1, 1}) {
        expect_threads_equal_one_thread(
            [&](mixedradix_plan** plan) { return mixedradix_plan_create_real(plan, big / 4, direction, 0); },
            static_cast<std::size_t>(big / 4) + 1, {8}, "real " + std::to_string(big / 4));
    }
}

// Several callers executing one threaded plan at once: one gets the plan's
// threads, the others run alone; all get the bits of one thread.
TEST(PlanThreads, ConcurrentExecutesOfOneThreadedPlan) {
    const int32_t n = 1 << 16;
    PlanHandle plan;
    ASSERT_EQ(mixedradix_plan_create(&plan.plan, n, n, n, -1, 0), MIXEDRADIX_OK);
    std::vector<Series> inputs;
    std::vector<Series> want;
    constexpr int callers = 4;
    for (int c = 0; c < callers; ++c) {
        inputs.push_back(oracle::random_series(n, static_cast<uint32_t>(c)));
        want.push_back(inputs.back());
        mixedradix_execute(plan.plan, want.back().re.data(), want.back().im.data());
    }
    ASSERT_EQ(mixedradix_plan_set_threads(plan.plan, 4), MIXEDRADIX_OK);
    constexpr int rounds = 5;
    std::vector<int> mismatches(callers, 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c) {
        threads.emplace_back([&, c] {
            for (int r = 0; r < rounds; ++r) {
                Series x = inputs[c];
                mixedradix_execute(plan.plan, x.re.data(), x.im.data());
                if (x.re != want[c].re || x.im != want[c].im) ++mismatches[c];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int c = 0; c < callers; ++c) EXPECT_EQ(mismatches[c], 0) << "caller " << c;
}

TEST(PlanThreads, SetThreadsStatuses) {
    PlanHandle plan;
    ASSERT_EQ(mixedradix_plan_create(&plan.plan, 1024, 1024, 1024, -1, 0), MIXEDRADIX_OK);
    EXPECT_EQ(mixedradix_plan_set_threads(nullptr, 2), MIXEDRADIX_ERROR_ARGUMENTS);
    for (int bad : {0, -1, 257, 1 << 30}) {
        EXPECT_EQ(mixedradix_plan_set_threads(plan.plan, bad), MIXEDRADIX_ERROR_ARGUMENTS) << bad;
    }
    for (int threads : {1, 6, 6, 2, 1, 3}) EXPECT_EQ(mixedradix_plan_set_threads(plan.plan, threads), MIXEDRADIX_OK);
    // Destroying a plan stops its threads (the sanitizers see no leak or race).
}

// Workers stopped right after a run, many times over: a worker that wakes
// late for a run the others have finished must still see the stop (this
// once hung in the join).
TEST(PlanThreads, StopRightAfterRuns) {
    const int32_t n = 1 << 15;
    const Series original = oracle::random_series(n, 9);
    for (int round = 0; round < 100; ++round) {
        PlanHandle plan;
        ASSERT_EQ(mixedradix_plan_create(&plan.plan, n, n, n, -1, 0), MIXEDRADIX_OK);
        ASSERT_EQ(mixedradix_plan_set_threads(plan.plan, 2 + round % 31), MIXEDRADIX_OK);
        Series x = original;
        mixedradix_execute(plan.plan, x.re.data(), x.im.data());
    }
}

// Threads that cannot be started (no address space left for their stacks):
// MIXEDRADIX_ERROR_MEMORY, and the plan still transforms on one thread.
TEST(PlanThreads, WorkersThatCannotStartLeaveThePlanOnOneThread) {
#ifdef MIXEDRADIX_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve the address space this test limits";
#else
    const int32_t n = 1 << 16;
    const Series original = oracle::random_series(n, 5);
    Series want = original;
    run_transform(want.re.data(), want.im.data(), n, n, n, -1);
    PlanHandle plan;
    ASSERT_EQ(mixedradix_plan_create(&plan.plan, n, n, n, -1, 0), MIXEDRADIX_OK);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Series got = original;
        // Little address space above what is mapped now: no 8 MiB stack fits.
        test_support::limit_address_space_above_use(1 << 20);
        const int status = mixedradix_plan_set_threads(plan.plan, 8);
        mixedradix_execute(plan.plan, got.re.data(), got.im.data());
        const bool same = got.re == want.re && got.im == want.im;
        _exit(status == MIXEDRADIX_ERROR_MEMORY && same ? 0 : 10 + status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "status " << WEXITSTATUS(status) - 10 << " (or a wrong result: 10)";
#endif
}

// Refusals after some workers started, at the first one, several in a row:
// MIXEDRADIX_ERROR_MEMORY with the plan on one thread (the started workers
// stopped again), the one-thread bits, and the next set_threads starts
// every worker.
TEST(PlanThreads, RefusedWorkerStartsLeaveThePlanUsable) {
    const int32_t n = 1 << 16;
    const Series original = oracle::random_series(n, 6);
    Series want = original;
    run_transform(want.re.data(), want.im.data(), n, n, n, -1);
    struct Refusal {
        int allowed, refused, threads;
    };
    for (const Refusal refusal : {Refusal{3, 1, 8}, Refusal{0, 1, 2}, Refusal{2, 3, 12}}) {
        PlanHandle plan;
        ASSERT_EQ(mixedradix_plan_create(&plan.plan, n, n, n, -1, 0), MIXEDRADIX_OK);
        engine::refuse_thread_starts_for_test(refusal.allowed, refusal.refused);
        EXPECT_EQ(mixedradix_plan_set_threads(plan.plan, refusal.threads), MIXEDRADIX_ERROR_MEMORY);
        for (int attempt = 0; attempt < refusal.refused + 1; ++attempt) {
            Series got = original;
            mixedradix_execute(plan.plan, got.re.data(), got.im.data());
            EXPECT_TRUE(got.re == want.re && got.im == want.im) << refusal.allowed << " " << attempt;
            const int status = mixedradix_plan_set_threads(plan.plan, refusal.threads);
            if (status == MIXEDRADIX_OK) break;
            EXPECT_EQ(status, MIXEDRADIX_ERROR_MEMORY);
        }
        Series got = original;
        mixedradix_execute(plan.plan, got.re.data(), got.im.data());
        EXPECT_TRUE(got.re == want.re && got.im == want.im) << refusal.allowed;
        EXPECT_EQ(mixedradix_plan_set_threads(plan.plan, refusal.threads), MIXEDRADIX_OK);
    }
    engine::refuse_thread_starts_for_test(0, 0);
}

}  // namespace

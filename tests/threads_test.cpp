// Transforms on several threads at once equal the single-threaded results
// bit for bit: each thread has its own working state.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "oracles.h"

namespace {

struct Job {
    std::vector<int32_t> dims;
    int16_t direction;
};

// The result depends on the job and the seed alone, so two runs can be compared bit for bit. For
// {6, 10, 14} the successive spans are 840, 140 and 14.
oracle::Series run_job(const Job& job, uint32_t seed) {
    int32_t total = 1;
    for (int32_t d : job.dims) total *= d;
    oracle::Series x = oracle::random_series(total, seed);
    int32_t inner = total;
    for (int32_t d : job.dims) {
        inner /= d;
        run_transform(x.re.data(), x.im.data(), total, d, d * inner, job.direction);
    }
    return x;
}

TEST(Threads, ConcurrentTransformsEqualSingleThreadedOnes) {
    // Lengths that use the odd tables, both reorderings and every pass kind.
    const std::vector<Job> jobs = {{{49}, -1},      {{539}, 1},     {{7776}, -1}, {{210}, 1},
                                   {{12, 30}, -1},  {{1024}, 1},    {{11025}, -1}, {{23 * 23}, 1},
                                   {{6, 10, 14}, 1}, {{19 * 19 * 17}, -1}, {{4096}, -1}, {{840}, 1}};
    // Filled before any worker starts and only read afterwards, so the threads share it without a
    // lock.
    std::vector<oracle::Series> expected;
    for (std::size_t i = 0; i < jobs.size(); ++i) expected.push_back(run_job(jobs[i], static_cast<uint32_t>(i)));

    constexpr int threads = 6;
    constexpr int rounds = 20;
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the worker runs.
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                // Threads start at different jobs (0, 7, 2, 9, 4, 11), and 20 rounds over 12 jobs
                // take each thread through all of them.
                const std::size_t i = static_cast<std::size_t>(t * 7 + r) % jobs.size();
                const oracle::Series got = run_job(jobs[i], static_cast<uint32_t>(i));
                // Each thread counts in its own element, which needs no lock.
                if (got.re != expected[i].re || got.im != expected[i].im) ++mismatches[t];
            }
        });
    }
    // The counts may be read only after every worker has finished writing them.
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace

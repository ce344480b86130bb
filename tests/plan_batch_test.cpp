// Batches of arrays executed with mixedradix_execute_batch(_interleaved):
// every array equals the plan executed on it alone, bit for bit, on one
// thread and shared among the plan's threads, split and interleaved, with
// and without per-thread work memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/served/plan_internal.h"

namespace {

// Doubles left between two arrays of a batch (the arrays need not touch).
constexpr int64_t gap = 3;
constexpr int64_t arrays = 7;

using make_plan = std::function<int(mixedradix_plan**)>;

struct BatchCase {
    std::string label;
    make_plan make;
    std::size_t elements;  // complex elements of one array
};

// Every batch shared among the threads, however small.
class EveryBatchShared {
public:
    EveryBatchShared() : kept_(engine::pool_tuning) { engine::pool_tuning.minimum_elements = 0; }
    ~EveryBatchShared() { engine::pool_tuning = kept_; }
    EveryBatchShared(const EveryBatchShared&) = delete;
    EveryBatchShared& operator=(const EveryBatchShared&) = delete;

private:
    engine::PoolTuning kept_;
};

// The arrays of a batch: split parts with `distance` doubles from one array
// to the next, and the same values interleaved.
struct Batch {
    int64_t distance, interleaved_distance;
    std::vector<double> re, im, interleaved;
};

Batch random_batch(std::size_t elements) {
    Batch b{static_cast<int64_t>(elements) + gap, 2 * static_cast<int64_t>(elements) + gap, {}, {}, {}};
    b.re.assign(static_cast<std::size_t>(arrays * b.distance), 0.5);
    b.im.assign(b.re.size(), -0.25);
    b.interleaved.assign(static_cast<std::size_t>(arrays * b.interleaved_distance), 0.75);
    for (int64_t a = 0; a < arrays; ++a) {
        const oracle::Series x = oracle::random_series(elements, static_cast<uint32_t>(17 + a));
        for (std::size_t k = 0; k < elements; ++k) {
            b.re[a * b.distance + k] = x.re[k];
            b.im[a * b.distance + k] = x.im[k];
            b.interleaved[a * b.interleaved_distance + 2 * k] = x.re[k];
            b.interleaved[a * b.interleaved_distance + 2 * k + 1] = x.im[k];
        }
    }
    return b;
}

// The batch as one execute per array on the calling thread.
Batch executed_one_by_one(const mixedradix_plan* plan, Batch b) {
    for (int64_t a = 0; a < arrays; ++a) {
        mixedradix_execute_with_work(plan, b.re.data() + a * b.distance, b.im.data() + a * b.distance, nullptr);
        mixedradix_execute_interleaved_with_work(plan, b.interleaved.data() + a * b.interleaved_distance, nullptr);
    }
    return b;
}

TEST(PlanBatch, ArraysEqualOneExecuteEach) {
    EveryBatchShared shared;
    const std::vector<BatchCase> cases = {
        {"complex 720 accurate", [](mixedradix_plan** p) { return mixedradix_plan_create(p, 720, 720, 720, -1, MIXEDRADIX_ACCURATE); }, 720},
        {"complex 1024 faithful inverse", [](mixedradix_plan** p) { return mixedradix_plan_create(p, 1024, 1024, 1024, 1, 0); }, 1024},
        {"two dimensions 30 x 12", [](mixedradix_plan** p) { return mixedradix_plan_create(p, 360, 30, 360, -1, 0); }, 360},
        {"real 1000 accurate", [](mixedradix_plan** p) { return mixedradix_plan_create_real(p, 1000, -1, MIXEDRADIX_ACCURATE); }, 1001},
        {"real 512 inverse", [](mixedradix_plan** p) { return mixedradix_plan_create_real(p, 512, 1, 0); }, 513},
        {"convolution 1009", [](mixedradix_plan** p) { return mixedradix_plan_create(p, 1009, 1009, 1009, -1, MIXEDRADIX_ANY_LENGTH); }, 1009},
        {"real convolution 29", [](mixedradix_plan** p) { return mixedradix_plan_create_real(p, 29, 1, MIXEDRADIX_ANY_LENGTH); }, 30},
    };
    for (const BatchCase& c : cases) {
        mixedradix_plan* plan = nullptr;
        ASSERT_EQ(c.make(&plan), MIXEDRADIX_OK) << c.label;
        const Batch original = random_batch(c.elements);
        const Batch want = executed_one_by_one(plan, original);
        for (int threads : {1, 3, 8}) {
            ASSERT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
            std::vector<double> work(mixedradix_plan_work_size(plan) * static_cast<std::size_t>(threads));
            for (bool with_work : {true, false}) {  // without: the convolutions one after the other
                double* w = with_work && !work.empty() ? work.data() : nullptr;
                Batch got = original;
                mixedradix_execute_batch(plan, got.re.data(), got.im.data(), arrays, got.distance, w);
                mixedradix_execute_batch_interleaved(plan, got.interleaved.data(), arrays, got.interleaved_distance, w);
                const std::string where = c.label + ", " + std::to_string(threads) + " threads" +
                                          (with_work ? "" : ", no work memory");
                EXPECT_TRUE(got.re == want.re && got.im == want.im) << where;  // the gaps untouched too
                EXPECT_TRUE(got.interleaved == want.interleaved) << where << ", interleaved";
            }
        }
        mixedradix_plan_destroy(plan);
    }
}

TEST(PlanBatch, EmptyBatchesAndNullPlansChangeNothing) {
    const Batch original = random_batch(16);
    Batch got = original;
    mixedradix_execute_batch(nullptr, got.re.data(), got.im.data(), arrays, got.distance, nullptr);
    mixedradix_plan* plan = nullptr;
    ASSERT_EQ(mixedradix_plan_create(&plan, 16, 16, 16, -1, 0), MIXEDRADIX_OK);
    for (int64_t count : {0, -1}) {
        mixedradix_execute_batch(plan, got.re.data(), got.im.data(), count, got.distance, nullptr);
        mixedradix_execute_batch_interleaved(plan, got.interleaved.data(), count, got.interleaved_distance, nullptr);
    }
    mixedradix_plan_destroy(plan);
    EXPECT_TRUE(got.re == original.re && got.im == original.im && got.interleaved == original.interleaved);
}

}  // namespace

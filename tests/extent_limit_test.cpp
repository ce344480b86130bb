// Element numbers near 2^31: calls whose data extent plus one transform's
// extent approaches 2^31 - 1 are served exactly, one just beyond is refused.
// A large stride spreads a small series over a huge extent, so only the
// touched pages of the two arrays take memory.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdlib>
#include <vector>

#include "oracles.h"

namespace {

using oracle::Series;

// Two arrays of `count` doubles that take memory only where they are written.
struct SparseArrays {
    std::size_t bytes;
    double* re;
    double* im;
    explicit SparseArrays(std::size_t count) : bytes(count * sizeof(double)) {
        re = static_cast<double*>(map());
        im = static_cast<double*>(map());
    }
    ~SparseArrays() {
        munmap(re, bytes);
        munmap(im, bytes);
    }
    void* map() const {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        if (p == MAP_FAILED) std::abort();
        return p;
    }
};

// 32805 = 3^8 * 5: the first pass is a factor-3 pass over the whole extent,
// so the rotation after it runs a cursor up to about twice the data extent.
constexpr int32_t points = 32805;
constexpr int16_t largest_served_stride = 32731;  // 2 * 32731 * 32805 = 2^31 - 2,737

TEST(ExtentLimit, LargestStridedCallsEqualTheContiguousOnesBitForBit) {
    const std::vector<std::vector<int32_t>> shapes = {{points}, {9, 3645}};
    for (const auto& dims : shapes) {
        for (int16_t sign : {-1, 1}) {
            const int16_t direction = static_cast<int16_t>(sign * largest_served_stride);
            ASSERT_EQ(check_transform(points, dims[0], points, direction), 0);
            const Series input = oracle::random_series(points, 17);
            Series contiguous = input;
            SparseArrays spread(static_cast<std::size_t>(points) * largest_served_stride);
            for (int32_t k = 0; k < points; ++k) {
                spread.re[static_cast<std::size_t>(k) * largest_served_stride] = input.re[k];
                spread.im[static_cast<std::size_t>(k) * largest_served_stride] = input.im[k];
            }
            int32_t inner = points;
            for (int32_t d : dims) {
                inner /= d;
                run_transform(contiguous.re.data(), contiguous.im.data(), points, d, d * inner, sign);
                run_transform(spread.re, spread.im, points, d, d * inner, direction);
            }
            for (int32_t k = 0; k < points; ++k) {
                ASSERT_EQ(spread.re[static_cast<std::size_t>(k) * largest_served_stride], contiguous.re[k]) << k;
                ASSERT_EQ(spread.im[static_cast<std::size_t>(k) * largest_served_stride], contiguous.im[k]) << k;
            }
            // A few elements between the strides, never written.
            EXPECT_EQ(spread.re[1], 0.0);
            EXPECT_EQ(spread.im[largest_served_stride - 1], 0.0);
        }
    }
}

TEST(ExtentLimit, OneStrideMoreIsRefused) {
    // 2 * 32733 * 32805 passes 2^31 - 1.
    EXPECT_EQ(check_transform(points, points, points, 32733), 1);
    EXPECT_EQ(check_transform(points, points, points, -32733), 1);
    // The largest one-dimensional length: 2^30 - 1 together with its span.
    EXPECT_EQ(check_transform(1 << 30, 1 << 30, 1 << 30, -1), 1);
    EXPECT_EQ(check_transform(1073664774, 1073664774, 1073664774, -1), 0);
    const Series before = oracle::random_series(4, 1);
    const auto outcome = oracle::run_in_child(before, [](double* re, double* im) {
        run_transform(re, im, points, points, points, 32733);
    });
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "invalid transform arguments\n");
    EXPECT_EQ(outcome.after.re, before.re);
}

}  // namespace

// The C++ calls on interleaved std::complex<double> data against the same
// calls on split arrays, bit for bit: one-off transforms (one and several
// dimensions) and plans in both modes, complex and real; every refusal as an exception that
// leaves the values untouched. Linked with the library users link.
#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.hpp"

namespace {

using mixedradix::Direction;
using mixedradix::Mode;
using Values = std::vector<std::complex<double>>;

constexpr Direction both_directions[] = {Direction::forward, Direction::inverse};

// n random complex values in [-1, 1) from a fixed seed.
Values random_values(std::size_t n, uint32_t seed) {
    // The engine's sequence is fixed by the C++ standard but the distribution's rounding is not,
    // so values may differ between standard libraries. The tests therefore compare two results
    // from the same input and store no expected numbers.
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Values values(n);
    for (auto& value : values) {
        const double re = uniform(generator);
        value = {re, uniform(generator)};
    }
    return values;
}

// The split parts of interleaved values.
struct Split {
    // Both parts have the same length. split_of ensures it, and expect_same_bits relies on it,
    // because it checks only the size of re.
    std::vector<double> re, im;
};

// Returns copies, so the split and the interleaved transform can each overwrite their own data in
// place. Call it before the interleaved transform, or the parts would hold results instead of
// input.
Split split_of(const Values& values) {
    Split parts{std::vector<double>(values.size()), std::vector<double>(values.size())};
    for (std::size_t k = 0; k < values.size(); ++k) {
        parts.re[k] = values[k].real();
        parts.im[k] = values[k].imag();
    }
    return parts;
}

// Every bit of the interleaved values equals the split parts.
void expect_same_bits(const Values& values, const Split& parts, const std::string& what) {
    // Without this check the loop could read past the end of the parts. A failed ASSERT leaves
    // only this helper, so the calling test goes on with its next case.
    ASSERT_EQ(values.size(), parts.re.size()) << what;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Comparing bit patterns is stricter than == in one way, since 0.0 and -0.0 differ here,
        // and looser in another, since a NaN equals a NaN with the same bits.
        ASSERT_EQ(std::bit_cast<uint64_t>(values[k].real()), std::bit_cast<uint64_t>(parts.re[k]))
            << what << ", real part at " << k;
        ASSERT_EQ(std::bit_cast<uint64_t>(values[k].imag()), std::bit_cast<uint64_t>(parts.im[k]))
            << what << ", imaginary part at " << k;
    }
}

// The same bits, values unchanged: a refusal touched nothing.
void expect_untouched(const Values& values, const Values& original, const std::string& what) {
    expect_same_bits(values, split_of(original), what);
}

// The message of the std::invalid_argument that `call` throws ("" if none).
template <typename Call>
std::string refusal_of(Call&& call) {
    // Any other exception type passes through and fails the test. The "" for a call that returns
    // normally also fails the comparison, because every expected message has text.
    try {
        call();
    } catch (const std::invalid_argument& refusal) {
        return refusal.what();
    }
    return "";
}

// The lengths cover prime powers such as 14641 = 11^4 and mixed products. 210 and 215040 = 2^11 *
// 3 * 5 * 7 leave square-free factors with product 210, the largest that is still served.
TEST(ComplexInterleaved, OneDimensionalTransformEqualsSplit) {
    for (std::size_t n : {2, 3, 5, 12, 30, 210, 720, 1000, 1024, 7776, 11025, 14641, 65536, 215040}) {
        for (Direction direction : both_directions) {
            Values values = random_values(n, static_cast<uint32_t>(n));
            Split parts = split_of(values);
            mixedradix::transform(parts.re, parts.im, direction);
            mixedradix::transform(values, direction);
            expect_same_bits(values, parts, "length " + std::to_string(n));
        }
    }
}

TEST(ComplexInterleaved, EveryAxisOfAShapeEqualsSplit) {
    const std::vector<std::vector<std::size_t>> shapes = {{6, 10}, {4, 6, 5}, {3, 210}, {2, 3, 4, 7}};
    for (const auto& shape : shapes) {
        // The number of values is the product of the extents, for example 4 * 6 * 5 = 120. Adding
        // the axis to the seed gives each axis of a shape different data.
        std::size_t total = 1;
        for (std::size_t extent : shape) total *= extent;
        for (std::size_t axis = 0; axis < shape.size(); ++axis) {
            for (Direction direction : both_directions) {
                Values values = random_values(total, static_cast<uint32_t>(total + axis));
                Split parts = split_of(values);
                mixedradix::transform(parts.re, parts.im, shape, axis, direction);
                mixedradix::transform(values, shape, axis, direction);
                expect_same_bits(values, parts, "total " + std::to_string(total) + " axis " + std::to_string(axis));
            }
        }
    }
}

TEST(ComplexInterleaved, PlansEqualSplitInBothModes) {
    // 279841 = 23^4 uses the largest prime factor that is served.
    for (std::size_t n : {2, 7, 64, 210, 1000, 4096, 7776, 279841}) {
        for (Mode mode : {Mode::faithful, Mode::accurate}) {
            for (Direction direction : both_directions) {
                const mixedradix::plan plan(n, direction, mode);
                Values values = random_values(n, static_cast<uint32_t>(3 * n));
                Split parts = split_of(values);
                plan.execute(parts.re, parts.im);
                plan.execute(values);
                expect_same_bits(values, parts, "plan of length " + std::to_string(n));
                // The second run takes the first run's output as input. Both forms were just shown
                // to be equal, so a difference here comes from the second run itself.
                plan.execute(parts.re, parts.im);  // a plan runs again unchanged
                plan.execute(values);
                expect_same_bits(values, parts, "second run, length " + std::to_string(n));
            }
        }
    }
}

// Real-series plans on N + 1 packed values, forward and inverse.
TEST(ComplexInterleaved, RealPlansEqualSplit) {
    for (std::size_t half_length : {2, 9, 12, 105, 1000, 7776}) {
        for (Mode mode : {Mode::faithful, Mode::accurate}) {
            for (Direction direction : both_directions) {
                const mixedradix::plan plan = mixedradix::plan::real(half_length, direction, mode);
                // A real plan works on one value more than its half-length, so half-length 12
                // needs 13 values.
                Values values = random_values(half_length + 1, static_cast<uint32_t>(half_length));
                Split parts = split_of(values);
                plan.execute(parts.re, parts.im);
                plan.execute(values);
                expect_same_bits(values, parts, "real plan of half-length " + std::to_string(half_length));
            }
        }
    }
}

TEST(ComplexInterleaved, ShapePlansEqualTheOneOffTransform) {
    const std::size_t shape[] = {12, 30};
    for (std::size_t axis = 0; axis < 2; ++axis) {
        const mixedradix::plan plan(shape, axis, Direction::inverse);
        Values values = random_values(360, static_cast<uint32_t>(axis));
        // The copy must be taken before the plan runs, because execute overwrites values in place.
        Values once = values;
        plan.execute(values);
        mixedradix::transform(once, shape, axis, Direction::inverse);
        expect_same_bits(values, split_of(once), "axis " + std::to_string(axis));
    }
}

// An impulse at 0 transforms to all ones: an exact fact, independent of the split path.
TEST(ComplexInterleaved, ImpulseGivesExactOnes) {
    // The vector starts as all zeros. 840 = 2^3 * 3 * 5 * 7 is served, as its square-free product
    // is exactly 210.
    Values values(840);
    values[0] = 1.0;
    mixedradix::transform(values, Direction::forward);
    for (std::size_t k = 0; k < values.size(); ++k) {
        // This is a numeric comparison, so an imaginary part of -0.0 passes too.
        ASSERT_EQ(values[k], std::complex<double>(1.0, 0.0)) << k;
    }
}

TEST(ComplexInterleaved, RefusedTransformsThrowAndTouchNothing) {
    struct Case {
        std::size_t n;
        Direction direction;
        const char* message;
    };
    // Each case breaks one rule. 221 = 13 * 17 has no prime above 23, yet its product exceeds 210.
    // Length 12 is served, so in the last two cases only the direction can be the reason.
    const Case cases[] = {
        {0, Direction::forward, "length 0: the transform length must be at least 2 (at least 1 with MIXEDRADIX_ANY_LENGTH)"},
        {1, Direction::inverse, "length 1: the transform length must be at least 2 (at least 1 with MIXEDRADIX_ANY_LENGTH)"},
        {29, Direction::forward, "length 29: the length has a prime factor above 23"},
        {2 * 37, Direction::inverse, "length 74: the length has a prime factor above 23"},
        {221, Direction::forward, "length 221: the square-free factors of the length multiply to more than 210"},
        {12, static_cast<Direction>(0), "the direction must be Direction::forward or Direction::inverse"},
        {12, static_cast<Direction>(2), "the direction must be Direction::forward or Direction::inverse"},
    };
    for (const Case& c : cases) {
        // For length 0 both vectors are empty, and the later comparison checks only that the sizes
        // agree.
        const Values original = random_values(c.n, 5);
        Values values = original;
        EXPECT_EQ(refusal_of([&] { mixedradix::transform(values, c.direction); }), c.message) << c.n;
        expect_untouched(values, original, "length " + std::to_string(c.n));
    }
}

TEST(ComplexInterleaved, RefusedShapesThrowAndTouchNothing) {
    const std::size_t shape[] = {6, 10};
    const std::size_t prime_shape[] = {29, 2};
    const Values original = random_values(60, 9);
    Values values = original;
    // One value short of 6 * 10 = 60, with a valid axis and length, so only the count can be
    // refused.
    EXPECT_EQ(refusal_of([&] { mixedradix::transform(std::span(values).first(59), shape, 0, Direction::forward); }),
              "the array does not hold the shape's elements");
    EXPECT_EQ(refusal_of([&] { mixedradix::transform(values, shape, 2, Direction::forward); }),
              "axis outside the shape");
    // 58 = 29 * 2 values match the shape, which leaves the length 29 along axis 0 as the reason.
    Values prime_values = random_values(58, 9);
    const Values prime_original = prime_values;
    EXPECT_EQ(refusal_of([&] { mixedradix::transform(prime_values, prime_shape, 0, Direction::forward); }),
              "length 29: the length has a prime factor above 23");
    expect_untouched(values, original, "shape 6 x 10");
    expect_untouched(prime_values, prime_original, "shape 29 x 2");
}

// Interleaved data take twice the stride, so the engine's 32-bit extent
// serves half as many values as split arrays; past that the call is refused
// before anything is read (the span below lies about its size on purpose:
// nothing may touch it).
TEST(ComplexInterleaved, ExtentBeyondTheStrideTwoLimitIsRefused) {
    std::complex<double> guard{};
    // Length and span are both 2^29 here, so 2 * (2^29 + 2^29) = 2^31 is one more than the limit.
    // A power of two passes the rules on factors, so the extent alone decides.
    constexpr std::size_t too_many = std::size_t{1} << 29;  // served as split data, not interleaved
    EXPECT_EQ(refusal_of([&] { mixedradix::transform(std::span(&guard, too_many), Direction::forward); }),
              "interleaved data of 536870912 values exceed the engine's extent: 2 * (total + span) doubles "
              "must stay within 2^31 - 1");

    // Creating the plan succeeds, because the limit for interleaved data applies only at execute.
    // With a span of at least 2, 2 * (1,073,741,822 + 2) = 2^31 is already too large.
    const std::size_t shape[] = {536870911, 2};  // 1,073,741,822 values along an axis of length 2
    const mixedradix::plan plan(shape, 1, Direction::forward);
    EXPECT_EQ(refusal_of([&] { plan.execute(std::span(&guard, plan.size())); }),
              "this plan's extent is too large for interleaved data");
    // Shows that the one real element was not written.
    EXPECT_EQ(guard, std::complex<double>{});
}

TEST(ComplexInterleaved, PlanRefusalsThrowAndTouchNothing) {
    const mixedradix::plan plan(12, Direction::forward);
    // 13 values serve all the refusals below: one too many for the complex plan, and views of 11
    // and 12 for the others. The count must match exactly, so a longer array is refused as well.
    const Values original = random_values(13, 2);
    Values values = original;
    EXPECT_EQ(refusal_of([&] { plan.execute(values); }), "the array must hold 12 complex values for this plan");
    EXPECT_EQ(refusal_of([&] { plan.execute(std::span(values).first(11)); }),
              "the array must hold 12 complex values for this plan");

    const mixedradix::plan real = mixedradix::plan::real(12, Direction::forward);
    EXPECT_EQ(refusal_of([&] { real.execute(std::span(values).first(12)); }),
              "the array must hold 13 complex values for this plan");

    mixedradix::plan moved(12, Direction::inverse);
    const mixedradix::plan taker = std::move(moved);
    // 12 values would suit the plan before the move, so the refusal comes from its moved-from
    // state and not from the count.
    EXPECT_EQ(refusal_of([&] { moved.execute(std::span(values).first(12)); }), "the plan was moved from");
    expect_untouched(values, original, "refused plans");
}

}  // namespace

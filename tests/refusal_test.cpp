// Arguments the engine refuses: status, message, and nothing touched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oracles.h"

namespace {

struct RefusalCase {
    int32_t total_count;
    int32_t length;
    int32_t span_count;
    int16_t direction;
    int status;
    std::string message;
};

const std::string invalid = "invalid transform arguments\n";
const std::string prime_limit = "prime factor exceeds allowed limit\n";

void expect_refused(const RefusalCase& c) {
    const oracle::Series before = oracle::random_series(64, 3);
    // Leave a recognisable state behind, to see that a refusal keeps it.
    oracle::Series warm = oracle::random_series(16, 4);
    oracle::transform(warm, -1);
    const oracle::ChildOutcome outcome = oracle::run_in_child(before, [&c](double* re, double* im) {
        run_transform(re, im, c.total_count, c.length, c.span_count, c.direction);
    });
    const std::string label = "total " + std::to_string(c.total_count) + " length " +
                              std::to_string(c.length) + " span " + std::to_string(c.span_count) +
                              " direction " + std::to_string(c.direction);
    EXPECT_EQ(outcome.status, c.status) << label;
    EXPECT_EQ(outcome.output, c.message) << label;
    EXPECT_EQ(std::memcmp(outcome.after.re.data(), before.re.data(), 64 * sizeof(double)), 0) << label;
    EXPECT_EQ(std::memcmp(outcome.after.im.data(), before.im.data(), 64 * sizeof(double)), 0) << label;
    EXPECT_EQ(std::memcmp(&outcome.state, &transform_state, sizeof(TransformState)), 0) << label;
    EXPECT_EQ(check_transform(c.total_count, c.length, c.span_count, c.direction), c.status) << label;
}

TEST(Refusal, LengthBelowTwoEndsWithStatusOneAndNoOutput) {
    for (int32_t length : {1, 0, -5}) expect_refused({length, length, length, -1, 1, ""});
}

TEST(Refusal, InvalidArgumentsAreRefusedBeforeAnythingIsTouched) {
    const std::vector<RefusalCase> cases = {
        {8, 8, 8, 0, 1, invalid},           // no direction
        {8, 8, 8, -32768, 1, invalid},      // stride does not fit 16 bits
        {8, 8, 12, -1, 1, invalid},         // span not a multiple of the length
        {8, 8, 0, -1, 1, invalid},          // span not positive
        {8, 8, -8, -1, 1, invalid},         // span negative
        {12, 8, 8, 1, 1, invalid},          // total not a multiple of the span
        {0, 8, 8, 1, 1, invalid},           // total not positive
        {1 << 30, 8, 8, 2, 1, invalid},     // stride * total beyond 32 bits
        {1 << 30, 1 << 30, 1 << 30, -1, 1, invalid},  // extent plus span beyond 32 bits
    };
    for (const RefusalCase& c : cases) expect_refused(c);
}

TEST(Refusal, PrimeFactorAboveTwentyThree) {
    for (int32_t length : {29, 31, 29 * 29, 2 * 37, 58, 3 * 3 * 29}) {
        expect_refused({length, length, length, -1, 2, prime_limit});
    }
}

}  // namespace

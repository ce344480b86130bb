// The C++ rank-n plans through the library users link: the same bits as the
// C calls they wrap (shapes, strides with the origin found inside the span,
// real transforms), threads, and every check: sizes, overlapping arrays,
// calls of another kind, refusals as mixedradix::error with the status and
// its sentence.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.hpp"

namespace {

using mixedradix::Direction;
using Values = std::vector<std::complex<double>>;

Values random_values(std::size_t n, uint32_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Values v(n);
    for (auto& x : v) {
        const double re = uniform(generator);
        x = {re, uniform(generator)};
    }
    return v;
}

double* doubles(Values& v) { return reinterpret_cast<double*>(v.data()); }

// The exception's message contains `part`.
template <typename Call>
void expect_refusal(Call call, const std::string& part) {
    try {
        call();
        ADD_FAILURE() << "accepted; expected a refusal with '" << part << "'";
    } catch (const std::invalid_argument& refusal) {
        EXPECT_NE(std::string(refusal.what()).find(part), std::string::npos) << refusal.what();
    }
}

TEST(CppRankPlans, ShapePlansEqualTheCCalls) {
    const std::size_t shape[] = {12, 20};
    const int64_t n[] = {12, 20};
    const Values input = random_values(3 * 240, 1);
    mixedradix_plan* c_plan = nullptr;
    ASSERT_EQ(mixedradix_plan_dft(&c_plan, 2, n, 3, MIXEDRADIX_BACKWARD, 0), MIXEDRADIX_OK);
    Values want = input;
    mixedradix_execute_dft(c_plan, doubles(want), doubles(want));
    mixedradix_plan_destroy(c_plan);

    const mixedradix::plan p(shape, Direction::inverse, 3);
    EXPECT_EQ(p.input_size(), 720u);
    Values out(720);
    p.execute(input, out);
    EXPECT_EQ(out, want);
    Values in_place = input;
    p.execute(in_place);
    EXPECT_EQ(in_place, want);
    std::vector<double> re(720), im(720);
    for (std::size_t k = 0; k < 720; ++k) {
        re[k] = input[k].real();
        im[k] = input[k].imag();
    }
    p.execute(re, im);
    for (std::size_t k = 0; k < 720; ++k) {
        ASSERT_EQ(re[k], want[k].real());
        ASSERT_EQ(im[k], want[k].imag());
    }
}

// Negative strides: the span covers every element, the origin inside it.
TEST(CppRankPlans, StridedPlansFindTheOriginInTheSpan) {
    const mixedradix::iodim dims[] = {{16, -1, 2}};
    const mixedradix::iodim batch[] = {{3, -16, 40}};
    const mixedradix::plan p(dims, batch, Direction::forward);
    EXPECT_EQ(p.input_size(), 48u);   // 15 + 32 elements before the origin, and the origin
    EXPECT_EQ(p.output_size(), 111u); // 2 * 15 + 40 * 2 + 1
    const Values input = random_values(48, 2);
    Values out(111, {7.0, 7.0});
    p.execute(input, out);
    mixedradix_plan* c_plan = nullptr;
    ASSERT_EQ(mixedradix_plan_guru(&c_plan, 1, dims, 1, batch, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    Values want(111, {7.0, 7.0});
    Values copy = input;
    mixedradix_execute_dft(c_plan, doubles(copy) + 2 * 47, doubles(want));
    mixedradix_plan_destroy(c_plan);
    EXPECT_EQ(out, want);
    EXPECT_NE(out[0], (std::complex<double>{7.0, 7.0}));
    EXPECT_EQ(out[1], (std::complex<double>{7.0, 7.0}));  // a gap
}

TEST(CppRankPlans, RealPlansRoundTrip) {
    for (std::size_t last : {16u, 15u}) {
        const std::size_t shape[] = {6, last};
        const mixedradix::plan forward = mixedradix::plan::r2c(shape, 2);
        const mixedradix::plan inverse = mixedradix::plan::c2r(shape, 2);
        const std::size_t half = last / 2 + 1;
        EXPECT_EQ(forward.input_size(), 12 * last);
        EXPECT_EQ(forward.output_size(), 12 * half);
        std::vector<double> samples(12 * last);
        std::mt19937_64 generator(3);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        for (double& x : samples) x = uniform(generator);
        Values spectrum(12 * half);
        forward.execute(samples, spectrum);
        const Values kept = spectrum;
        std::vector<double> back(samples.size());
        inverse.execute(spectrum, back);
        EXPECT_EQ(spectrum, kept);  // the input left as it was
        const double scale = static_cast<double>(6 * last);
        for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_NEAR(back[k] / scale, samples[k], 1e-15) << k;
    }
}

TEST(CppRankPlans, ThreadsGiveTheSameBits) {
    const std::size_t shape[] = {256, 256};
    mixedradix::plan p(shape, Direction::forward);
    const Values input = random_values(65536, 4);
    Values one(65536), four(65536);
    p.execute(input, one);
    p.set_threads(4);
    p.execute(input, four);
    EXPECT_EQ(one, four);
    expect_refusal([&] { p.set_threads(0); }, "thread count");
    expect_refusal([&] { p.set_threads(257); }, "thread count");
}

TEST(CppRankPlans, SizesOverlapsAndKindsAreChecked) {
    const std::size_t shape[] = {8, 8};
    const mixedradix::plan p(shape, Direction::forward);
    Values sixty_four(64), sixty_three(63), sixty_five(65), out(64);
    expect_refusal([&] { p.execute(sixty_three, out); }, "must hold 64 values");
    expect_refusal([&] { p.execute(sixty_four, sixty_five); }, "must hold 64 values");
    expect_refusal([&] { p.execute(sixty_five); }, "must hold 64 values");
    Values both(128);
    expect_refusal([&] { p.execute(std::span(both).first(64), std::span(both).subspan(32, 64)); }, "must not overlap");
    std::vector<double> re(64), im(64), short_im(63);
    expect_refusal([&] { p.execute(re, short_im); }, "must hold 64 values");
    std::vector<double> out_re(64), out_im(64);
    expect_refusal([&] { p.execute(re, im, re, out_im); }, "must not overlap");  // one part in place
    std::vector<double> samples(64);
    expect_refusal([&] { p.execute(samples, out); }, "needs a real-to-complex plan");
    const mixedradix::plan r = mixedradix::plan::r2c(shape);
    expect_refusal([&] { r.execute(sixty_four, out); }, "needs a complex plan");
    expect_refusal([&] { r.execute(std::span<const std::complex<double>>(sixty_four), samples); },
                   "needs a complex-to-real plan");
    Values half(40);
    expect_refusal([&] { r.execute(std::span(samples).first(63), half); }, "must hold 64 values");
    r.execute(samples, half);
    const mixedradix::plan old(64, Direction::forward);
    expect_refusal([&] { old.execute(sixty_four, out); }, "needs a complex plan");
    mixedradix::plan moved(shape, Direction::forward);
    const mixedradix::plan taker = std::move(moved);
    expect_refusal([&] { moved.execute(sixty_four, out); }, "moved from");  // NOLINT: use after move is the test
    taker.execute(sixty_four, out);
    // A guru plan takes spans of at least its reach.
    const mixedradix::iodim dims[] = {{8, 1, 1}};
    const mixedradix::plan guru(dims, {}, Direction::forward);
    guru.execute(sixty_five, out);
    expect_refusal([&] { guru.execute(std::span(sixty_four).first(7), out); }, "at least 8 values");
}

TEST(CppRankPlans, RefusalsThrowTheStatusAndItsSentence) {
    struct Case {
        const char* what;
        int status;
        void (*make)();
    };
    const Case cases[] = {
        {"length 0", MIXEDRADIX_ERROR_LAYOUT,
         [] {
             const std::size_t s[] = {4, 0};
             mixedradix::plan p(s, Direction::forward);
         }},
        {"rank 17", MIXEDRADIX_ERROR_LAYOUT,
         [] {
             const std::vector<std::size_t> s(17, 2);
             mixedradix::plan p(s, Direction::forward);
         }},
        {"faithful and accurate", MIXEDRADIX_ERROR_FLAGS,
         [] {
             const std::size_t s[] = {8};
             mixedradix::plan p(s, Direction::forward, 1, mixedradix::Mode::faithful | mixedradix::Mode::accurate);
         }},
        {"faithful 29", MIXEDRADIX_ERROR_PRIME_FACTOR,
         [] {
             const std::size_t s[] = {29};
             mixedradix::plan::r2c(s, 1, mixedradix::Mode::faithful);
         }},
        {"beyond 2^62", MIXEDRADIX_ERROR_TOO_LARGE,
         [] {
             const std::size_t s[] = {std::size_t{1} << 40, std::size_t{1} << 40};
             mixedradix::plan::c2r(s);
         }},
        {"output stride 0", MIXEDRADIX_ERROR_LAYOUT,
         [] {
             const mixedradix::iodim d[] = {{8, 1, 0}};
             mixedradix::plan p(d, {}, Direction::inverse);
         }},
    };
    for (const Case& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.what << " was planned";
        } catch (const mixedradix::error& refusal) {
            EXPECT_EQ(refusal.status(), c.status) << c.what;
            EXPECT_EQ(std::string(refusal.what()), mixedradix_status_message(c.status)) << c.what;
        }
    }
    const std::size_t s[] = {8};
    expect_refusal([&] { mixedradix::plan p(s, static_cast<Direction>(2)); }, "direction must be");
}

}  // namespace

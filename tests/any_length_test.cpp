// Plans made with MIXEDRADIX_ANY_LENGTH: awkward lengths against FFTW in long
// double, served lengths equal to the plain plan bit for bit, multi-variable
// and strided calls equal to one-line plans, interleaved data and caller work
// memory equal to plain execute, a plan shared by many threads, real plans,
// the padded length, and every refusal as a status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix.hpp"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/plan/engine_plan.h"

namespace {

using oracle::Series;

constexpr unsigned any_length = MIXEDRADIX_ANY_LENGTH;

// Owns one C plan for the length of a scope. A failed creation shows up as a test failure from the
// constructor, where gtest's fatal ASSERT macros cannot be used.
struct Plan {
    mixedradix_plan* handle = nullptr;
    Plan(int32_t total, int32_t length, int32_t span, int16_t direction, unsigned flags = any_length) {
        // Strided plans are the engine's: the 1.x entry takes a sign only.
        EXPECT_EQ(engine::create_strided_plan(&handle, total, length, span, direction, flags), MIXEDRADIX_OK)
            << "length " << length;
    }
    // A copy would hold the same handle, and both destructors would then destroy it.
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    ~Plan() { mixedradix_plan_destroy(handle); }
};

std::vector<double> interleave(const Series& x) {
    std::vector<double> pairs(2 * x.re.size());
    for (std::size_t k = 0; k < x.re.size(); ++k) {
        pairs[2 * k] = x.re[k];
        pairs[2 * k + 1] = x.im[k];
    }
    return pairs;
}

// Split execute, interleaved execute and both with caller work give the same bits.
Series execute_every_way(const Plan& plan, const Series& original) {
    // The split result is the reference for the other three calls. Every call is in place, so each
    // one starts again from a fresh copy of the original.
    Series split = original;
    mixedradix_execute(plan.handle, split.re.data(), split.im.data());

    // The work size is 0 for served lengths and for length 1, and data() of an empty vector may be
    // null. The extra element keeps a real pointer in every case.
    std::vector<double> work(mixedradix_plan_work_size(plan.handle) + 1);
    Series with_work = original;
    mixedradix_execute_with_work(plan.handle, with_work.re.data(), with_work.im.data(), work.data());
    EXPECT_EQ(with_work.re, split.re);
    EXPECT_EQ(with_work.im, split.im);

    std::vector<double> pairs = interleave(original);
    mixedradix_execute_interleaved(plan.handle, pairs.data());
    EXPECT_EQ(pairs, interleave(split));
    pairs = interleave(original);
    mixedradix_execute_interleaved_with_work(plan.handle, pairs.data(), work.data());
    EXPECT_EQ(pairs, interleave(split));
    return split;
}

// Relative rms error bound of a transform of length n through the padded
// length m, whose transforms use correctly rounded rotation factors: the
// error grows like log2 m, measured at most 0.65e-16 log2 m (n = 37, m = 81)
// over the lengths below and primes up to 10^6 (0.3e-16 log2 m at 999983).
double any_length_bound(int32_t n) {
    // A transform of length 1 returns its input, so no error is allowed at all. For n = 37, 2n - 1
    // = 73 is padded to 81, and the bound is 2e-16 * 6.34, about 1.27e-15.
    if (n == 1) return 0.0;
    return 2e-16 * std::log2(static_cast<double>(mixedradix_next_fast_length(2 * n - 1)));
}

TEST(AnyLength, AwkwardLengthsAgainstFftwBothDirections) {
    // Primes, prime powers, square-free products over 210, products with a large prime.
    for (int32_t n : {1, 29, 31, 37, 29 * 29, 31 * 2, 2 * 37, 221, 230, 2 * 3 * 5 * 7 * 11, 1009, 2 * 1009,
                      4099, 23 * 509, 10007, 65537}) {
        for (int16_t direction : {-1, 1}) {
            // The seed is the length, so both directions see the same data and a failure can be
            // repeated.
            const Series x = oracle::random_series(n, static_cast<uint32_t>(n));
            const Plan plan(n, n, n, direction);
            const Series got = execute_every_way(plan, x);
            const double error = oracle::relative_rms_error(got, fftw_oracle::dft(x, direction));
            EXPECT_LE(error, any_length_bound(n)) << "length " << n << " direction " << direction;
            // The bound of 0 already asks for a zero error here; the element comparison also shows
            // which part changed if it fails.
            if (n == 1) {
                EXPECT_EQ(got.re, x.re);
                EXPECT_EQ(got.im, x.im);
            }
        }
    }
}

TEST(AnyLength, ServedLengthsKeepThePlainPlanBitForBit) {
    struct Case {
        int32_t total, length, span;
        int16_t direction;
    };
    // The last two cases are multi-variable. {1260, 12, 180, -2} is a forward transform with
    // stride 2: points of a line lie 180 / 12 = 15 places apart, and there are 1260 / 180 = 7
    // blocks.
    for (const Case& c : {Case{2, 2, 2, -1}, Case{3, 3, 3, 1}, Case{210, 210, 210, -1}, Case{1024, 1024, 1024, 1},
                          Case{7776, 7776, 7776, -1}, Case{360, 12, 360, 1}, Case{1260, 12, 180, -2}}) {
        for (unsigned mode : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
            // The sign of direction picks the transform and its magnitude is the stride, so the
            // arrays must hold total * stride elements.
            const int32_t stride = c.direction < 0 ? -c.direction : c.direction;
            const Series x = oracle::random_series(static_cast<std::size_t>(c.total) * stride, c.length);
            const Plan plain(c.total, c.length, c.span, c.direction, mode);
            const Plan any(c.total, c.length, c.span, c.direction, mode | any_length);
            Series want = x;
            mixedradix_execute(plain.handle, want.re.data(), want.im.data());
            const Series got = execute_every_way(any, x);
            EXPECT_EQ(got.re, want.re) << c.length;
            EXPECT_EQ(got.im, want.im) << c.length;
            // The flag must cost nothing where the plain plan already serves the length: no work
            // memory is asked for, and the plan takes exactly as many bytes as without it.
            EXPECT_EQ(mixedradix_plan_work_size(any.handle), 0u);
            EXPECT_EQ(mixedradix_plan_bytes(any.handle), mixedradix_plan_bytes(plain.handle));
        }
    }
}

// Every line of a multi-variable or strided call equals the one-dimensional
// plan of that line, and the elements between the strides are untouched.
TEST(AnyLength, MultiVariableAndStridedCallsEqualOneLinePlans) {
    struct Case {
        int32_t total, length, span;
        int16_t direction;
    };
    // The cases cover lines lying side by side (span equal to total), consecutive lines (span
    // equal to length, 37 * 5), several blocks of side-by-side lines (31 * 4 * 3 and 74 * 6),
    // strides of both signs, and length 1 with a stride.
    for (const Case& c : {Case{29 * 6, 29, 29 * 6, -1}, Case{31 * 4 * 3, 31, 31 * 4, 1}, Case{37 * 5, 37, 37, -2},
                          Case{62 * 3, 62, 62 * 3, 3}, Case{221 * 2, 221, 221 * 2, -5}, Case{1, 1, 1, 4},
                          Case{74 * 6, 74, 74 * 2, -3}}) {
        const int64_t stride = c.direction < 0 ? -c.direction : c.direction;
        const Series x = oracle::random_series(static_cast<std::size_t>(c.total * stride), c.length);
        const Plan plan(c.total, c.length, c.span, c.direction);
        const Series got = execute_every_way(plan, x);

        const int16_t sign = c.direction < 0 ? -1 : 1;
        // The reference plan runs on a gathered, contiguous line, so it keeps only the sign of
        // direction and drops the stride.
        const Plan line_plan(c.length, c.length, c.length, sign);
        // Number of lines side by side in a block, which is also the distance between neighbouring
        // points of one line before the stride is applied.
        const int64_t inner = c.span / c.length;
        // Marks the elements that belong to some line, so that the loop at the end can tell which
        // ones the call had to leave alone.
        std::vector<bool> visited(got.re.size(), false);
        for (int64_t line = 0; line < c.total / c.length; ++line) {
            const int64_t base = ((line / inner) * c.span + line % inner) * stride;
            Series one{std::vector<double>(c.length), std::vector<double>(c.length)};
            for (int64_t j = 0; j < c.length; ++j) {
                one.re[j] = x.re[base + j * inner * stride];
                one.im[j] = x.im[base + j * inner * stride];
            }
            mixedradix_execute(line_plan.handle, one.re.data(), one.im.data());
            for (int64_t j = 0; j < c.length; ++j) {
                const int64_t at = base + j * inner * stride;
                visited[at] = true;
                ASSERT_EQ(got.re[at], one.re[j]) << c.length << " line " << line << " point " << j;
                ASSERT_EQ(got.im[at], one.im[j]) << c.length << " line " << line << " point " << j;
            }
        }
        // With stride 3, for example, two of every three elements belong to no line and must still
        // hold their input values exactly.
        for (std::size_t e = 0; e < visited.size(); ++e) {
            if (visited[e]) continue;
            ASSERT_EQ(got.re[e], x.re[e]) << "element " << e << " between the strides was changed";
            ASSERT_EQ(got.im[e], x.im[e]) << "element " << e << " between the strides was changed";
        }
    }
}

// A three-dimensional transform made of one plan per dimension, with spans 5394, 186 and 31. The
// middle length 6 is a served one, so both kinds of plan work on the same array.
TEST(AnyLength, MultiDimensionalArrayAgainstFftw) {
    const std::vector<int32_t> dims = {29, 6, 31};
    const int32_t total = 29 * 6 * 31;
    const Series x = oracle::random_series(total, 5);
    Series got = x;
    int32_t inner = total;
    for (int32_t d : dims) {
        inner /= d;
        const Plan plan(total, d, d * inner, -1);
        mixedradix_execute(plan.handle, got.re.data(), got.im.data());
    }
    // One allowance per dimension. The bound for 31 covers 29 too, as 57 and 61 are both padded to
    // 64: three times 1.2e-15 gives 3.6e-15.
    EXPECT_LE(oracle::relative_rms_error(got, fftw_oracle::dft(x, dims, -1)), 3 * any_length_bound(31));
}

TEST(AnyLength, RealPlansAgainstFftwAndRoundTrip) {
    for (int32_t n : {1, 29, 31 * 2, 1009})
    for (unsigned flags : {any_length, any_length | MIXEDRADIX_ACCURATE}) {
        // The same numbers are used in two forms: n complex points for the plan, and the 2n real
        // samples they pack for the FFTW reference.
        const Series packed = oracle::random_series(static_cast<std::size_t>(n), static_cast<uint32_t>(n));
        std::vector<double> samples(2 * static_cast<std::size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            samples[2 * k] = packed.re[k];
            samples[2 * k + 1] = packed.im[k];
        }
        std::vector<oracle::Complex> want = fftw_oracle::real_dft(samples);
        for (oracle::Complex& w : want) w *= 2;  // the step gives 2 X[k]
        mixedradix_plan* forward = nullptr;
        mixedradix_plan* inverse = nullptr;
        ASSERT_EQ(mixedradix_plan_create_real(&forward, n, -1, flags), MIXEDRADIX_OK) << n;
        ASSERT_EQ(mixedradix_plan_create_real(&inverse, n, 1, flags), MIXEDRADIX_OK) << n;
        Series x{packed.re, packed.im};
        // The forward plan writes points 0 to n, one more than the n packed inputs, so both parts
        // need a further element before the call.
        x.re.push_back(0.0);
        x.im.push_back(0.0);
        // Must be taken before the split call below, which overwrites x with the spectrum.
        std::vector<double> pairs = interleave(x);
        std::vector<double> work(mixedradix_plan_work_size(forward));
        mixedradix_execute_with_work(forward, x.re.data(), x.im.data(), work.data());
        // The factor 2 leaves room for the real-series step after the complex transform. The added
        // 1e-16 matters at n = 1, where any_length_bound is 0 but the step may still round.
        EXPECT_LE(oracle::relative_rms_error(x, want), 2 * any_length_bound(n) + 1e-16) << n;
        mixedradix_execute_interleaved(forward, pairs.data());
        EXPECT_EQ(pairs, interleave(x)) << "interleaved real plan, length " << n;
        mixedradix_execute(inverse, x.re.data(), x.im.data());
        for (int32_t k = 0; k < n; ++k) {
            // Forward gives 2 X[k], and the inverse brings in another 2n, so the round trip
            // returns 4n times the input: 116 times for n = 29.
            ASSERT_NEAR(x.re[k] / (4.0 * n), packed.re[k], 1e-13) << n << " at " << k;
            ASSERT_NEAR(x.im[k] / (4.0 * n), packed.im[k], 1e-13) << n << " at " << k;
        }
        mixedradix_plan_destroy(forward);
        mixedradix_plan_destroy(inverse);
    }
}

// A faithful real plan of a length run as a convolution is the complex
// any-length plan and the real-series step, bit for bit, in both directions.
TEST(AnyLength, FaithfulRealPlansEqualTheComplexPlanAndTheStep) {
    for (int32_t n : {1, 29, 31 * 2, 1009})
    for (int16_t direction : {-1, 1}) {
        // One point more than the complex length, filled with random data too, because the inverse
        // step starts from all n + 1 points of a spectrum.
        const Series original = oracle::random_series(static_cast<std::size_t>(n) + 1, static_cast<uint32_t>(n));
        Series want = original;
        {
            const Plan complex(n, n, n, direction);
            const auto step = static_cast<uint32_t>(n);
            // The step follows the complex transform going forward and comes before it going back.
            // The two do not commute, so the reference has to keep the order of each direction.
            if (direction < 0) {
                mixedradix_execute(complex.handle, want.re.data(), want.im.data());
                real_series_step(want.re.data(), want.im.data(), step, -1);
            } else {
                real_series_step(want.re.data(), want.im.data(), step, 1);
                mixedradix_execute(complex.handle, want.re.data(), want.im.data());
            }
        }
        mixedradix_plan* plan = nullptr;
        ASSERT_EQ(mixedradix_plan_create_real(&plan, n, direction, any_length), MIXEDRADIX_OK) << n;
        Series got = original;
        mixedradix_execute(plan, got.re.data(), got.im.data());
        EXPECT_EQ(got.re, want.re) << n << " " << direction;
        EXPECT_EQ(got.im, want.im) << n << " " << direction;
        mixedradix_plan_destroy(plan);
    }
}

// One plan executed by many threads at once, through its own locked buffer
// and with a buffer per thread, gives the single-threaded bits every time.
TEST(AnyLength, PlanSharedByManyThreadsGivesSingleThreadedResults) {
    constexpr int threads = 8;
    constexpr int rounds = 12;
    // Length 509 needs work memory (see WorkSizeAndBytes), so concurrent calls really do compete
    // for the plan's own buffer. The span of 2 * 509 makes two interleaved lines.
    const Plan plan(2 * 509, 509, 2 * 509, 1);
    std::vector<Series> inputs;
    std::vector<Series> expected;
    for (int i = 0; i < threads; ++i) {
        inputs.push_back(oracle::random_series(2 * 509, static_cast<uint32_t>(100 + i)));
        expected.push_back(inputs.back());
        // The expected outputs are computed before a thread is started, with nothing else using
        // the plan.
        mixedradix_execute(plan.handle, expected.back().re.data(), expected.back().im.data());
    }
    // Each thread writes only its own element, and the counts are read after the joins, so no lock
    // is needed.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<double> work(mixedradix_plan_work_size(plan.handle));
            for (int r = 0; r < rounds; ++r) {
                Series x = inputs[t];
                // Even rounds go through the plan's shared buffer and odd rounds through the
                // thread's own, six of each, so both kinds of call overlap in time across threads.
                if (r % 2 == 0) {
                    mixedradix_execute(plan.handle, x.re.data(), x.im.data());
                } else {
                    mixedradix_execute_with_work(plan.handle, x.re.data(), x.im.data(), work.data());
                }
                if (x.re != expected[t].re || x.im != expected[t].im) ++mismatches[t];
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(AnyLength, WorkSizeAndBytes) {
    const Plan one(1, 1, 1, -1);
    EXPECT_EQ(mixedradix_plan_work_size(one.handle), 0u);
    // 509 - 1 = 4 * 127 is not served: the chirp through m = 1024.
    const Plan chirp(509, 509, 509, -1);
    // The count is in complex points, so the work size is twice it, 2048 doubles. The next smaller
    // product of 2s and 3s, 972, is below the 1017 points needed.
    const std::size_t m = 1024;  // the smallest 2^a 3^b >= 2 * 509 - 1
    EXPECT_EQ(mixedradix_plan_work_size(chirp.handle), 2 * m);
    // The chirp (2n), the half filter (m + 2) and the own work buffer (2m) at least.
    EXPECT_GE(mixedradix_plan_bytes(chirp.handle), sizeof(double) * (2 * 509 + (m + 2) + 2 * m));
    // 1009 - 1 = 2^4 * 3^2 * 7 is served: the prime's group convolution of 1008 points.
    const Plan prime(1009, 1009, 1009, -1);
    // One less than the prime: the convolution runs over the 1008 nonzero residues and needs no
    // padding, so the work is 2016 doubles, against the padded length of at least 2017 complex
    // points a chirp would take.
    const std::size_t order = 1008;
    EXPECT_EQ(mixedradix_plan_work_size(prime.handle), 2 * order);
    // The generator's powers, the whole filter (2 * order) and the own work buffer (2 * order).
    EXPECT_GE(mixedradix_plan_bytes(prime.handle), sizeof(int32_t) * order + sizeof(double) * 4 * order);
    EXPECT_EQ(mixedradix_plan_work_size(nullptr), 0u);
    mixedradix_execute_with_work(nullptr, nullptr, nullptr, nullptr);  // allowed, does nothing
    mixedradix_execute_interleaved_with_work(nullptr, nullptr, nullptr);
}

TEST(AnyLength, NextFastLength) {
    struct Case {
        int32_t n, fast;
    };
    // Everything below 2 gives 2, even negative input. At the top, 1033121304 = 2^3 * 3^17 is the
    // last answer: one more gives -1, although 2^30 would still fit in int32_t, so callers must
    // check for -1 before using the result as a size.
    for (const Case& c : {Case{std::numeric_limits<int32_t>::min(), 2}, Case{-1, 2}, Case{0, 2}, Case{1, 2},
                          Case{2, 2}, Case{3, 3}, Case{5, 6}, Case{7, 8}, Case{57, 64}, Case{1017, 1024},
                          Case{20013, 20736}, Case{131073, 139968}, Case{1999965, 2097152},
                          Case{1033121304, 1033121304}, Case{1033121305, -1},
                          Case{std::numeric_limits<int32_t>::max(), -1}}) {
        EXPECT_EQ(mixedradix_next_fast_length(c.n), c.fast) << c.n;
    }
    // Against a scan: the least 2^a 3^b at or above n, and a served length.
    int32_t next = 20736;  // 2^8 * 3^4
    // Counting down lets next always hold the least product of 2s and 3s at or above n: it stays
    // 20736 until n reaches 19683 = 3^9, then takes that value.
    for (int32_t n = next; n >= 2; --n) {
        int32_t rest = n;
        while (rest % 2 == 0) rest /= 2;
        while (rest % 3 == 0) rest /= 3;
        if (rest == 1) next = n;
        ASSERT_EQ(mixedradix_next_fast_length(n), next) << n;
    }
    EXPECT_EQ(check_transform(1033121304, 1033121304, 1033121304, -1), 0);
}

TEST(AnyLength, RefusalsAreStatuses) {
    struct Case {
        int32_t total, length, span;
        int16_t direction;
        unsigned flags;
        int status;
    };
    const int32_t big = std::numeric_limits<int32_t>::max();
    // The argument cases include a zero direction, a direction whose negation does not fit
    // int16_t, spans larger than the total, a total of 87 that is no multiple of span 58, an
    // undefined flag bit, and an array of 29000000 * 100 elements, more than int32_t can count.
    // For 516560653, 2n - 1 is 1033121305, one past the largest padded length.
    for (const Case& c : {Case{0, 0, 0, -1, any_length, MIXEDRADIX_ERROR_LENGTH},
                          Case{-29, -29, -29, 1, any_length, MIXEDRADIX_ERROR_LENGTH},
                          Case{29, 29, 29, 0, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{29, 29, 29, std::numeric_limits<int16_t>::min(), any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{1, 1, 1, 0, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{2, 1, 3, 1, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{29, 29, 58, 1, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{58, 29, 29 * 3, 1, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{87, 29, 58, -1, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{29, 29, 29, 1, any_length | (1u << 7), MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{29 * 1000000, 29, 29 * 1000000, -100, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          // The padded length of the largest any-length plan, and one past it.
                          Case{516560653, 516560653, 516560653, -1, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{600000001, 600000001, 600000001, 1, any_length, MIXEDRADIX_ERROR_ARGUMENTS},
                          Case{big, big, big, -1, any_length, MIXEDRADIX_ERROR_ARGUMENTS}}) {
        mixedradix_plan* plan = reinterpret_cast<mixedradix_plan*>(&plan);  // must be overwritten
        // Refusals have to be silent: the status is the only report. The capture spans both calls
        // and is closed in the same pass, as gtest allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        EXPECT_EQ(mixedradix_plan_create(&plan, c.total, c.length, c.span, c.direction, c.flags), c.status)
            << c.length;
        // The check must agree with plan creation on every refusal, so a caller can ask first
        // without building a plan.
        EXPECT_EQ(mixedradix_check(c.total, c.length, c.span, c.direction, c.flags), c.status) << c.length;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The pointer started out non-null, so this holds only if the refused call itself stored
        // null.
        EXPECT_EQ(plan, nullptr);
    }
    // The largest length served, checked without building its plan.
    EXPECT_EQ(mixedradix_check(516560651, 516560651, 516560651, -1, any_length), MIXEDRADIX_OK);
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_create_real(&plan, 0, -1, any_length), MIXEDRADIX_ERROR_LENGTH);
    // For a real plan the direction is only a sign; a magnitude of 2, which would mean a stride
    // elsewhere, is refused.
    EXPECT_EQ(mixedradix_plan_create_real(&plan, 29, 2, any_length), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(plan, nullptr);
    EXPECT_EQ(mixedradix_plan_create(nullptr, 29, 29, 29, 1, any_length), MIXEDRADIX_ERROR_ARGUMENTS);
    // The status sentences state the flag's limits.
    EXPECT_NE(std::string(mixedradix_status_message(MIXEDRADIX_ERROR_LENGTH)).find("at least 1 with MIXEDRADIX_ANY_LENGTH"),
              std::string::npos);
    // At this limit 2n - 1 is 1033121303, which still fits the largest padded length of
    // 1033121304.
    EXPECT_NE(std::string(mixedradix_status_message(MIXEDRADIX_ERROR_ARGUMENTS)).find("at most 516,560,652"),
              std::string::npos);
}

// The C++ class must give exactly the results of a C plan with the same length, direction and
// flags, with its own buffer and with the caller's.
TEST(AnyLength, CppPlanWithTheMode) {
    const Series x = oracle::random_series(67, 9);
    const Plan c_plan(67, 67, 67, -1, MIXEDRADIX_ACCURATE | any_length);
    Series want = x;
    mixedradix_execute(c_plan.handle, want.re.data(), want.im.data());

    mixedradix::plan p(67, mixedradix::Direction::forward, mixedradix::Mode::accurate | mixedradix::Mode::any_length);
    Series got = x;
    p.execute(got.re, got.im);
    EXPECT_EQ(got.re, want.re);
    EXPECT_EQ(got.im, want.im);
    std::vector<double> work(p.work_size());
    got = x;
    p.execute(got.re, got.im, work);
    EXPECT_EQ(got.re, want.re);
    EXPECT_EQ(got.im, want.im);
    // Length 67 needs work memory, so work_size() is above 0 and the subtraction cannot wrap. One
    // element too few must throw rather than let the transform write past the end.
    std::vector<double> short_work(p.work_size() - 1);
    EXPECT_THROW(p.execute(got.re, got.im, short_work), std::invalid_argument);
    // Strictly greater, because the plan holds its own work buffer as well as its tables.
    EXPECT_GT(p.bytes(), p.work_size() * sizeof(double));

    // Length 1 through the C++ class gives its input back exactly, the inverse included.
    mixedradix::plan one(1, mixedradix::Direction::inverse, mixedradix::Mode::any_length);
    std::vector<double> re{0.25}, im{-0.5};
    one.execute(re, im);
    EXPECT_EQ(re[0], 0.25);
    EXPECT_EQ(im[0], -0.5);
    // Without the any_length mode the prime 29 is no served length, and the constructor reports
    // that by throwing.
    EXPECT_THROW(mixedradix::plan(29, mixedradix::Direction::forward), std::invalid_argument);
}

}  // namespace

// The rank-n complex plans against FFTW in double on the same guru layout:
// ranks 1 to 3, batches of rank 0 to 2 with gaps, transposed and negative
// strides, out of place with distinct strides, in place (also with other
// output strides), split and interleaved, lengths the passes serve and
// others; the same with the engine's limits lowered so that the calls are
// chunked and the lines buffered. Faithful plans against run_transform bit
// for bit; every refusal as a status; executes that must not touch the data.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <vector>

#include "address_space_limit.h"
#include "layout_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/plan_v2/layered_plan.h"

namespace {

using layout_oracle::Buffers;
using layout_oracle::Layout;

// The accurate mode's error against FFTW's: both about one rounding per
// level of the transform; measured below 1.5e-15 over the table.
constexpr double fftw_agreement = 1e-14;
constexpr double untouched_fill = 7.25;

// The table: {n, is, os} for the transform and the batch.
std::vector<Layout> layouts() {
    std::vector<Layout> t;
    const auto add = [&](layout_oracle::Dims dims, layout_oracle::Dims howmany, bool in_place) {
        t.push_back({dims, howmany, in_place, false, MIXEDRADIX_FORWARD});
    };
    add({{1024, 1, 1}}, {}, true);                       // one dimension, contiguous
    add({{1000, 1, 1}}, {}, false);                      // out of place
    add({{97, 1, 1}}, {}, true);                         // a prime the passes do not serve
    add({{30, 3, 2}}, {}, false);                        // distinct strides
    add({{64, -1, -2}}, {}, false);                      // negative strides
    add({{48, -1, -1}}, {}, true);                       // negative, in place
    add({{32, 48, 48}, {48, 1, 1}}, {}, true);           // two dimensions, row-major
    add({{32, 1, 1}, {48, 32, 32}}, {}, true);           // column-major (transposed strides)
    add({{32, 48, 1}, {48, 1, 32}}, {}, false);          // out of place, transposed on the way
    add({{32, 48, 1}, {48, 1, 32}}, {}, true);           // in place, other output strides
    add({{20, 40, 40}, {30, 1, 1}}, {}, true);           // rows with a gap after each
    add({{8, 120, 120}, {12, 10, 10}, {10, 1, 1}}, {}, true);   // three dimensions
    add({{8, 1, 130}, {12, 8, 10}, {10, 96, 1}}, {}, false);    // three, permuted, out of place
    add({{14, 77, 1}, {11, 7, 14}, {7, 1, 154}}, {}, false);    // three, odd lengths, scrambled
    add({{64, 1, 1}}, {{10, 70, 80}}, false);            // a batch with gaps
    add({{64, 10, 10}}, {{10, 1, 1}}, true);             // a batch of interleaved lines (columns)
    add({{16, 1, 1}}, {{3, 200, 200}, {5, 40, 40}}, true);       // a batch of rank 2
    add({{64, 1, 1}}, {{7, -64, -64}}, true);            // a batch backwards
    add({{12, 1, 1}, {10, 12, 12}}, {{4, -150, 300}}, false);    // a 2-D batch, its input backwards
    add({{6, 5, 5}, {5, 1, 1}}, {{3, 30, 30}, {2, 90, 90}}, true);  // batch of rank 2, contiguous
    add({{1, 5, 7}, {50, 1, 1}}, {{1, 3, 3}}, false);    // lengths of 1
    add({{256, 256, 1}, {256, 1, 256}}, {}, false);      // larger, transposed
    add({{65536, 2, 1}}, {}, false);                     // large, strided input
    add({{210, 1, 1}, {49, 210, 210}}, {{2, 10290, 10290}}, true);  // the general odd pass, batched
    add({{17, 3, 3}, {23, 51, 51}}, {}, true);           // a gap between elements
    add({{16, 0, 1}}, {{3, 1, 16}}, false);               // an input stride 0: one value along the line
    std::vector<Layout> all;
    for (const Layout& l : t) {
        for (bool split : {false, true}) {
            for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
                Layout c = l;
                c.split = split;
                c.sign = sign;
                all.push_back(c);
            }
        }
    }
    return all;
}

mixedradix_plan* plan_of(const Layout& l, unsigned flags = 0) {
    mixedradix_plan* plan = nullptr;
    const int status = mixedradix_plan_guru(&plan, static_cast<int>(l.dims.size()), l.dims.data(),
                                            static_cast<int>(l.howmany.size()), l.howmany.data(), l.sign, flags);
    EXPECT_EQ(status, MIXEDRADIX_OK) << layout_oracle::label_of(l) << ": " << mixedradix_status_message(status);
    return plan;
}

// Executes the plan on the layout's buffers: in place on `in`, or from `in`
// into `out`.
void execute(const mixedradix_plan* plan, const Layout& l, Buffers& in, Buffers& out) {
    Buffers& target = l.in_place ? in : out;
    if (l.split) {
        mixedradix_execute_split(plan, in.re.data() + in.base, in.im.data() + in.base, target.re.data() + target.base,
                                 target.im.data() + target.base);
    } else {
        mixedradix_execute_dft(plan, in.re.data() + 2 * in.base, target.re.data() + 2 * target.base);
    }
}

// Elements the layout neither reads nor writes keep their values; out of
// place the input is left as it was.
void expect_rest_untouched(const Layout& l, Buffers& before, Buffers& in, Buffers& out) {
    std::vector<bool> used(l.in_place ? (l.split ? in.re.size() : in.re.size() / 2) : 0, false);
    if (l.in_place) {
        for (bool side : {true, false}) {
            for (int64_t e : layout_oracle::offsets(l, side)) used[static_cast<std::size_t>(in.base + e)] = true;
        }
        for (std::size_t k = 0; k < used.size(); ++k) {
            if (used[k]) continue;
            const int64_t e = static_cast<int64_t>(k) - in.base;
            ASSERT_EQ(in.re_at(l, e), before.re_at(l, e)) << layout_oracle::label_of(l) << " gap " << e;
            ASSERT_EQ(in.im_at(l, e), before.im_at(l, e)) << layout_oracle::label_of(l) << " gap " << e;
        }
        return;
    }
    EXPECT_EQ(in.re, before.re) << layout_oracle::label_of(l) << ": the input changed";
    EXPECT_EQ(in.im, before.im) << layout_oracle::label_of(l) << ": the input changed";
    std::vector<bool> written(l.split ? out.re.size() : out.re.size() / 2, false);
    for (int64_t e : layout_oracle::offsets(l, false)) written[static_cast<std::size_t>(out.base + e)] = true;
    for (std::size_t k = 0; k < written.size(); ++k) {
        if (written[k]) continue;
        const int64_t e = static_cast<int64_t>(k) - out.base;
        ASSERT_EQ(out.re_at(l, e), untouched_fill) << layout_oracle::label_of(l) << " gap " << e;
        ASSERT_EQ(out.im_at(l, e), untouched_fill) << layout_oracle::label_of(l) << " gap " << e;
    }
}

// Runs every layout of the table whose lengths are at most longest, returns
// the worst disagreement with FFTW.
double expect_fftw_results(unsigned flags, int64_t longest = std::numeric_limits<int64_t>::max()) {
    double worst = 0.0;
    uint32_t seed = 1;
    for (const Layout& l : layouts()) {
        bool too_long = false;
        for (const mixedradix_iodim& d : l.dims) too_long = too_long || d.n > longest;
        if (too_long) continue;
        mixedradix_plan* plan = plan_of(l, flags);
        if (plan == nullptr) continue;
        Buffers in = layout_oracle::make_buffers(l, true, ++seed);
        const Buffers before = in;
        Buffers out = layout_oracle::make_buffers(l, false, 0, untouched_fill);
        Buffers want = layout_oracle::fftw_result(l, in, untouched_fill);
        execute(plan, l, in, out);
        // Twice: a plan runs again unchanged.
        Buffers again_in = before;
        Buffers again_out = layout_oracle::make_buffers(l, false, 0, untouched_fill);
        execute(plan, l, again_in, again_out);
        mixedradix_plan_destroy(plan);
        Buffers& got = l.in_place ? in : out;
        const double error = layout_oracle::relative_max_error(l, got, want);
        EXPECT_LE(error, fftw_agreement) << layout_oracle::label_of(l);
        Buffers& got_again = l.in_place ? again_in : again_out;
        EXPECT_EQ(got.re, got_again.re) << layout_oracle::label_of(l);
        EXPECT_EQ(got.im, got_again.im) << layout_oracle::label_of(l);
        Buffers before_copy = before;
        expect_rest_untouched(l, before_copy, in, out);
        worst = std::max(worst, error);
    }
    return worst;
}

TEST(RankPlans, EveryLayoutGivesFftwResults) {
    const double worst = expect_fftw_results(0);
    RecordProperty("worst_relative_error", std::to_string(worst));
    std::printf("worst relative error against FFTW: %.3g\n", worst);
}

// The engine's extent, its stride, the gathered blocks and the calls made
// small: the batches run in many calls, dimensions whose blocks pass the
// extent or whose stride passes the limit through buffered blocks of a few
// lines, the last block partly empty. (Lines of more than a quarter of the extent
// cannot be served at all.)
TEST(RankPlans, ChunkedCallsAndBufferedLinesGiveFftwResults) {
    const engine::layered::LayeredTuning saved = engine::layered::layered_tuning;
    const int64_t extent = 1 << 15;
    engine::layered::layered_tuning = {extent, 16, 200, 64};
    expect_fftw_results(0, extent / 4);
    engine::layered::layered_tuning = saved;
}

// Faithful rank-n plans on contiguous arrays are run_transform dimension by
// dimension, first dimension first, on the whole batch at once: bit for bit,
// though the plan runs a batch of short lines a few lines a call, and the
// faster dimensions of a large array block by block of a slower one.
TEST(RankPlans, FaithfulPlansAreRunTransformDimensionByDimension) {
    struct Shape {
        std::vector<int64_t> n;
        int64_t howmany;
    };
    for (const Shape& s : {Shape{{1024}, 1}, Shape{{12, 30}, 3}, Shape{{6, 10, 14}, 2}, Shape{{64, 64}, 1},
                           Shape{{16, 9, 25}, 1}, Shape{{30}, 7}, Shape{{64}, 200}, Shape{{32, 48}, 8},
                           // Beyond a cache unit: the faster dimensions run
                           // block by block of the slower (two and three deep).
                           Shape{{32, 24, 40}, 1}, Shape{{4, 16, 12, 30}, 1}, Shape{{20, 36, 30}, 2}}) {
        for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            int64_t elements = s.howmany;
            for (int64_t d : s.n) elements *= d;
            const oracle::Series original = oracle::random_series(static_cast<std::size_t>(elements), 11);
            oracle::Series want = original;
            int64_t span = elements / s.howmany;
            for (int64_t d : s.n) {
                run_transform(want.re.data(), want.im.data(), static_cast<int32_t>(elements), static_cast<int32_t>(d),
                              static_cast<int32_t>(span), static_cast<int16_t>(sign));
                span /= d;
            }
            mixedradix_plan* plan = nullptr;
            ASSERT_EQ(mixedradix_plan_dft(&plan, static_cast<int>(s.n.size()), s.n.data(), s.howmany, sign,
                                          MIXEDRADIX_FAITHFUL),
                      MIXEDRADIX_OK);
            oracle::Series split = original;
            mixedradix_execute_split(plan, split.re.data(), split.im.data(), split.re.data(), split.im.data());
            EXPECT_EQ(split.re, want.re);
            EXPECT_EQ(split.im, want.im);
            std::vector<double> pairs(2 * original.re.size());
            for (std::size_t k = 0; k < original.re.size(); ++k) {
                pairs[2 * k] = original.re[k];
                pairs[2 * k + 1] = original.im[k];
            }
            std::vector<double> out(pairs.size());
            mixedradix_execute_dft(plan, pairs.data(), out.data());
            mixedradix_plan_destroy(plan);
            for (std::size_t k = 0; k < original.re.size(); ++k) {
                ASSERT_EQ(out[2 * k], want.re[k]) << k;
                ASSERT_EQ(out[2 * k + 1], want.im[k]) << k;
            }
        }
    }
}

// Every refusal is a status, the plan pointer NULL, nothing printed.
constexpr int64_t n8[] = {8, 8, 8};
constexpr mixedradix_iodim d8{8, 1, 1};

TEST(RankPlans, RefusalsAreStatuses) {
    struct Case {
        const char* what;
        int status;
        int (*make)(mixedradix_plan** plan);
    };
    const Case cases[] = {
        {"rank 0", MIXEDRADIX_ERROR_LAYOUT, [](mixedradix_plan** p) { return mixedradix_plan_dft(p, 0, n8, 1, -1, 0); }},
        {"rank 17", MIXEDRADIX_ERROR_LAYOUT,
         [](mixedradix_plan** p) {
             const int64_t n[17] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
             return mixedradix_plan_dft(p, 17, n, 1, -1, 0);
         }},
        {"no lengths", MIXEDRADIX_ERROR_LAYOUT, [](mixedradix_plan** p) { return mixedradix_plan_dft(p, 1, nullptr, 1, -1, 0); }},
        {"length 0", MIXEDRADIX_ERROR_LAYOUT,
         [](mixedradix_plan** p) {
             const int64_t n[] = {8, 0};
             return mixedradix_plan_dft(p, 2, n, 1, -1, 0);
         }},
        {"howmany 0", MIXEDRADIX_ERROR_LAYOUT, [](mixedradix_plan** p) { return mixedradix_plan_dft(p, 1, n8, 0, -1, 0); }},
        {"howmany rank -1", MIXEDRADIX_ERROR_LAYOUT,
         [](mixedradix_plan** p) { return mixedradix_plan_guru(p, 1, &d8, -1, nullptr, -1, 0); }},
        {"no batch dimensions", MIXEDRADIX_ERROR_LAYOUT,
         [](mixedradix_plan** p) { return mixedradix_plan_guru(p, 1, &d8, 1, nullptr, -1, 0); }},
        {"output stride 0", MIXEDRADIX_ERROR_LAYOUT,
         [](mixedradix_plan** p) {
             const mixedradix_iodim d{8, 1, 0};
             return mixedradix_plan_guru(p, 1, &d, 0, nullptr, -1, 0);
         }},
        {"real length 0", MIXEDRADIX_ERROR_LAYOUT,
         [](mixedradix_plan** p) {
             const int64_t n[] = {0};
             return mixedradix_plan_dft_r2c(p, 1, n, 1, 0);
         }},
        {"sign 0", MIXEDRADIX_ERROR_SIGN, [](mixedradix_plan** p) { return mixedradix_plan_dft(p, 1, n8, 1, 0, 0); }},
        {"sign 2", MIXEDRADIX_ERROR_SIGN, [](mixedradix_plan** p) { return mixedradix_plan_guru(p, 1, &d8, 0, nullptr, 2, 0); }},
        {"unknown flag", MIXEDRADIX_ERROR_FLAGS, [](mixedradix_plan** p) { return mixedradix_plan_dft(p, 1, n8, 1, -1, 1u << 9); }},
        {"faithful and accurate", MIXEDRADIX_ERROR_FLAGS,
         [](mixedradix_plan** p) {
             return mixedradix_plan_dft_c2r(p, 1, n8, 1, MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE);
         }},
        {"length 2^31", MIXEDRADIX_ERROR_TOO_LARGE,
         [](mixedradix_plan** p) {
             const int64_t n[] = {int64_t{1} << 31};
             return mixedradix_plan_dft(p, 1, n, 1, -1, 0);
         }},
        {"elements beyond 2^62", MIXEDRADIX_ERROR_TOO_LARGE,
         [](mixedradix_plan** p) {
             const int64_t n[] = {1 << 30, 1 << 30, 1 << 30};
             return mixedradix_plan_dft(p, 3, n, 1, -1, 0);
         }},
        {"stride reach beyond 2^62", MIXEDRADIX_ERROR_TOO_LARGE,
         [](mixedradix_plan** p) {
             const mixedradix_iodim d{8, int64_t{1} << 61, 1};
             return mixedradix_plan_guru(p, 1, &d, 0, nullptr, -1, 0);
         }},
        {"a length beyond the convolution's", MIXEDRADIX_ERROR_TOO_LARGE,
         [](mixedradix_plan** p) {
             const int64_t n[] = {516560653};
             return mixedradix_plan_dft(p, 1, n, 1, -1, 0);
         }},
        {"faithful, prime factor 29", MIXEDRADIX_ERROR_PRIME_FACTOR,
         [](mixedradix_plan** p) {
             const int64_t n[] = {12, 29};
             return mixedradix_plan_dft(p, 2, n, 1, -1, MIXEDRADIX_FAITHFUL);
         }},
        {"faithful, square-free 221", MIXEDRADIX_ERROR_SQUARE_FREE,
         [](mixedradix_plan** p) {
             const int64_t n[] = {442};  // its half, 221
             return mixedradix_plan_dft_r2c(p, 1, n, 1, MIXEDRADIX_FAITHFUL);
         }},
        {"faithful, odd real length 29", MIXEDRADIX_ERROR_PRIME_FACTOR,
         [](mixedradix_plan** p) {
             const int64_t n[] = {4, 29};
             return mixedradix_plan_dft_c2r(p, 2, n, 3, MIXEDRADIX_FAITHFUL);
         }},
    };
    for (const Case& c : cases) {
        mixedradix_plan* plan = reinterpret_cast<mixedradix_plan*>(&plan);  // must be overwritten
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.make(&plan), c.status) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        EXPECT_EQ(plan, nullptr) << c.what;
        EXPECT_NE(std::string(mixedradix_status_message(c.status)), "unknown status") << c.what;
    }
    EXPECT_EQ(mixedradix_plan_dft(nullptr, 1, n8, 1, -1, 0), MIXEDRADIX_ERROR_LAYOUT);
    EXPECT_EQ(mixedradix_plan_guru(nullptr, 1, &d8, 0, nullptr, -1, 0), MIXEDRADIX_ERROR_LAYOUT);
    EXPECT_EQ(mixedradix_plan_dft_r2c(nullptr, 1, n8, 1, 0), MIXEDRADIX_ERROR_LAYOUT);
    // Faithful with any length serves the lengths the passes do not.
    const int64_t n29[] = {29};
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_dft(&plan, 1, n29, 1, -1, MIXEDRADIX_FAITHFUL | MIXEDRADIX_ANY_LENGTH), MIXEDRADIX_OK);
    mixedradix_plan_destroy(plan);
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define MIXEDRADIX_UNDER_SANITIZER 1
#endif

// Memory that cannot be had (a child whose address space ends 16 MiB above
// what it has mapped) is MIXEDRADIX_ERROR_MEMORY, the plan NULL: a line of
// 2^22 points stored backwards needs tables and a block of 64 MiB each, a
// real transform of 2^24 points tables of 64 MiB.
TEST(RankPlans, MemoryThatCannotBeHadIsAStatus) {
#ifdef MIXEDRADIX_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve the address space this test limits";
#else
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test_support::limit_address_space_above_use(16 << 20);
        const mixedradix_iodim backwards{int64_t{1} << 22, -1, -1};
        mixedradix_plan* line = reinterpret_cast<mixedradix_plan*>(&line);
        const int line_status = mixedradix_plan_guru(&line, 1, &backwards, 0, nullptr, -1, 0);
        const int64_t n[] = {int64_t{1} << 24};
        mixedradix_plan* real = reinterpret_cast<mixedradix_plan*>(&real);
        const int real_status = mixedradix_plan_dft_r2c(&real, 1, n, 1, 0);
        const bool refused = line_status == MIXEDRADIX_ERROR_MEMORY && line == nullptr &&
                             real_status == MIXEDRADIX_ERROR_MEMORY && real == nullptr;
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

// An execute given a plan of another kind, a NULL pointer or split parts of
// which only one is in place leaves the data untouched; so do the 1.x
// executes given a rank-n plan, and the rank-n executes given a 1.x plan.
TEST(RankPlans, ExecutesOfAnotherKindLeaveTheDataUntouched) {
    const int64_t n[] = {16};
    mixedradix_plan *dft = nullptr, *r2c = nullptr, *c2r = nullptr, *old = nullptr;
    ASSERT_EQ(mixedradix_plan_dft(&dft, 1, n, 1, -1, 0), MIXEDRADIX_OK);
    ASSERT_EQ(mixedradix_plan_dft_r2c(&r2c, 1, n, 1, 0), MIXEDRADIX_OK);
    ASSERT_EQ(mixedradix_plan_dft_c2r(&c2r, 1, n, 1, 0), MIXEDRADIX_OK);
    ASSERT_EQ(mixedradix_plan_create(&old, 16, 16, 16, -1, 0), MIXEDRADIX_OK);
    std::vector<double> a(64, 0.5), b(64, 0.25), c(64, 0.125), d(64, 0.0625);
    const auto unchanged = [&] {
        for (double v : a) ASSERT_EQ(v, 0.5);
        for (double v : b) ASSERT_EQ(v, 0.25);
        for (double v : c) ASSERT_EQ(v, 0.125);
        for (double v : d) ASSERT_EQ(v, 0.0625);
    };
    mixedradix_execute_dft(r2c, a.data(), b.data());
    mixedradix_execute_dft(old, a.data(), a.data());
    mixedradix_execute_split(c2r, a.data(), b.data(), c.data(), d.data());
    mixedradix_execute_split(dft, a.data(), b.data(), a.data(), d.data());  // one part in place
    mixedradix_execute_r2c(dft, a.data(), b.data());
    mixedradix_execute_r2c(c2r, a.data(), b.data());
    mixedradix_execute_c2r(r2c, a.data(), b.data());
    mixedradix_execute_dft(dft, nullptr, b.data());
    mixedradix_execute_dft(dft, a.data(), nullptr);
    mixedradix_execute_r2c(r2c, nullptr, b.data());
    mixedradix_execute_dft(nullptr, a.data(), b.data());
    mixedradix_execute(dft, a.data(), b.data());
    mixedradix_execute_interleaved(r2c, a.data());
    mixedradix_execute_with_work(c2r, a.data(), b.data(), c.data());
    EXPECT_EQ(mixedradix_plan_serves_interleaved(dft), 0);
    unchanged();
    EXPECT_GT(mixedradix_plan_bytes(dft), 0u);
    EXPECT_EQ(mixedradix_plan_set_threads(dft, 2), MIXEDRADIX_OK);
    for (mixedradix_plan* p : {dft, r2c, c2r, old}) mixedradix_plan_destroy(p);
}

// The 1.x plans take a sign: a direction of magnitude 2 or more, which
// run_transform reads as a stride, is refused instead of transforming
// elements past the ones meant.
TEST(OneDimensionPlans, DirectionIsASignNotAStride) {
    for (int16_t direction : {int16_t{2}, int16_t{-2}, int16_t{3}, std::numeric_limits<int16_t>::max()}) {
        mixedradix_plan* plan = reinterpret_cast<mixedradix_plan*>(&plan);
        EXPECT_EQ(mixedradix_plan_create(&plan, 12, 12, 12, direction, 0), MIXEDRADIX_ERROR_ARGUMENTS) << direction;
        EXPECT_EQ(plan, nullptr);
        EXPECT_EQ(mixedradix_check(12, 12, 12, direction, 0), MIXEDRADIX_ERROR_ARGUMENTS) << direction;
    }
    // run_transform keeps reading the magnitude as its stride.
    EXPECT_EQ(check_transform(12, 12, 12, 2), 0);
    // The faithful bit is the 1.x default, spelled out; with the accurate bit it is refused.
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_create(&plan, 12, 12, 12, -1, MIXEDRADIX_FAITHFUL), MIXEDRADIX_OK);
    mixedradix_plan_destroy(plan);
    EXPECT_EQ(mixedradix_check(12, 12, 12, -1, MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE), MIXEDRADIX_ERROR_ARGUMENTS);
}

}  // namespace

// Golden outputs: hashes of the exact output bits for fixed inputs, recorded
// from the straightforward implementation. Any change to how the engine
// schedules its work must keep every hash: speed may never change a bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "realseries/realseries.h"
#include "transform/transform.h"

namespace {

// Inputs from splitmix64, independent of the standard library's
// distributions: components in [-1, 1), exact multiples of 2^-52.
struct Splitmix {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-52 - 1.0; }
};

std::vector<double> values(std::size_t n, uint64_t seed) {
    Splitmix generator{seed};
    std::vector<double> v(n);
    for (double& x : v) x = generator.uniform();
    return v;
}

// FNV-1a over the bytes of both arrays.
uint64_t hash(const std::vector<double>& re, const std::vector<double>& im) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const auto* part : {&re, &im}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(part->data());
        for (std::size_t i = 0; i < part->size() * sizeof(double); ++i) {
            h = (h ^ bytes[i]) * 0x100000001b3ull;
        }
    }
    return h;
}

struct GoldenCase {
    std::string name;
    std::vector<int32_t> dims;  // row-major shape, every dimension transformed
    int16_t direction;          // sign and stride
    bool real_series;           // one dimension of N: the forward or inverse pair with the step
    uint64_t expected;
};

// How a case is run: the direct entries, or plans (split or interleaved)
// with the given flags: the 1.x plans, one per dimension, or one rank-n plan
// for all of them (rank_n). The 1.x plans take no stride: strided cases run
// through the rank-n plan in both.
struct Runner {
    bool plans;
    unsigned flags;
    bool interleaved;
    bool rank_n = false;
};
constexpr Runner direct_entries{false, 0, false};

// One transform of the case's data through plans: created, run, destroyed.
void run_plan(const Runner& runner, mixedradix_plan* plan, std::vector<double>& re, std::vector<double>& im) {
    if (!runner.interleaved) {
        mixedradix_execute(plan, re.data(), im.data());
        return;
    }
    std::vector<double> pairs(2 * re.size());
    for (std::size_t k = 0; k < re.size(); ++k) {
        pairs[2 * k] = re[k];
        pairs[2 * k + 1] = im[k];
    }
    mixedradix_execute_interleaved(plan, pairs.data());
    for (std::size_t k = 0; k < re.size(); ++k) {
        re[k] = pairs[2 * k];
        im[k] = pairs[2 * k + 1];
    }
}

// The case's dimensions, every one transformed, as one rank-n plan on the
// strided elements: the whole transform in one execute, in place.
void run_rank_n(const GoldenCase& c, const Runner& runner, int32_t stride, std::vector<double>& re,
                std::vector<double>& im) {
    std::vector<mixedradix_iodim> dims(c.dims.size());
    int64_t inner = stride;
    for (std::size_t d = c.dims.size(); d-- > 0;) {
        dims[d] = mixedradix_iodim{c.dims[d], inner, inner};
        inner *= c.dims[d];
    }
    mixedradix_plan* plan = nullptr;
    const int sign = c.direction < 0 ? MIXEDRADIX_FORWARD : MIXEDRADIX_BACKWARD;
    const unsigned flags = runner.flags == MIXEDRADIX_ACCURATE ? 0u : runner.flags;  // accurate: the default
    EXPECT_EQ(mixedradix_plan_guru(&plan, static_cast<int>(dims.size()), dims.data(), 0, nullptr, sign, flags),
              MIXEDRADIX_OK);
    if (!runner.interleaved) {
        mixedradix_execute_split(plan, re.data(), im.data(), re.data(), im.data());
    } else {
        std::vector<double> pairs(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k) {
            pairs[2 * k] = re[k];
            pairs[2 * k + 1] = im[k];
        }
        mixedradix_execute_dft(plan, pairs.data(), pairs.data());
        for (std::size_t k = 0; k < re.size(); ++k) {
            re[k] = pairs[2 * k];
            im[k] = pairs[2 * k + 1];
        }
    }
    mixedradix_plan_destroy(plan);
}

uint64_t run_case(const GoldenCase& c, const Runner& runner = direct_entries) {
    int32_t total = 1;
    for (int32_t d : c.dims) total *= d;
    const int32_t stride = c.direction < 0 ? -c.direction : c.direction;
    const std::size_t size = static_cast<std::size_t>(total) * stride + (c.real_series ? 1 : 0);
    std::vector<double> re = values(size, 1000 + total), im = values(size, 2000 + total);
    if (c.real_series) {
        const uint32_t n = static_cast<uint32_t>(total);
        if (runner.plans) {
            mixedradix_plan* plan = nullptr;
            EXPECT_EQ(mixedradix_plan_create_real(&plan, total, c.direction, runner.flags), MIXEDRADIX_OK);
            run_plan(runner, plan, re, im);
            mixedradix_plan_destroy(plan);
        } else if (c.direction < 0) {
            run_transform(re.data(), im.data(), total, total, total, -1);
            real_series_step(re.data(), im.data(), n, -1);
        } else {
            real_series_step(re.data(), im.data(), n, +1);
            run_transform(re.data(), im.data(), total, total, total, +1);
        }
        return hash(re, im);
    }
    if (runner.plans && (runner.rank_n || stride != 1)) {
        run_rank_n(c, runner, stride, re, im);
        return hash(re, im);
    }
    int32_t inner = total;
    for (int32_t d : c.dims) {
        inner /= d;
        if (runner.plans) {
            mixedradix_plan* plan = nullptr;
            EXPECT_EQ(mixedradix_plan_create(&plan, total, d, d * inner, c.direction, runner.flags), MIXEDRADIX_OK);
            run_plan(runner, plan, re, im);
            mixedradix_plan_destroy(plan);
        } else {
            run_transform(re.data(), im.data(), total, d, d * inner, c.direction);
        }
    }
    return hash(re, im);
}

// A case name from printf-style parts.
template <typename... Args>
std::string name_of(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string shape_name(const std::vector<int32_t>& dims) {
    std::string name = "shape";
    for (int32_t d : dims) name += name_of("x%d", d);
    return name;
}

std::vector<GoldenCase> cases() {
    std::vector<GoldenCase> list;
    const std::vector<int32_t> lengths = {2,    4,     8,     16,    32,     1024,   4096,   3,     5,
                                          7,    11,    13,    17,    19,     23,     9,      25,    49,
                                          121,  529,   6,     30,    210,    240,    720,    840,   1000,
                                          7776, 11025, 24576, 65536, 215040, 279841, 1000000, 1 << 20};
    for (int32_t n : lengths) {
        for (int16_t direction : {-1, 1}) {
            list.push_back({name_of("n%d%s", n, direction < 0 ? "f" : "i"), {n}, direction, false, 0});
        }
    }
    const std::vector<std::vector<int32_t>> shapes = {{12, 30}, {6, 10, 14}, {16, 9, 25}, {64, 64}};
    for (const auto& dims : shapes) {
        for (int16_t direction : {-1, 1}) {
            list.push_back({shape_name(dims) + (direction < 0 ? "f" : "i"), dims, direction, false, 0});
        }
    }
    for (int16_t direction : {-2, 2, -3, 3}) {
        list.push_back({name_of("stride%d_n30", direction), {30}, direction, false, 0});
        list.push_back({name_of("stride%d_n1024", direction), {1024}, direction, false, 0});
        list.push_back({name_of("stride%d_shape12x30", direction), {12, 30}, direction, false, 0});
    }
    for (int32_t n : {6, 45, 1000, 1024, 65536}) {
        for (int16_t direction : {-1, 1}) {
            list.push_back({name_of("real%d%s", n, direction < 0 ? "f" : "i"), {n}, direction, true, 0});
        }
    }
    return list;
}

#include "golden_accurate_hashes.inc"
#include "golden_hashes.inc"

// Every case run as the runner says against a recorded table; on a
// mismatch the hashes of this build are printed for inspection.
template <std::size_t count>
void expect_recorded(const Runner& runner, const uint64_t (&recorded)[count]) {
    const std::vector<GoldenCase> list = cases();
    EXPECT_EQ(list.size(), count) << "golden table and cases differ";
    std::string fresh;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const uint64_t got = run_case(list[i], runner);
        char line[96];
        std::snprintf(line, sizeof line, "    0x%016llxull,  // %s\n", static_cast<unsigned long long>(got),
                      list[i].name.c_str());
        fresh += line;
        if (i < count) {
            EXPECT_EQ(got, recorded[i]) << list[i].name;
        }
    }
    if (testing::Test::HasFailure()) std::printf("Hashes of this build:\n%s", fresh.c_str());
}

TEST(Golden, EveryOutputBitAsRecorded) { expect_recorded(direct_entries, recorded_hashes); }

// Faithful plans give the direct entries' bits, split and interleaved.
TEST(Golden, FaithfulPlansGiveTheRecordedBits) {
    expect_recorded(Runner{true, MIXEDRADIX_FAITHFUL, false}, recorded_hashes);
    expect_recorded(Runner{true, MIXEDRADIX_FAITHFUL, true}, recorded_hashes);
}

// A faithful rank-n plan is run_transform dimension by dimension, first
// dimension first: the recorded bits, strided too; the accurate one (the
// default of rank-n plans) has the accurate plans' bits. (The real-series
// cases run through the 1.x real plans: their packed layout is not one of the
// rank-n real plans'.)
TEST(Golden, RankNPlansGiveTheRecordedBits) {
    expect_recorded(Runner{true, MIXEDRADIX_FAITHFUL, false, true}, recorded_hashes);
    expect_recorded(Runner{true, MIXEDRADIX_FAITHFUL, true, true}, recorded_hashes);
    expect_recorded(Runner{true, MIXEDRADIX_ACCURATE, false, true}, recorded_accurate_hashes);
    expect_recorded(Runner{true, MIXEDRADIX_ACCURATE, true, true}, recorded_accurate_hashes);
}

// Accurate plans have results of their own, the same on every machine (the
// rotation factors are correctly rounded), split and interleaved alike.
TEST(Golden, AccuratePlansAsRecorded) {
    expect_recorded(Runner{true, MIXEDRADIX_ACCURATE, false}, recorded_accurate_hashes);
    expect_recorded(Runner{true, MIXEDRADIX_ACCURATE, true}, recorded_accurate_hashes);
}

}  // namespace

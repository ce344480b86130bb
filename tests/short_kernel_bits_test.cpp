// Every bit of every short kernel as recorded: the outputs of every length,
// both directions, on fixed inputs, hashed, for double and float elements;
// the split and interleaved kernels and both instruction sets give the same
// bits. The table was recorded from the kernels before they shared their
// sub-transforms; regenerate only for a deliberate change of results (on a
// mismatch the hashes of this build are printed).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "oracles.h"
#include "transform/kernels/short_kernels.h"
#include "transform/simd/lanes.h"

namespace {

struct RecordedBits {
    int32_t n;
    uint64_t forward;
    uint64_t backward;
};

#include "short_kernel_hashes.inc"

constexpr int arrays_per_length = 4;

// FNV-1a over the bytes of the outputs.
template <typename T>
void add_to_hash(uint64_t& h, const std::vector<T>& values) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0; i < values.size() * sizeof(T); ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
}

// The hash of one kernel's outputs on the fixed arrays, split or interleaved
// (the interleaved outputs split again before hashing).
template <typename T>
uint64_t kernel_hash(const engine::ShortKernelSetOf<T>& set, int32_t n, bool forward, bool interleaved) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int a = 0; a < arrays_per_length; ++a) {
        const oracle::Series x = oracle::random_series(n, static_cast<uint32_t>(100 * n + a));
        std::vector<T> re(x.re.begin(), x.re.end()), im(x.im.begin(), x.im.end());
        std::vector<T> out_re(n), out_im(n);
        if (interleaved) {
            std::vector<T> pairs(2 * n), result(2 * n);
            for (int32_t k = 0; k < n; ++k) {
                pairs[2 * k] = re[k];
                pairs[2 * k + 1] = im[k];
            }
            set.get(true, forward)(pairs.data(), pairs.data() + 1, 2, result.data(), result.data() + 1, 2);
            for (int32_t k = 0; k < n; ++k) {
                out_re[k] = result[2 * k];
                out_im[k] = result[2 * k + 1];
            }
        } else {
            set.get(false, forward)(re.data(), im.data(), 1, out_re.data(), out_im.data(), 1);
        }
        add_to_hash(h, out_re);
        add_to_hash(h, out_im);
    }
    return h;
}

template <typename T, std::size_t count>
void expect_recorded(const engine::ShortKernelSetOf<T>* (*kernels_for)(int32_t), const RecordedBits (&recorded)[count],
                     const char* type) {
    std::string fresh;
    std::size_t next = 0;
    for (int32_t n = 2; n <= 64; ++n) {
        uint64_t got[2] = {0, 0};  // backward, forward
        bool present = false;
        for (const bool scalar : {false, true}) {
            engine::scalar_lanes_only = scalar;
            const auto* set = kernels_for(n);
            if (set == nullptr) continue;
            present = true;
            for (const bool forward : {false, true}) {
                const uint64_t split = kernel_hash(*set, n, forward, false);
                EXPECT_EQ(kernel_hash(*set, n, forward, true), split) << type << " n " << n << " interleaved";
                if (!scalar) got[forward] = split;
                EXPECT_EQ(split, got[forward]) << type << " n " << n << ": the instruction sets differ";
            }
        }
        engine::scalar_lanes_only = false;
        if (!present) continue;
        char line[96];
        std::snprintf(line, sizeof line, "    {%d, 0x%016llxull, 0x%016llxull},\n", n,
                      static_cast<unsigned long long>(got[1]), static_cast<unsigned long long>(got[0]));
        fresh += line;
        if (next < count) {
            EXPECT_EQ(recorded[next].n, n) << type;
            EXPECT_EQ(got[1], recorded[next].forward) << type << " n " << n << " forward";
            EXPECT_EQ(got[0], recorded[next].backward) << type << " n " << n << " backward";
        }
        ++next;
    }
    EXPECT_EQ(next, count) << type << ": fewer kernels than recorded";
    if (testing::Test::HasFailure()) std::printf("Hashes of this build (%s):\n%s", type, fresh.c_str());
}

TEST(ShortKernelBits, DoubleAsRecorded) {
    expect_recorded<double>(&engine::short_kernel_for, recorded_double_bits, "double");
}

TEST(ShortKernelBits, FloatAsRecorded) {
    expect_recorded<float>(&engine::short_kernel_for_float, recorded_float_bits, "float");
}

}  // namespace

// The faithful short kernels (faithful_short.h): one template over the
// length, its factor list known at compile time, built for baseline x86-64
// and with AVX2 (three-operand instructions, no FMA: the same bits).
//
// Each kernel runs, pass by pass in the factor list's order (the first pass
// reading the input, the others the locals it leaves), every butterfly of the pass (radix4_pass.h,
// radix2_pass.h) by the same expressions and operands: the radix-4 butterfly
// Kernel4 with outputs 1 .. 3 turned by w, w^2, w^3 (the powers formed from
// the captured w by rotation_powers, as the passes form them), offset 0
// stored unturned; the radix-2 pair sum r1 + r0 and the difference turned by
// (c_j, s_j), its mirror L/2 - j by (-c_j, s_j), offset 0 unturned. Within a
// pass the butterflies are independent, so their order is free (four
// neighbouring offsets, or the last radix-4 pass's four groups, go in the
// lanes of one vector, each lane the operations of its butterfly). The passes leave output k at the
// digit-reversed position of k; the stores read it from there, the last
// radix-4 pass of 16 .. 64 points storing neighbouring outputs as vectors.
// 8 and 16 points on interleaved pairs (stride 2) keep the pairs in the
// lanes: the same operations on the same operands, the parts of a pair in
// neighbouring lanes.
#include "transform/kernels/faithful_short.h"

#include <cstring>
#include <mutex>

#include "transform/kernels/radix4_butterfly.h"
#include "transform/simd/lanes.h"
#include "transform/twiddles/rotation_factors.h"
#include "transform/twiddles/rotation_step.h"

namespace engine {

bool faithful_short_kernels = true;

namespace {

constexpr int32_t most_passes = 3;

// The factor list the engine gives each length (factorize_into); a plan
// whose list differs takes no kernel.
struct FactorsOf {
    int32_t count;
    int32_t f[most_passes];
};

constexpr FactorsOf factors_of(int32_t n) {
    switch (n) {
        case 2: return {1, {2, 0, 0}};
        case 4: return {1, {4, 0, 0}};
        case 8: return {3, {2, 2, 2}};
        case 16: return {2, {4, 4, 0}};
        case 32: return {3, {4, 2, 4}};
        case 64: return {3, {4, 4, 4}};
        default: return {0, {0, 0, 0}};
    }
}

// Points of each sub-sequence that pass p covers (L).
constexpr int32_t points_of(int32_t n, int32_t p) {
    int32_t points = n;
    for (int32_t i = 0; i < p; ++i) points /= factors_of(n).f[i];
    return points;
}

// Doubles of the pairs of pass p in a kernel's table: a radix-4 pass w,
// w^2, w^3 (c and s rows) of offsets 0 .. L/4 - 1; a radix-2 pass a c row
// and an s row of offsets 0 .. L/2 - 1: the captured (c_j, s_j) at j = 1 ..
// L/4, their mirrors' (-c_j, s_j) at L/2 - j, and (1, 0) at offset 0, which
// the pass leaves unturned (the lane is replaced).
constexpr int32_t pass_doubles(int32_t n, int32_t p) {
    const int32_t points = points_of(n, p);
    return factors_of(n).f[p] == 4 ? 6 * (points / 4) : points;
}

constexpr int32_t pass_start(int32_t n, int32_t p) {
    int32_t at = 0;
    for (int32_t i = 0; i < p; ++i) at += pass_doubles(n, i);
    return at;
}

constexpr int32_t table_doubles(int32_t n) { return pass_start(n, factors_of(n).count); }

// Where the passes leave output k: digit i of k (radix f_i, least
// significant first) is digit i of the position (weight n / (f_1 .. f_i)).
constexpr int32_t position_of(int32_t n, int32_t k) {
    const FactorsOf list = factors_of(n);
    int32_t weight = n;
    int32_t position = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        weight /= list.f[i];
        position += (k % list.f[i]) * weight;
        k /= list.f[i];
    }
    return position;
}

template <int32_t n>
struct Positions {
    int32_t at[n];
    constexpr Positions() : at{} {
        for (int32_t k = 0; k < n; ++k) at[k] = position_of(n, k);
    }
};

// The pairs of one length and direction, from the recurrence of the
// canonical plan, and whether a kernel may use them.
template <int32_t n>
struct CanonicalPairs {
    alignas(32) double w[table_doubles(n) > 0 ? table_doubles(n) : 1];
    alignas(32) double twice[n == 8 || n == 16 ? 2 * table_doubles(n) : 1];  // each of w twice (pairs' lanes)
    bool usable;
};

template <int32_t n>
CanonicalPairs<n> canonical_pairs[2];  // [forward]
template <int32_t n>
std::once_flag canonical_once[2];

// Replays the passes of one transform of n points at stride 1 (the plan
// builder's replay: each pass's step, then its captured run) and calls
// visit(p, factor, first, count, c, s) with each pass's captured pairs.
template <typename Visit>
void replay_captured(const TransformState& record, Visit visit) {
    TransformState st = record;
    for (int32_t p = 0; p < st.factor_count; ++p) {
        double d = 0.0;
        double e = 0.0;
        pass_rotation_step(st.base_angle, st.span, d, e);
        st.span = st.span / st.factors[p];
        const CapturedRun run = captured_run(st.factors[p], st.span / st.unit_step, p + 1 == st.factor_count);
        visit(p, st.factors[p], run, d, e);
    }
}

template <int32_t n>
void fill_canonical(bool forward) {
    CanonicalPairs<n>& table = canonical_pairs<n>[forward ? 1 : 0];
    TransformState st{};
    set_up_state(st, n, n, n, static_cast<int16_t>(forward ? -1 : 1));
    factorize_length(st, n);
    const FactorsOf list = factors_of(n);
    bool usable = st.factor_count == list.count;
    for (int32_t p = 0; usable && p < list.count; ++p) usable = st.factors[p] == list.f[p];
    if (usable) {
        replay_captured(st, [&](int32_t p, int32_t factor, const CapturedRun& run, double d, double e) {
            double c[64];
            double s[64];
            recurrence_from(run.first, d, e).write(run.count, c, s);
            double* w = table.w + pass_start(n, p);
            const int32_t quarter = points_of(n, p) / 4;
            if (factor == 2) {
                const int32_t half = points_of(n, p) / 2;
                w[0] = 1.0;
                w[half] = 0.0;
                for (int32_t b = 0; b < run.count; ++b) {
                    const int32_t j = b + 1;
                    w[j] = c[b], w[half + j] = s[b];
                    if (half - j != j) w[half - j] = -c[b], w[2 * half - j] = s[b];  // L/4 is its own mirror
                }
                return;
            }
            // The passes store offset 0 unturned when its sine is 0 and turn
            // every other offset: a kernel does so at every length.
            usable &= run.count == quarter && s[0] == 0.0;
            for (int32_t b = 0; b < run.count; ++b) {
                if (b > 0) usable &= s[b] != 0.0;
                w[b] = c[b];
                w[quarter + b] = s[b];
                rotation_powers(c[b], s[b], w[2 * quarter + b], w[3 * quarter + b], w[4 * quarter + b],
                                w[5 * quarter + b]);
            }
        });
    }
    if constexpr (n == 8 || n == 16) {
        for (int32_t k = 0; k < table_doubles(n); ++k) table.twice[2 * k] = table.twice[2 * k + 1] = table.w[k];
    }
    table.usable = usable;
}

template <int32_t n>
const CanonicalPairs<n>& canonical(bool forward) {
    std::call_once(canonical_once<n>[forward ? 1 : 0], [forward] { fill_canonical<n>(forward); });
    return canonical_pairs<n>[forward ? 1 : 0];
}

// One (re, im) pair, and two of them (at a, at b) as the halves of a vector.
typedef double pair2 __attribute__((vector_size(16)));
MIXEDRADIX_LANE_INLINE lanes4 join_pairs(const double* a, const double* b) {
    pair2 low, high;
    std::memcpy(&low, a, sizeof low);
    std::memcpy(&high, b, sizeof high);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}
// Lanes `first`, `first` + 1 of v stored at p (the upper half straight from
// the register: a 128-bit extract to memory, no shuffle).
MIXEDRADIX_LANE_INLINE void store_pair(double* p, const lanes4& v, int32_t first) {
    std::memcpy(p, reinterpret_cast<const char*>(&v) + first * sizeof(double), sizeof(pair2));
}

// Where a pass reads its values: the locals (at = position), or the
// transform's input (element at * stride), which the first pass reads
// straight into vectors (a store of four scalars to the locals and a
// vector load of them stalls on the failed store forwarding).
struct Locals {
    const double* re;
    const double* im;
    MIXEDRADIX_LANE_INLINE void four(int32_t at, lanes4& r, lanes4& i) const {
        r = load<lanes4>(re + at);
        i = load<lanes4>(im + at);
    }
    MIXEDRADIX_LANE_INLINE double re1(int32_t at) const { return re[at]; }
    MIXEDRADIX_LANE_INLINE double im1(int32_t at) const { return im[at]; }
};
template <bool interleaved>
struct Input {
    const double* re;
    const double* im;
    std::ptrdiff_t stride;
    // Elements at .. at + 3: one vector per part at split stride 1, two
    // vectors of (re, im) pairs sorted at interleaved stride 2 (im = re + 1),
    // else four scalar loads per part.
    MIXEDRADIX_LANE_INLINE void four(int32_t at, lanes4& r, lanes4& i) const {
        const double* pr = re + at * stride;
        const double* pi = im + at * stride;
        if (!interleaved && stride == 1) {
            r = load<lanes4>(pr);
            i = load<lanes4>(pi);
        } else if (interleaved && stride == 2) {
            // Pairs 0 and 2, 1 and 3 loaded into the halves of a vector: a
            // shuffle within the halves sorts them.
            const lanes4 even = join_pairs(pr, pr + 4);     // r0 i0 r2 i2
            const lanes4 odd = join_pairs(pr + 2, pr + 6);  // r1 i1 r3 i3
            r = __builtin_shufflevector(even, odd, 0, 4, 2, 6);
            i = __builtin_shufflevector(even, odd, 1, 5, 3, 7);
        } else {
            r = lanes4{pr[0], pr[stride], pr[2 * stride], pr[3 * stride]};
            i = lanes4{pi[0], pi[stride], pi[2 * stride], pi[3 * stride]};
        }
    }
    MIXEDRADIX_LANE_INLINE double re1(int32_t at) const { return re[at * stride]; }
    MIXEDRADIX_LANE_INLINE double im1(int32_t at) const { return im[at * stride]; }
};

// Where the last pass writes: outputs k .. k + 3 of the transform, one
// vector per part at split stride 1, two vectors of (re, im) pairs at
// interleaved stride 2, else four scalar stores per part.
template <bool interleaved>
struct Output {
    double* re;
    double* im;
    std::ptrdiff_t stride;
    MIXEDRADIX_LANE_INLINE void four(int32_t k, const lanes4& r, const lanes4& i) const {
        double* pr = re + k * stride;
        double* pi = im + k * stride;
        if (!interleaved && stride == 1) {
            store(pr, r);
            store(pi, i);
        } else if (interleaved && stride == 2) {
            // A shuffle within the halves makes the pairs, stored half by half.
            const lanes4 even = __builtin_shufflevector(r, i, 0, 4, 2, 6);  // r0 i0 r2 i2
            const lanes4 odd = __builtin_shufflevector(r, i, 1, 5, 3, 7);   // r1 i1 r3 i3
            store_pair(pr, even, 0);
            store_pair(pr + 2, odd, 0);
            store_pair(pr + 4, even, 2);
            store_pair(pr + 6, odd, 2);
        } else {
            for (int32_t l = 0; l < 4; ++l) pr[l * stride] = r[l], pi[l * stride] = i[l];
        }
    }
};

// The radix-4 pass p from `from` to the locals: butterflies on offsets j,
// j + L/4, j + L/2, j + 3L/4 of every sub-sequence, outputs 1 .. 3 turned
// (offset 0 unturned).
template <int32_t n, int32_t p, bool forward, typename From>
MIXEDRADIX_LANE_INLINE void radix4_on(const From& from, double* __restrict re, double* __restrict im,
                                      const double* __restrict w) {
    constexpr int32_t points = points_of(n, p);
    constexpr int32_t q = points / 4;
    const double* c = w;
    const double* s = w + q;
    const double* c2 = w + 2 * q;
    const double* s2 = w + 3 * q;
    const double* c3 = w + 4 * q;
    const double* s3 = w + 5 * q;
    for (int32_t base = 0; base < n; base += points) {
        if constexpr (q % 4 == 0) {
#pragma GCC unroll 16
            for (int32_t j = 0; j < q; j += 4) {
                const int32_t k = base + j;
                lanes4 r0, r1, r2, r3, i0, i1, i2, i3;
                from.four(k, r0, i0);
                from.four(k + q, r1, i1);
                from.four(k + 2 * q, r2, i2);
                from.four(k + 3 * q, r3, i3);
                Kernel4<lanes4, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
                const lanes4 wc = load<lanes4>(c + j), ws = load<lanes4>(s + j);
                const lanes4 wc2 = load<lanes4>(c2 + j), ws2 = load<lanes4>(s2 + j);
                const lanes4 wc3 = load<lanes4>(c3 + j), ws3 = load<lanes4>(s3 + j);
                if (j == 0) {
                    turn_outputs<true>(y, wc, ws, wc2, ws2, wc3, ws3);
                } else {
                    turn_outputs<false>(y, wc, ws, wc2, ws2, wc3, ws3);
                }
                store(re + k, y.o0r), store(im + k, y.o0i);
                store(re + k + q, y.o1r), store(im + k + q, y.o1i);
                store(re + k + 2 * q, y.o2r), store(im + k + 2 * q, y.o2i);
                store(re + k + 3 * q, y.o3r), store(im + k + 3 * q, y.o3i);
            }
        } else {
#pragma GCC unroll 4
            for (int32_t j = 0; j < q; ++j) {
                const int32_t k = base + j;
                Kernel4<double, forward> y(from.re1(k), from.re1(k + q), from.re1(k + 2 * q), from.re1(k + 3 * q),
                                           from.im1(k), from.im1(k + q), from.im1(k + 2 * q), from.im1(k + 3 * q));
                if (j > 0) turn_outputs<false>(y, c[j], s[j], c2[j], s2[j], c3[j], s3[j]);
                re[k] = y.o0r, im[k] = y.o0i;
                re[k + q] = y.o1r, im[k + q] = y.o1i;
                re[k + 2 * q] = y.o2r, im[k + 2 * q] = y.o2i;
                re[k + 3 * q] = y.o3r, im[k + 3 * q] = y.o3i;
            }
        }
    }
}

// The radix-2 pass p from `from` to the locals: the pairs (j, j + L/2) of
// every sub-sequence, the sum r1 + r0 (the pass's operand order) and the
// difference turned by the offset's pair (offset 0: r0 + r1 and the
// difference unturned). Four neighbouring offsets go in the lanes of a
// vector where L/2 holds a multiple of four.
template <int32_t n, int32_t p, typename From>
MIXEDRADIX_LANE_INLINE void radix2_on(const From& from, double* __restrict re, double* __restrict im,
                                      const double* __restrict w) {
    constexpr int32_t points = points_of(n, p);
    constexpr int32_t half = points / 2;
    const double* c = w;
    const double* s = w + half;
    for (int32_t base = 0; base < n; base += points) {
        if constexpr (half % 4 == 0) {
#pragma GCC unroll 8
            for (int32_t j = 0; j < half; j += 4) {
                const int32_t k = base + j;
                lanes4 r0, i0, r1, i1;
                from.four(k, r0, i0);
                from.four(k + half, r1, i1);
                const lanes4 a = r0 - r1;
                const lanes4 b = i0 - i1;
                const lanes4 wc = load<lanes4>(c + j), ws = load<lanes4>(s + j);
                lanes4 sum_r = r1 + r0, sum_i = i1 + i0;
                lanes4 turned_r = wc * a - ws * b, turned_i = ws * a + wc * b;
                if (j == 0) {
                    sum_r = with_first_lane_of(sum_r, lanes4(r0 + r1));
                    sum_i = with_first_lane_of(sum_i, lanes4(i0 + i1));
                    turned_r = with_first_lane_of(turned_r, a);
                    turned_i = with_first_lane_of(turned_i, b);
                }
                store(re + k, sum_r), store(im + k, sum_i);
                store(re + k + half, turned_r), store(im + k + half, turned_i);
            }
        } else {
#pragma GCC unroll 4
            for (int32_t j = 0; j < half; ++j) {
                const int32_t k = base + j;
                const double r0 = from.re1(k), i0 = from.im1(k), r1 = from.re1(k + half), i1 = from.im1(k + half);
                const double a = r0 - r1;
                const double b = i0 - i1;
                if (j == 0) {
                    re[k] = r0 + r1, im[k] = i0 + i1;
                    re[k + half] = a, im[k + half] = b;
                } else {
                    re[k] = r1 + r0, im[k] = i1 + i0;
                    re[k + half] = c[j] * a - s[j] * b;
                    im[k + half] = s[j] * a + c[j] * b;
                }
            }
        }
    }
}

// Passes p .. end - 1 on the locals.
template <int32_t n, int32_t p, int32_t end, bool forward>
MIXEDRADIX_LANE_INLINE void passes_to(double* __restrict re, double* __restrict im, const double* __restrict w) {
    if constexpr (p < end) {
        if constexpr (factors_of(n).f[p] == 4) {
            radix4_on<n, p, forward>(Locals{re, im}, re, im, w + pass_start(n, p));
        } else {
            radix2_on<n, p>(Locals{re, im}, re, im, w + pass_start(n, p));
        }
        passes_to<n, p + 1, end, forward>(re, im, w);
    }
}

// The last radix-4 pass of 16, 32 and 64 points (one unturned butterfly per
// group of four neighbouring points) from the locals to the output. The
// group at position (n/4) d0 + 4m holds outputs d0 + 4m + (n/4) d (d = 0 ..
// 3, the point in the group): the four groups d0 = 0 .. 3 of one m,
// transposed into lanes, leave each output vector d with the neighbouring
// outputs 4m + (n/4) d + 0 .. 3.
template <int32_t n, bool forward, bool interleaved>
MIXEDRADIX_LANE_INLINE void last_radix4_to(const Output<interleaved>& out, const double* __restrict re,
                                           const double* __restrict im) {
    constexpr int32_t quarter = n / 4;
#pragma GCC unroll 4
    for (int32_t m = 0; m < n / 16; ++m) {
        const int32_t at = 4 * m;
        lanes4 r0 = load<lanes4>(re + at), r1 = load<lanes4>(re + quarter + at);
        lanes4 r2 = load<lanes4>(re + 2 * quarter + at), r3 = load<lanes4>(re + 3 * quarter + at);
        lanes4 i0 = load<lanes4>(im + at), i1 = load<lanes4>(im + quarter + at);
        lanes4 i2 = load<lanes4>(im + 2 * quarter + at), i3 = load<lanes4>(im + 3 * quarter + at);
        transpose4(r0, r1, r2, r3);
        transpose4(i0, i1, i2, i3);
        const Kernel4<lanes4, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
        out.four(at, y.o0r, y.o0i);
        out.four(at + quarter, y.o1r, y.o1i);
        out.four(at + 2 * quarter, y.o2r, y.o2i);
        out.four(at + 3 * quarter, y.o3r, y.o3i);
    }
}

// The three radix-2 passes of 8 points in vectors, input to output. Pass 0:
// pairs (j, j + 4), j = 0 .. 3 in the lanes (offset 0 unturned), as
// radix2_on. Pass 1: pairs (j, j + 2) at positions 0 1 4 5 against 2 3 6 7,
// offset j = 0 (lanes 0, 2) unturned, j = 1 (lanes 1, 3) summed r1 + r0 and
// its difference turned by the pair of offset 1. Pass 2: pairs (2t, 2t + 1),
// every one unturned, in the lanes in the order of positions 0 4 2 6 (their
// outputs 0 .. 3; the differences' outputs 4 .. 7).
template <bool interleaved>
MIXEDRADIX_LANE_INLINE void eight_points(const Input<interleaved>& in, const Output<interleaved>& out,
                                         const double* __restrict w) {
    lanes4 r0, i0, r1, i1;
    in.four(0, r0, i0);
    in.four(4, r1, i1);
    lanes4 ar = r0 - r1, ai = i0 - i1;
    const lanes4 wc = load<lanes4>(w), ws = load<lanes4>(w + 4);
    const lanes4 low_r = with_first_lane_of(lanes4(r1 + r0), lanes4(r0 + r1));
    const lanes4 low_i = with_first_lane_of(lanes4(i1 + i0), lanes4(i0 + i1));
    const lanes4 high_r = with_first_lane_of(lanes4(wc * ar - ws * ai), ar);
    const lanes4 high_i = with_first_lane_of(lanes4(ws * ar + wc * ai), ai);

    const double* w1 = w + pass_start(8, 1);  // c row 1, c1; s row 0, s1
    const lanes4 c1 = broadcast<lanes4>(w1[1]), s1 = broadcast<lanes4>(w1[3]);
    r0 = __builtin_shufflevector(low_r, high_r, 0, 1, 4, 5);
    i0 = __builtin_shufflevector(low_i, high_i, 0, 1, 4, 5);
    r1 = __builtin_shufflevector(low_r, high_r, 2, 3, 6, 7);
    i1 = __builtin_shufflevector(low_i, high_i, 2, 3, 6, 7);
    ar = r0 - r1, ai = i0 - i1;
    const lanes4 sum_r = __builtin_shufflevector(lanes4(r0 + r1), lanes4(r1 + r0), 0, 5, 2, 7);
    const lanes4 sum_i = __builtin_shufflevector(lanes4(i0 + i1), lanes4(i1 + i0), 0, 5, 2, 7);
    const lanes4 dif_r = __builtin_shufflevector(ar, lanes4(c1 * ar - s1 * ai), 0, 5, 2, 7);
    const lanes4 dif_i = __builtin_shufflevector(ai, lanes4(s1 * ar + c1 * ai), 0, 5, 2, 7);

    r0 = __builtin_shufflevector(sum_r, dif_r, 0, 2, 4, 6);
    i0 = __builtin_shufflevector(sum_i, dif_i, 0, 2, 4, 6);
    r1 = __builtin_shufflevector(sum_r, dif_r, 1, 3, 5, 7);
    i1 = __builtin_shufflevector(sum_i, dif_i, 1, 3, 5, 7);
    out.four(0, r0 + r1, i0 + i1);
    out.four(4, r0 - r1, i0 - i1);
}

// Two (re, im) pairs d turned by the pairs (c, s) that `c`, `s` hold twice
// each: re c * re - s * im, im s * re + c * im, the products and sums of
// radix2_on with the parts of a pair in neighbouring lanes.
MIXEDRADIX_LANE_INLINE lanes4 turned_pairs(const lanes4& d, const lanes4& c, const lanes4& s) {
    const lanes4 p = c * d;                                          // c re, c im
    const lanes4 q = s * lanes4(__builtin_shufflevector(d, d, 1, 0, 3, 2));  // s im, s re
    return __builtin_shufflevector(lanes4(p - q), lanes4(q + p), 0, 5, 2, 7);
}

// `a` with its first pair replaced by that of `kept` (offset 0, unturned).
MIXEDRADIX_LANE_INLINE lanes4 first_pair_of(const lanes4& kept, const lanes4& a) {
    return __builtin_shufflevector(kept, a, 0, 1, 6, 7);
}

// eight_points on (re, im) pairs at interleaved stride 2: two pairs a
// vector, so the sums and differences need no sorting of the parts. Pass 0:
// elements 0 1, 2 3 against 4 5, 6 7. Pass 1: positions 0 1 against 2 3 and
// 4 5 against 6 7 (the first pair of each offset 0). Pass 2: positions 0 4
// against 1 5 (outputs 0 1 and 4 5) and 2 6 against 3 7 (2 3 and 6 7).
MIXEDRADIX_LANE_INLINE void eight_points_in_pairs(const double* in, double* out, const double* __restrict twice) {
    const lanes4 x0 = load<lanes4>(in), x1 = load<lanes4>(in + 4);
    const lanes4 x2 = load<lanes4>(in + 8), x3 = load<lanes4>(in + 12);
    const lanes4 sum0 = first_pair_of(x0 + x2, x2 + x0), sum1 = x3 + x1;
    const lanes4 d0 = x0 - x2, d1 = x1 - x3;
    const lanes4 dif0 = first_pair_of(d0, turned_pairs(d0, load<lanes4>(twice), load<lanes4>(twice + 8)));
    const lanes4 dif1 = turned_pairs(d1, load<lanes4>(twice + 4), load<lanes4>(twice + 12));

    const lanes4 c1 = load<lanes4>(twice + 2 * pass_start(8, 1));      // 1 1 c1 c1
    const lanes4 s1 = load<lanes4>(twice + 2 * pass_start(8, 1) + 4);  // 0 0 s1 s1
    const lanes4 u0 = first_pair_of(sum0 + sum1, sum1 + sum0);
    const lanes4 e0 = sum0 - sum1;
    const lanes4 u1 = first_pair_of(e0, turned_pairs(e0, c1, s1));
    const lanes4 u2 = first_pair_of(dif0 + dif1, dif1 + dif0);
    const lanes4 e1 = dif0 - dif1;
    const lanes4 u3 = first_pair_of(e1, turned_pairs(e1, c1, s1));

    const lanes4 a0 = __builtin_shufflevector(u0, u2, 0, 1, 4, 5), b0 = __builtin_shufflevector(u0, u2, 2, 3, 6, 7);
    const lanes4 a1 = __builtin_shufflevector(u1, u3, 0, 1, 4, 5), b1 = __builtin_shufflevector(u1, u3, 2, 3, 6, 7);
    store(out, lanes4(a0 + b0));
    store(out + 4, lanes4(a1 + b1));
    store(out + 8, lanes4(a0 - b0));
    store(out + 12, lanes4(a1 - b1));
}

// Kernel4 on vectors of two (re, im) pairs: the same sums and differences,
// the turn by -i or +i made of the parts swapped in m13 and each output
// part taken from the sum or the difference Kernel4 forms it by.
template <bool forward>
struct Kernel4Pairs {
    lanes4 o0, o1, o2, o3;
    MIXEDRADIX_LANE_INLINE Kernel4Pairs(const lanes4& x0, const lanes4& x1, const lanes4& x2, const lanes4& x3) {
        const lanes4 p02 = x0 + x2, m02 = x0 - x2, p13 = x1 + x3, m13 = x1 - x3;
        o0 = p02 + p13;
        o2 = p02 - p13;
        const lanes4 swapped = __builtin_shufflevector(m13, m13, 1, 0, 3, 2);  // m13i m13r
        const lanes4 plus = m02 + swapped, minus = m02 - swapped;
        if (forward) {
            o1 = __builtin_shufflevector(plus, minus, 0, 5, 2, 7);  // m02r + m13i, m02i - m13r
            o3 = __builtin_shufflevector(minus, plus, 0, 5, 2, 7);
        } else {
            o1 = __builtin_shufflevector(minus, plus, 0, 5, 2, 7);  // m02r - m13i, m02i + m13r
            o3 = __builtin_shufflevector(plus, minus, 0, 5, 2, 7);
        }
    }
};

// 16 points on (re, im) pairs at interleaved stride 2. Pass 0: offsets 0 1
// and 2 3 in vectors of pairs (elements j, j + 4, j + 8, j + 12), outputs 1 ..
// 3 turned (offset 0's pair unturned). Pass 1: the groups of positions 4t ..
// 4t + 3, t and t + 1 in the halves of a vector (its pairs sorted by
// 128-bit halves), whose output d is the pair of outputs t + 4d, t + 1 + 4d.
template <bool forward>
MIXEDRADIX_LANE_INLINE void sixteen_points_in_pairs(const double* in, double* out, const double* __restrict twice) {
    lanes4 g[8];  // pass 0's outputs: g[2m + h] the pairs of positions 4m + 2h, 4m + 2h + 1
#pragma GCC unroll 2
    for (int32_t h = 0; h < 2; ++h) {
        const double* x = in + 4 * h;
        Kernel4Pairs<forward> y(load<lanes4>(x), load<lanes4>(x + 8), load<lanes4>(x + 16), load<lanes4>(x + 24));
        const double* t = twice + 4 * h;
        lanes4 o1 = turned_pairs(y.o1, load<lanes4>(t), load<lanes4>(t + 8));
        lanes4 o2 = turned_pairs(y.o2, load<lanes4>(t + 16), load<lanes4>(t + 24));
        lanes4 o3 = turned_pairs(y.o3, load<lanes4>(t + 32), load<lanes4>(t + 40));
        if (h == 0) o1 = first_pair_of(y.o1, o1), o2 = first_pair_of(y.o2, o2), o3 = first_pair_of(y.o3, o3);
        g[h] = y.o0, g[2 + h] = o1, g[4 + h] = o2, g[6 + h] = o3;
    }
#pragma GCC unroll 2
    for (int32_t t = 0; t < 4; t += 2) {
        const lanes4 a = g[2 * t], b = g[2 * t + 2], c = g[2 * t + 1], d = g[2 * t + 3];
        const Kernel4Pairs<forward> y(__builtin_shufflevector(a, b, 0, 1, 4, 5), __builtin_shufflevector(a, b, 2, 3, 6, 7),
                                      __builtin_shufflevector(c, d, 0, 1, 4, 5), __builtin_shufflevector(c, d, 2, 3, 6, 7));
        store(out + 2 * t, y.o0);
        store(out + 2 * t + 8, y.o1);
        store(out + 2 * t + 16, y.o2);
        store(out + 2 * t + 24, y.o3);
    }
}

template <int32_t n, bool forward, bool interleaved>
MIXEDRADIX_LANE_INLINE void faithful_body(const double* in_re, const double* in_im, std::ptrdiff_t is,
                                          double* out_re, double* out_im, std::ptrdiff_t os) {
    static constexpr Positions<n> positions{};
    alignas(32) double re[n];
    alignas(32) double im[n];
    const double* w = canonical_pairs<n>[forward ? 1 : 0].w;
    // The first pass reads the input (every input is read before any
    // output is written: in may be out).
    const Input<interleaved> input{in_re, in_im, is};
    const Output<interleaved> output{out_re, out_im, os};
    constexpr int32_t last = factors_of(n).count - 1;
    if constexpr (n == 8) {
        if (interleaved && is == 2 && os == 2) {
            eight_points_in_pairs(in_re, out_re, canonical_pairs<8>[forward ? 1 : 0].twice);
        } else {
            eight_points(input, output, w);
        }
    } else if (n == 16 && interleaved && is == 2 && os == 2) {
        sixteen_points_in_pairs<forward>(in_re, out_re, canonical_pairs<16>[forward ? 1 : 0].twice);
    } else {
        if constexpr (factors_of(n).f[0] == 4) {
            radix4_on<n, 0, forward>(input, re, im, w);
        } else {
            radix2_on<n, 0>(input, re, im, w);
        }
        if constexpr (n % 16 == 0) {
            passes_to<n, 1, last, forward>(re, im, w);
            last_radix4_to<n, forward>(output, re, im);
        } else {
            passes_to<n, 1, last + 1, forward>(re, im, w);
            // The outputs from the digit-reversed positions the passes leave.
#pragma GCC unroll 64
            for (int32_t k = 0; k < n; ++k) {
                out_re[k * os] = re[positions.at[k]];
                out_im[k * os] = im[positions.at[k]];
            }
        }
    }
}

template <int32_t n, bool forward, bool interleaved>
void faithful_baseline(const double* in_re, const double* in_im, std::ptrdiff_t is, double* out_re, double* out_im,
                       std::ptrdiff_t os) {
    faithful_body<n, forward, interleaved>(in_re, in_im, is, out_re, out_im, os);
}

template <int32_t n, bool forward, bool interleaved>
__attribute__((target("avx2"))) void faithful_avx2(const double* in_re, const double* in_im, std::ptrdiff_t is,
                                                   double* out_re, double* out_im, std::ptrdiff_t os) {
    faithful_body<n, forward, interleaved>(in_re, in_im, is, out_re, out_im, os);
}

// run[interleaved][forward]: the layouts differ in the first pass's loads only.
template <int32_t n>
constexpr ShortKernelSet baseline_set{{{&faithful_baseline<n, false, false>, &faithful_baseline<n, true, false>},
                                       {&faithful_baseline<n, false, true>, &faithful_baseline<n, true, true>}}};
template <int32_t n>
constexpr ShortKernelSet avx2_set{{{&faithful_avx2<n, false, false>, &faithful_avx2<n, true, false>},
                                   {&faithful_avx2<n, false, true>, &faithful_avx2<n, true, true>}}};

// True when the plan's captured pairs are bit for bit the canonical ones.
template <int32_t n>
bool plan_pairs_match(const TransformState& record, const PlanTables& tables, const CanonicalPairs<n>& table) {
    bool match = true;
    replay_captured(record, [&](int32_t p, int32_t factor, const CapturedRun& run, double, double) {
        if (!match || run.count == 0) return;
        const double* pc = tables.pass_c[p];
        const double* ps = tables.pass_s[p];
        if (pc == nullptr || ps == nullptr) {
            match = false;
            return;
        }
        // Radix 2: offsets 1 .. L/4 from entry 1 of each row; radix 4: 0 .. L/4 - 1.
        const int32_t row = factor == 2 ? points_of(n, p) / 2 : points_of(n, p) / 4;
        const double* w = table.w + pass_start(n, p) + (factor == 2 ? 1 : 0);
        match = std::memcmp(pc, w, sizeof(double) * run.count) == 0 &&
                std::memcmp(ps, w + row, sizeof(double) * run.count) == 0;
    });
    return match;
}

template <int32_t n>
const ShortKernelSet* kernels_if_served(const TransformState& record, const PlanTables& tables) {
    const bool forward = record.full_turn < 0.0;
    const CanonicalPairs<n>& table = canonical<n>(forward);
    if (!table.usable || !plan_pairs_match<n>(record, tables, table)) return nullptr;
    return avx2_lanes_chosen() ? &avx2_set<n> : &baseline_set<n>;
}

}  // namespace

const ShortKernelSet* faithful_short_kernel_for(const TransformState& record, const PlanTables& tables) {
    if (!faithful_short_kernels || tables.accurate) return nullptr;
    const int32_t n = record.variable_extent / record.unit_step;
    const FactorsOf list = factors_of(n);
    if (list.count == 0 || record.factor_count != list.count) return nullptr;
    for (int32_t p = 0; p < list.count; ++p) {
        if (record.factors[p] != list.f[p]) return nullptr;
    }
    switch (n) {
        case 2: return kernels_if_served<2>(record, tables);
        case 4: return kernels_if_served<4>(record, tables);
        case 8: return kernels_if_served<8>(record, tables);
        case 16: return kernels_if_served<16>(record, tables);
        case 32: return kernels_if_served<32>(record, tables);
        case 64: return kernels_if_served<64>(record, tables);
        default: return nullptr;
    }
}

}  // namespace engine

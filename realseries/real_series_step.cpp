// Split of a packed complex transform into the transform of a real series,
// and the merge back.
#include "realseries/real_series_internal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/rotation_step.h"

namespace {

constexpr double quarter_turn_radians = 1.5707963267948966;  // pi / 2
constexpr double cos_defect_factor = 2.0;  // 1 - cos(2 theta) = 2 sin^2(theta)
constexpr int status_invalid_arguments = 1;
constexpr uint32_t largest_half_length = std::numeric_limits<int32_t>::max();

}  // namespace

namespace engine {

// The step angle of the pair recurrence: d = 1 - cos(pi/N), e = +-sin(pi/N),
// and the pair of position 0.
RealSeriesStart real_series_start(int32_t n, int16_t direction) {
    const double theta = quarter_turn_radians / static_cast<double>(n);
    RealSeriesStart start{(std::sin(theta) * cos_defect_factor) * std::sin(theta), std::sin(theta + theta), 1.0};
    if (direction >= 0) {
        start.c = -1.0;
        start.e = -start.e;
    }
    return start;
}

namespace {

// The recurrence of the pairs from position 0 on.
RotationRecurrence real_series_recurrence(int32_t n, int16_t direction) {
    const RealSeriesStart start = real_series_start(n, direction);
    return RotationRecurrence{start.c, 0.0, start.d, start.e};
}

}  // namespace

void capture_real_series_pairs(int32_t n, int16_t direction, double* c_out, double* s_out) {
    real_series_recurrence(n, direction).write(n / 2 + 1, c_out, s_out);
}

namespace {

// The four results of combining positions j and N - j: position j gets the
// sum of the pair's even part and its odd part turned by (c, s), position
// N - j the conjugate of their difference. R is a double, or the pairs of
// four positions in the lanes of lanes4 (each lane the operations of one).
template <typename R>
struct CombinedPositions {
    R re_j, im_j, re_k, im_k;
};

template <typename R>
MIXEDRADIX_LANE_INLINE CombinedPositions<R> combine_values(R a_j, R a_k, R b_j, R b_k, R c, R s) {
    const R sum_re = a_j + a_k;
    const R sum_im = b_j + b_k;
    const R diff_im = b_j - b_k;
    const R diff_re = a_k - a_j;
    const R rot_re = c * sum_im + s * diff_re;
    const R rot_im = c * diff_re - s * sum_im;
    return {sum_re + rot_re, rot_im + diff_im, sum_re - rot_re, rot_im - diff_im};
}

// Combines positions j and N - j (at indices pj and pk) with the pair (c, s)
// in place (pj == pk: the middle position, its own mirror). The values are
// stored as T and every operation rounds to R (R = T = double for the
// double plans).
template <typename R, typename T>
inline void combine_positions(T* real_part, T* imag_part, int64_t pj, int64_t pk, R c, R s) {
    const CombinedPositions<R> p = combine_values<R>(real_part[pj], real_part[pk], imag_part[pj], imag_part[pk], c, s);
    imag_part[pk] = static_cast<T>(p.im_k);
    imag_part[pj] = static_cast<T>(p.im_j);
    real_part[pk] = static_cast<T>(p.re_k);
    real_part[pj] = static_cast<T>(p.re_j);
}

// The forward step's first act: position 0 copied to position N, which
// its pair reads.
template <typename T>
void copy_first_position(T* real_part, T* imag_part, int32_t step, int32_t n, int16_t direction, int32_t first,
                         int32_t last) {
    if (first == 0 && last > 0 && direction < 0) {
        real_part[static_cast<int64_t>(n) * step] = real_part[0];
        imag_part[static_cast<int64_t>(n) * step] = imag_part[0];
    }
}

// The tabulated pairs j = first .. last - 1 (see real_series_positions),
// values stored as T, the arithmetic in R; position 0 already copied.
template <typename T, typename R>
void pairs_from_tables(T* real_part, T* imag_part, int32_t step, int32_t n, const T* table_c, const T* table_s,
                       int32_t first, int32_t last) {
    for (int32_t j = first; j < last; ++j) {
        combine_positions<R>(real_part, imag_part, static_cast<int64_t>(j) * step, static_cast<int64_t>(n - j) * step,
                             static_cast<R>(table_c[j]), static_cast<R>(table_s[j]));
    }
}

// Float pairs of interleaved data (position p's parts at floats 2p, 2p + 1)
// four at a time in the four double lanes of an AVX2 register, from
// `first` on while a block of four and its mirrors lie apart and below
// `last`; advances `first` past them (the rest is the scalar loop's). Each
// lane converts, computes and rounds as combine_positions<double> does: the
// same bits. Without AVX2 (V a double) nothing: the scalar loop takes all.
struct FloatPairsInLanes {
    static constexpr bool layout_in_kernel = false;
    static constexpr bool sign_in_kernel = false;
    template <typename V, typename Layout, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(float* const& data, const int32_t& n, const float* const& table_c,
                                           const float* const& table_s, int32_t& first, const int32_t& last) {
        if constexpr (std::is_same_v<V, lanes4>) {
            constexpr int32_t block = 4;
            for (; first + block <= last && first + block - 1 < n - first - (block - 1); first += block) {
                float* front = data + 2 * static_cast<int64_t>(first);
                float* back = data + 2 * static_cast<int64_t>(n - first - (block - 1));
                const lanes8f f = load<lanes8f>(front);
                const lanes8f b = load<lanes8f>(back);  // positions N - j - 3 .. N - j, ascending
                const CombinedPositions<lanes4> p = combine_values<lanes4>(
                    __builtin_convertvector(__builtin_shufflevector(f, f, 0, 2, 4, 6), lanes4),
                    __builtin_convertvector(__builtin_shufflevector(b, b, 6, 4, 2, 0), lanes4),
                    __builtin_convertvector(__builtin_shufflevector(f, f, 1, 3, 5, 7), lanes4),
                    __builtin_convertvector(__builtin_shufflevector(b, b, 7, 5, 3, 1), lanes4),
                    __builtin_convertvector(load<lanes4f>(table_c + first), lanes4),
                    __builtin_convertvector(load<lanes4f>(table_s + first), lanes4));
                const lanes4f re_j = __builtin_convertvector(p.re_j, lanes4f);
                const lanes4f im_j = __builtin_convertvector(p.im_j, lanes4f);
                const lanes4f re_k = __builtin_convertvector(p.re_k, lanes4f);
                const lanes4f im_k = __builtin_convertvector(p.im_k, lanes4f);
                store<lanes8f>(front, __builtin_shufflevector(re_j, im_j, 0, 4, 1, 5, 2, 6, 3, 7));
                store<lanes8f>(back, __builtin_shufflevector(re_k, im_k, 3, 7, 2, 6, 1, 5, 0, 4));
            }
        }
    }
};

}  // namespace

// Combines every pair of positions j and N - j (j = 0 .. N/2): position j gets
// the sum of the pair's even part and its odd part turned by the current
// angle, position N - j the conjugate of their difference. Forward, the angle
// runs from 0 by +pi/N; inverse, from pi by -pi/N, which undoes the forward map
// up to a factor 2. Position p of a part is at index p * step.
void real_series_core(double* real_part, double* imag_part, int32_t step, int32_t n, int16_t direction,
                      const double* table_c, const double* table_s) {
    if (table_c != nullptr) {
        real_series_positions(real_part, imag_part, step, n, direction, table_c, table_s, 0, n / 2 + 1);
        return;
    }
    const int32_t h = n >> 1;
    if (direction < 0) {
        real_part[static_cast<int64_t>(n) * step] = real_part[0];
        imag_part[static_cast<int64_t>(n) * step] = imag_part[0];
    }
    real_series_recurrence(n, direction).run_ahead(h + 1, [=](int32_t j, double c, double s) {
        combine_positions(real_part, imag_part, static_cast<int64_t>(j) * step, static_cast<int64_t>(n - j) * step,
                          c, s);
    });
}

// The pairs j = first .. last - 1 of real_series_core, with the tabulated
// pairs; the pairs are independent, so any split of 0 .. N/2 among calls
// gives the same bits. The call that does j = 0 forward first copies
// position 0 to position N.
void real_series_positions(double* real_part, double* imag_part, int32_t step, int32_t n, int16_t direction,
                           const double* table_c, const double* table_s, int32_t first, int32_t last) {
    copy_first_position(real_part, imag_part, step, n, direction, first, last);
    pairs_from_tables<double, double>(real_part, imag_part, step, n, table_c, table_s, first, last);
}
// Float data and pairs, each pair's arithmetic in double and its four
// results rounded once to float: the steps's own roundings in float took
// the float real plans' error 1 to 4 % above fftwf_'s (measured with
// bench/single_real_accuracy); rounded once, it stays below.
void real_series_positions(float* real_part, float* imag_part, int32_t step, int32_t n, int16_t direction,
                           const float* table_c, const float* table_s, int32_t first, int32_t last) {
    copy_first_position(real_part, imag_part, step, n, direction, first, last);
    if (step == 2 && imag_part == real_part + 1) {
        run_kernel<FloatPairsInLanes, double>(KernelForm{false, false}, real_part, n, table_c, table_s, first, last);
    }
    pairs_from_tables<float, double>(real_part, imag_part, step, n, table_c, table_s, first, last);
}

}  // namespace engine

extern "C" void real_series_step(double* real_part, double* imag_part, uint32_t half_length,
                                 int16_t direction) {
    if (half_length == 0 || half_length > largest_half_length) {
        std::fputs("invalid real series arguments\n", stdout);
        std::fflush(stdout);
        std::exit(status_invalid_arguments);
    }
    engine::real_series_core(real_part, imag_part, 1, static_cast<int32_t>(half_length), direction, nullptr,
                             nullptr);
}

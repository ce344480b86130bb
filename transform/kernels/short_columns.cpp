// The column kernels (short_columns.h): each straight-line length's
// Dft<n>::values run on quads (short_pair.h: the (re, im) pairs of two
// neighbouring columns in one vector), for either layout and direction, built
// with AVX2. The pair kernel runs the same routine on pairs, and a quad
// performs each of its operations on both halves (the quarter turn the same
// swap and negation in each), so each column gets its pair kernel's bits.
#include "transform/kernels/short_columns.h"

#include <cstring>

#include "transform/kernels/short/kernel_list.h"
#include "transform/simd/lanes.h"

namespace engine {

namespace {

using Quad = short_kernels::Quad<double>;
typedef double two_doubles __attribute__((vector_size(2 * sizeof(double))));

// The loads and stores of one element of `count` groups from `re`, `im` on
// (count groups of split parts: count / 2 of a 64-byte line of each part;
// of interleaved pairs: count / 4), written out in the entry (no call passes
// a vector value). Interleaved: element j of a group is one 32-byte load of
// two pairs (r0 i0 r1 i1), already a quad. Split: the two real and the two
// imaginary parts, 16 bytes each, shuffled into the quad and out again.
template <bool interleaved>
struct GroupAccess {
    static constexpr std::ptrdiff_t group_doubles = interleaved ? 2 * short_column_group : short_column_group;
    // Groups whose elements fill whole 64-byte lines: all of them are
    // loaded while the lines are in the first-level cache (the columns'
    // elements lie a power of two apart in many arrays, so that few lines
    // of a column stay there), then transformed one group after another.
    static constexpr int line_groups = interleaved ? 2 : 4;
};

// One column pair's transform, a call of its own: the groups' values pass
// through memory either way, and one body per length and direction keeps
// the file's code (and its compile time) small.
template <int n, bool forward>
__attribute__((target("avx2"), noinline)) void transform_quads(const Quad* x, Quad* y) {
    short_kernels::Dft<n>::template values<forward, double>(x, y);
}

template <int n, bool forward, bool interleaved, int count>
__attribute__((target("avx2"))) inline __attribute__((always_inline)) void transform_groups(double* re, double* im,
                                                                                            std::ptrdiff_t point) {
    constexpr std::ptrdiff_t group_doubles = GroupAccess<interleaved>::group_doubles;
    Quad x[count][n];
    for (int j = 0; j < n; ++j) {
        for (int h = 0; h < count; ++h) {
            const std::ptrdiff_t at = j * point + h * group_doubles;
            if constexpr (interleaved) {
                std::memcpy(&x[h][j], re + at, sizeof x[h][j]);
            } else {
                two_doubles a, b;
                std::memcpy(&a, re + at, sizeof a);
                std::memcpy(&b, im + at, sizeof b);
                x[h][j] = __builtin_shufflevector(a, b, 0, 2, 1, 3);
            }
        }
    }
    Quad y[count][n];
    for (int h = 0; h < count; ++h) transform_quads<n, forward>(x[h], y[h]);
    for (int k = 0; k < n; ++k) {
        for (int h = 0; h < count; ++h) {
            const std::ptrdiff_t at = k * point + h * group_doubles;
            if constexpr (interleaved) {
                std::memcpy(re + at, &y[h][k], sizeof y[h][k]);
            } else {
                const two_doubles a = __builtin_shufflevector(y[h][k], y[h][k], 0, 2);
                const two_doubles b = __builtin_shufflevector(y[h][k], y[h][k], 1, 3);
                std::memcpy(re + at, &a, sizeof a);
                std::memcpy(im + at, &b, sizeof b);
            }
        }
    }
}

template <int n, bool forward, bool interleaved>
__attribute__((target("avx2"))) void columns_avx2(double* re, double* im, std::ptrdiff_t point, int64_t groups) {
    constexpr std::ptrdiff_t group_doubles = GroupAccess<interleaved>::group_doubles;
    constexpr int line_groups = GroupAccess<interleaved>::line_groups;
    int64_t g = 0;
    for (; g + line_groups <= groups; g += line_groups) {
        transform_groups<n, forward, interleaved, line_groups>(re + g * group_doubles, im + g * group_doubles, point);
    }
    for (; g < groups; ++g) {
        transform_groups<n, forward, interleaved, 1>(re + g * group_doubles, im + g * group_doubles, point);
    }
}

#define MIXEDRADIX_COLUMN_SET(n)                                                             \
    constexpr ShortColumnSet column_set_##n{{{&columns_avx2<n, false, false>, &columns_avx2<n, true, false>}, \
                                             {&columns_avx2<n, false, true>, &columns_avx2<n, true, true>}}};
MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_COLUMN_SET)
#undef MIXEDRADIX_COLUMN_SET

}  // namespace

const ShortColumnSet* short_column_kernel_for(int32_t n) {
    if (!avx2_lanes_chosen()) return nullptr;
    switch (n) {
#define MIXEDRADIX_COLUMN_CASE(n) \
    case n:                       \
        return &column_set_##n;
        MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_COLUMN_CASE)
#undef MIXEDRADIX_COLUMN_CASE
        default:
            return nullptr;
    }
}

}  // namespace engine

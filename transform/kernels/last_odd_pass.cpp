// The last pass of factor 3 or 5 across the groups, on double data.
#include "transform/kernels/last_odd_pass.h"

#include "transform/kernels/odd_butterflies.h"
#include "transform/simd/kernel_dispatch.h"

#include <type_traits>

namespace engine {

namespace {

typedef double pair2 __attribute__((vector_size(16)));

// Four groups of f neighbouring interleaved elements in the four double
// lanes, each group's (re, im) pair loaded and stored whole, the lanes
// holding groups 0, 2, 1, 3 (the loads and the stores share the order).
// Only the values' places change: the bits are those of AcrossGroups4
// (which split data keep: four overlapping loads and blends measured no
// faster there than the lane inserts).
template <int32_t f>
struct InterleavedGroups4 {
    static constexpr int32_t step = InterleavedLayout::step;
    static constexpr int32_t g = f * step;  // doubles from a group to the next

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double*, V& r, V& i) {
        const pair2 q0 = load<pair2>(re);
        const pair2 q1 = load<pair2>(re + g);
        const pair2 q2 = load<pair2>(re + 2 * g);
        const pair2 q3 = load<pair2>(re + 3 * g);
        const lanes4 a = __builtin_shufflevector(q0, q1, 0, 1, 2, 3);  // r0 i0 r1 i1
        const lanes4 b = __builtin_shufflevector(q2, q3, 0, 1, 2, 3);  // r2 i2 r3 i3
        r = __builtin_shufflevector(a, b, 0, 4, 2, 6);                 // r0 r2 r1 r3
        i = __builtin_shufflevector(a, b, 1, 5, 3, 7);                 // i0 i2 i1 i3
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double*, const V& r, const V& i) {
        const lanes4 a = __builtin_shufflevector(r, i, 0, 4, 2, 6);  // r0 i0 r1 i1
        const lanes4 b = __builtin_shufflevector(r, i, 1, 5, 3, 7);  // r2 i2 r3 i3
        store(re, pair2(__builtin_shufflevector(a, a, 0, 1)));
        store(re + g, pair2(__builtin_shufflevector(a, a, 2, 3)));
        store(re + 2 * g, pair2(__builtin_shufflevector(b, b, 0, 1)));
        store(re + 3 * g, pair2(__builtin_shufflevector(b, b, 2, 3)));
    }
};

// The lanes' layout of four groups of layout L.
template <typename L, int32_t f>
using Groups4 = std::conditional_t<std::is_same_v<L, InterleavedLayout>, InterleavedGroups4<f>, AcrossGroups4<L, f>>;

template <int32_t f>
struct LastOddSweep {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;  // the constants are signed

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(double* re, double* im, const LastOddShare& share) {
        const LastOddShare b = share;  // a local copy: the stores cannot alias it
        constexpr int32_t group_span = f * L::step;
        constexpr int32_t span = L::step;
        const Fifths<double> fifths{b.cos72, b.sin72, b.cos144, b.sin144};
        int32_t q = b.first_group;
        if constexpr (lanes_in<V> == 4) {
            for (; q + 4 <= b.last_group; q += 4) {
                if constexpr (f == 3) butterfly3<V, Groups4<L, f>>(re, im, 1 + q * group_span, span, b.sin120);
                else butterfly5<V, Groups4<L, f>>(re, im, 1 + q * group_span, span, fifths);
            }
        }
        for (; q < b.last_group; ++q) {
            if constexpr (f == 3) butterfly3<double, L>(re, im, 1 + q * group_span, span, b.sin120);
            else butterfly5<double, L>(re, im, 1 + q * group_span, span, fifths);
        }
    }
};

}  // namespace

bool last_odd_pass(const LastOddShare& share, double* real_part, double* imag_part) {
    const KernelForm form{share.interleaved, false};
    switch (share.factor) {
        case 3: run_kernel<LastOddSweep<3>, double>(form, real_part, imag_part, share); return true;
        case 5: run_kernel<LastOddSweep<5>, double>(form, real_part, imag_part, share); return true;
        default: return false;
    }
}

}  // namespace engine

// The last pass of factor 3 or 5 across the groups, on double data.
#include "transform/kernels/last_odd_pass.h"

#include "transform/kernels/odd_butterflies.h"
#include "transform/simd/kernel_dispatch.h"

namespace engine {

namespace {

// The share's groups in address order: four at a time across the lanes
// (lane k the group k after the first), the rest one by one. Group q's
// first element is element q * f (from 0; the butterflies count from 1).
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
                if constexpr (f == 3) butterfly3<V, AcrossGroups4<L, f>>(re, im, 1 + q * group_span, span, b.sin120);
                else butterfly5<V, AcrossGroups4<L, f>>(re, im, 1 + q * group_span, span, fifths);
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

// The general odd pass's sweep for fixed factors, on double data.
#include "transform/kernels/fixed_odd_sweep.h"

#include "transform/simd/kernel_dispatch.h"

namespace engine {

namespace {

// Member values (r, i) turned as the rotation between passes turns them,
// by the factors (member_c, member_s) of neighbouring offsets in lanes;
// with first_unturned lane 0 (offset 0) keeps its value.
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void turned(T& r, T& i, bool first_unturned, const double* member_c,
                                   const double* member_s) {
    const T c = L::template load_factors<T>(member_c);
    const T s = L::template load_factors<T>(member_s);
    const T t = r;
    const T u = i;
    const T turned_r = c * t - u * s;
    const T turned_i = u * c + s * t;
    r = first_unturned ? with_first_lane_of(turned_r, t) : turned_r;
    i = first_unturned ? with_first_lane_of(turned_i, u) : turned_i;
}

// Where a group's members are turned: the factors of its offset in the
// plan's member table (member m + 1 at m * offsets), and whether its first
// lane is offset 0 (left unturned).
struct MemberTurn {
    const double* c;
    const double* s;
    int32_t offsets;
    bool first_unturned;
};

// The f-point transform of the group whose member 0 is at position p0
// (members span apart), or of four groups or offsets in lanes: the
// operations of transform_group in their order. Member m + 1 and member
// f - 1 - m give the sum s[m] and the difference d[m]; output j and f - j
// come from one accumulation over m, with the entries of (j (m + 1)) mod f.
// With turn_members, members 1 .. f - 1 are turned by `turn` before they
// are stored.
template <int32_t f, typename T, typename L, bool turn_members = false>
MIXEDRADIX_LANE_INLINE void fixed_group(double* re, double* im, int32_t p0, int32_t span, const double* cos_table,
                                        const double* sin_table, const MemberTurn& turn = MemberTurn{}) {
    constexpr int32_t h = (f - 1) / 2;
    T a0, b0;
    L::load_parts(re + p0, im + p0, a0, b0);
    T sr[h], si[h], dr[h], di[h];
    T ar = a0;
    T ai = b0;
#pragma GCC unroll 16
    for (int32_t m = 0; m < h; ++m) {
        T r1, i1, r2, i2;
        L::load_parts(re + p0 + (m + 1) * span, im + p0 + (m + 1) * span, r1, i1);
        L::load_parts(re + p0 + (f - 1 - m) * span, im + p0 + (f - 1 - m) * span, r2, i2);
        sr[m] = r1 + r2;
        ar = sr[m] + ar;
        si[m] = i1 + i2;
        ai = si[m] + ai;
        dr[m] = r1 - r2;
        di[m] = i1 - i2;
    }
    L::store_parts(re + p0, im + p0, ar, ai);
#pragma GCC unroll 16
    for (int32_t j = 1; j <= h; ++j) {
        T ur = a0;
        T ui = b0;
        T vr = T{} + 0.0;
        T vi = T{} + 0.0;
#pragma GCC unroll 16
        for (int32_t m = 0; m < h; ++m) {
            // Entry p, 1 .. f, at index p - 1 (p = f, the entry (1, 0), only
            // where f is not prime: 9).
            const int32_t p = (j * (m + 1)) % f == 0 ? f : (j * (m + 1)) % f;
            ur = cos_table[p - 1] * sr[m] + ur;
            ui = cos_table[p - 1] * si[m] + ui;
            vr = sin_table[p - 1] * dr[m] + vr;
            vi = sin_table[p - 1] * di[m] + vi;
        }
        T yr = ur - vi;
        T yi = ui + vr;
        T zr = ur + vi;
        T zi = ui - vr;
        if constexpr (turn_members) {
            const int32_t low = (j - 1) * turn.offsets;
            const int32_t high = (f - j - 1) * turn.offsets;
            turned<T, L>(yr, yi, turn.first_unturned, turn.c + low, turn.s + low);
            turned<T, L>(zr, zi, turn.first_unturned, turn.c + high, turn.s + high);
        }
        L::store_parts(re + p0 + j * span, im + p0 + j * span, yr, yi);
        L::store_parts(re + p0 + (f - j) * span, im + p0 + (f - j) * span, zr, zi);
    }
}

// The share's groups in address order, group by group (the groups are
// independent): in a last pass (one offset per group) four groups at a time
// across the lanes; elsewhere, where neighbouring offsets are neighbouring
// elements, four offsets at a time in lanes and the rest one by one.
template <int32_t f>
struct FixedOddSweep {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;  // the tables are signed

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(double* re, double* im, const OddSweepShare& share) {
        const OddSweepShare b = share;  // a local copy: the stores cannot alias it
        double cos_table[f];
        double sin_table[f];
        for (int32_t k = 0; k < f; ++k) {
            cos_table[k] = b.cos_table[k];
            sin_table[k] = b.sin_table[k];
        }
        constexpr int32_t width = lanes_in<V>;
        int32_t q = b.first_group;
        const bool lanes = width > 1 && b.stride == L::step;
        constexpr int32_t lane_step = width * L::step;
        if (b.member_c != nullptr) {  // offsets 0 .. span / step - 1, each its own turn
            const int32_t offsets = b.span / L::step;
            for (; q < b.last_group; ++q) {
                const int32_t origin = q * b.group_span;
                int32_t j = 0;
                for (; lanes && j + width <= offsets; j += width) {
                    const MemberTurn turn{b.member_c + j, b.member_s + j, offsets, j == 0};
                    fixed_group<f, V, L, true>(re, im, origin + j * L::step, b.span, cos_table, sin_table, turn);
                }
                for (; j < offsets; ++j) {
                    const MemberTurn turn{b.member_c + j, b.member_s + j, offsets, j == 0};
                    fixed_group<f, double, L, true>(re, im, origin + j * L::step, b.span, cos_table, sin_table,
                                                    turn);
                }
            }
            return;
        }
        if constexpr (width == 4) {
            if (b.stride == L::step && b.span == L::step && b.first_offset == 0 && b.end_offset == b.stride) {
                for (; q + 4 <= b.last_group; q += 4) {
                    fixed_group<f, V, AcrossGroups4<L, f>>(re, im, q * b.group_span, b.span, cos_table, sin_table);
                }
            }
        }
        for (; q < b.last_group; ++q) {
            const int32_t origin = q * b.group_span;
            int32_t offset = b.first_offset;
            for (; lanes && offset + lane_step <= b.end_offset; offset += lane_step) {
                fixed_group<f, V, L>(re, im, origin + offset, b.span, cos_table, sin_table);
            }
            for (; offset < b.end_offset; offset += b.stride) {
                fixed_group<f, double, L>(re, im, origin + offset, b.span, cos_table, sin_table);
            }
        }
    }
};

}  // namespace

bool fixed_odd_sweep(const OddSweepShare& share, double* real_part, double* imag_part) {
    const KernelForm form{share.interleaved, false};
    switch (share.factor) {
        case 7: run_kernel<FixedOddSweep<7>, double>(form, real_part, imag_part, share); return true;
        case 9: run_kernel<FixedOddSweep<9>, double>(form, real_part, imag_part, share); return true;
        case 11: run_kernel<FixedOddSweep<11>, double>(form, real_part, imag_part, share); return true;
        case 13: run_kernel<FixedOddSweep<13>, double>(form, real_part, imag_part, share); return true;
        case 17: run_kernel<FixedOddSweep<17>, double>(form, real_part, imag_part, share); return true;
        case 19: run_kernel<FixedOddSweep<19>, double>(form, real_part, imag_part, share); return true;
        case 23: run_kernel<FixedOddSweep<23>, double>(form, real_part, imag_part, share); return true;
        default: return false;
    }
}

}  // namespace engine

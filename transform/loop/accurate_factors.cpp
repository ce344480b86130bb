// The factor list of accurate plans: the engine's list with pairs of 3 joined.
#include "transform/engine_internal.h"

namespace engine {

namespace {

constexpr int32_t three = 3;
constexpr int32_t nine = 9;  // 3 * 3: one pass of the general odd butterfly

// Largest span (in points, after the pass) of a joined pass 9: above it the
// pass's nine members and the eight rows of its member table are more
// streams than the caches follow, and two radix-3 passes run faster
// (3^12 and 3^14 measured 1.2-1.5 times slower joined at the first pass).
constexpr int64_t widest_joined_offsets = 19683;  // 3^9

}  // namespace

// Rewrites a factor list (square factors, middle factors, the square factors
// reversed) of `length` so that pairs of square factors 3 become square
// factors 9 where the pass's span stays narrow: of the run of square 3s the
// wide first ones stay, the rest go in pairs, and one left over becomes the
// middle factor 9 when the list has no middle factor (else it stays after the
// pairs: a pass of 9 just before the last pass, a few offsets wide, runs
// slower than two of 3); lists whose square factors begin with 4s stay as
// they are. The nine-point butterfly's direct sums round less than two
// radix-3 passes and the rotation between them (at 3^k about 0.9 of the rms
// error, below FFTW's radix-9 plans). The middle factors, which the
// square-free reordering reads, keep their values otherwise.
void join_factors_of_three(FactorList& list, int32_t length) {
    int32_t run_begin = 0;  // the square 3s: positions run_begin .. run_end - 1
    int64_t wide = length;  // the span before the run
    while (run_begin < list.square_count && list.factors[run_begin] != three) ++run_begin;
    // Square factors 4 before the 3s leave the mirrored pass of 9 a few
    // offsets wide before the last passes, where two passes of 3 measured
    // faster (7776, 1296, 5184: 1.06-1.15 times joined): those lists stay.
    if (run_begin > 0) return;
    int32_t run_end = run_begin;
    while (run_end < list.square_count && list.factors[run_end] == three) ++run_end;
    int32_t kept = 0;  // the run's wide 3s
    while (kept < run_end - run_begin && wide / nine > widest_joined_offsets) {
        wide /= three;
        ++kept;
    }
    // One wide 3 would leave the mirrored pass of 9 three offsets wide,
    // just before the last pass (measured slower than two passes of 3): two.
    if (kept == 1 && run_end - run_begin > 1) kept = 2;
    int32_t paired = run_end - run_begin - kept;
    const int32_t middle_count = list.count - 2 * list.square_count;
    const bool middle_nine = paired % 2 == 1 && middle_count == 0;
    const int32_t leftover = paired % 2;  // a 3 after the pairs, or the middle 9
    paired -= leftover;
    int32_t squares[factor_capacity];
    int32_t square_count = 0;
    for (int32_t k = 0; k < run_begin; ++k) squares[square_count++] = list.factors[k];
    for (int32_t k = 0; k < kept; ++k) squares[square_count++] = three;
    for (int32_t k = 0; k < paired / 2; ++k) squares[square_count++] = nine;
    if (leftover == 1 && !middle_nine) squares[square_count++] = three;
    for (int32_t k = run_end; k < list.square_count; ++k) squares[square_count++] = list.factors[k];
    int32_t middle[factor_capacity];
    for (int32_t k = 0; k < middle_count; ++k) middle[k] = list.factors[list.square_count + k];
    list.count = 0;
    for (int32_t k = 0; k < square_count; ++k) list.factors[list.count++] = squares[k];
    for (int32_t k = 0; k < middle_count; ++k) list.factors[list.count++] = middle[k];
    if (middle_nine) list.factors[list.count++] = nine;
    for (int32_t k = square_count; k >= 1; --k) list.factors[list.count++] = squares[k - 1];
    list.square_count = square_count;
}

void factorize_accurate(TransformState& st, int32_t length) {
    FactorList list{st.factors, 0, 0};
    factorize_into(length, list);
    join_factors_of_three(list, length);
    st.factor_count = list.count;
    st.square_factor_count = list.square_count;
}

}  // namespace engine

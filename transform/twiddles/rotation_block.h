// The sizes of the blocks of rotation factors that the passes fill on the
// stack of each call, so that a pass can run each group through many offsets
// while the factors stay exactly those the per-offset recurrence produces.
#ifndef MIXEDRADIX_ROTATION_BLOCK_H
#define MIXEDRADIX_ROTATION_BLOCK_H

#include <cstdint>

namespace engine {

// Offsets per block: the radix-4 pass's w, w^2, w^3 of one block take
// 6 * 256 doubles (12 KiB).
constexpr int32_t rotation_block_size = 256;

// Rotation factors of a block of offsets times the members of a group in the
// rotation between passes: 2 * 1024 doubles (16 KiB).
constexpr int32_t member_factor_capacity = 1024;

// Largest member table a plan keeps for the rotation after an odd-factor
// pass. Accurate plans keep every table up to 2^22 pairs (64 MiB): without
// one they gather each member factor from the half table with a stride of
// m * L / f entries (3^13 points: 1.06 -> 0.93 of FFTW's time). Faithful
// plans form their factors block by block from the pass's captured run, a
// complex multiply per member, which measured as fast as reading a table
// once the table leaves the cache (5^8 and 23^4 with every table kept: no
// faster), so they keep tables up to 16384 pairs (256 KiB) only.
constexpr int64_t accurate_member_table_pairs = int64_t{1} << 22;
constexpr int64_t faithful_member_table_pairs = 16384;

// Largest radix-4 pass (in offsets, L/4) whose factors an accurate plan
// tabulates in rows (PlanTables::rows4): 2^18 offsets, 12 MiB (the first
// pass of 2^20 points).
constexpr int64_t accurate_rows4_offsets = 1 << 18;

// Radix-4 passes of more offsets whose rows an accurate plan holds all the
// same (served/plan.cpp): those that do not run over all n points, up to
// `inner_offsets` (2^20: the second pass of 2^24 points, 48 MiB of rows,
// 0.19 of the data). Such a pass reads w^j, w^2j, w^3j from the half table
// at a stride of 4 entries and more, a line of each part for every value,
// and took twice a first pass's time; from its rows, which it reads once in
// order, about as long as a faithful pass. The first pass above
// `offsets` (2^22 offsets at 2^24 points: 128 MiB were its w^2 and w^3
// tabulated) still fills a block per call. Tests lower the limits to reach
// both paths at short lengths.
struct AccurateRowLimits {
    int64_t offsets;
    int64_t inner_offsets;
};
extern AccurateRowLimits accurate_row_limits;

// The rotation factors of a block of offsets of a radix-4 pass: w, w^2,
// w^3 per entry, in the data's element type T.
template <typename T>
struct RotationBlock4 {
    T c[rotation_block_size];
    T s[rotation_block_size];
    T c2[rotation_block_size];
    T s2[rotation_block_size];
    T c3[rotation_block_size];
    T s3[rotation_block_size];
};

// The rows a radix-4 pass reads for a run of offsets: entry b of each row
// is w, w^2 or w^3 of the run's offset b. Rows of a block filled per call,
// or of a plan's table of the whole pass (PlanTables::rows4).
template <typename T>
struct Rows4 {
    const T* c;
    const T* s;
    const T* c2;
    const T* s2;
    const T* c3;
    const T* s3;
};

// The rows of a block, from its entry `first` on.
template <typename T>
Rows4<T> rows_of(const RotationBlock4<T>& w, int32_t first = 0) {
    return Rows4<T>{w.c + first, w.s + first, w.c2 + first, w.s2 + first, w.c3 + first, w.s3 + first};
}

// The same rows from entry `first` on.
template <typename T>
Rows4<T> rows_from(const Rows4<T>& w, int32_t first) {
    return Rows4<T>{w.c + first, w.s + first, w.c2 + first, w.s2 + first, w.c3 + first, w.s3 + first};
}

}  // namespace engine

#endif

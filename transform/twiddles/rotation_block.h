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

}  // namespace engine

#endif

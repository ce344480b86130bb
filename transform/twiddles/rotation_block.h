// Fixed storage for the rotation pairs of a block of offsets, so that a pass
// can run each group through many offsets while the pairs stay exactly those
// the per-offset recurrence produces. It lives on the stack of each call.
#ifndef MIXEDRADIX_ROTATION_BLOCK_H
#define MIXEDRADIX_ROTATION_BLOCK_H

#include <cstdint>

namespace engine {

// Offsets per block: the pairs of one block take 6 * 256 doubles (12 KiB).
constexpr int32_t rotation_block_size = 256;

// Rotation factors of a block of offsets times the members of a group in the
// rotation between passes: 2 * 1024 doubles (16 KiB).
constexpr int32_t member_factor_capacity = 1024;

struct RotationBlock {
    double member_c[member_factor_capacity];
    double member_s[member_factor_capacity];
    double c[rotation_block_size];
    double s[rotation_block_size];
    double c2[rotation_block_size];
    double s2[rotation_block_size];
    double c3[rotation_block_size];
    double s3[rotation_block_size];
};

}  // namespace engine

#endif

// Fixed storage for the rotation pairs of a block of offsets, so that a pass
// can run each group through many offsets while the pairs stay exactly those
// the per-offset recurrence produces.
#ifndef MIXEDRADIX_ROTATION_BLOCK_H
#define MIXEDRADIX_ROTATION_BLOCK_H

#include <cstdint>

namespace engine {

// Offsets per block: the pairs of one block take 6 * 512 doubles (24 KiB).
constexpr int32_t rotation_block_size = 512;

// Rotation factors of a block of offsets times the members of a group in the
// rotation between passes: 2 * 4096 doubles (64 KiB).
constexpr int32_t member_factor_capacity = 4096;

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

// The engine's block storage, beside the working state, one per thread.
extern thread_local constinit RotationBlock rotation_block;

}  // namespace engine

#endif

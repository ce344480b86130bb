// Correctly rounded rotation factors from exact angles.
#ifndef MIXEDRADIX_EXACT_ROTATION_H
#define MIXEDRADIX_EXACT_ROTATION_H

#include <cstdint>

namespace engine {

// c = cos(2*pi*numerator/denominator), s = sin(...), each correctly rounded.
void exact_turn(int64_t numerator, int64_t denominator, double& c, double& s);

// exact_turn(k, denominator) for k = 0 .. count - 1.
void exact_turn_table(int32_t count, int64_t denominator, double* c, double* s);

}  // namespace engine

#endif

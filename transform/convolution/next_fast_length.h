// The padded length that transforms fastest (next_fast_length.cpp).
#ifndef MIXEDRADIX_NEXT_FAST_LENGTH_H
#define MIXEDRADIX_NEXT_FAST_LENGTH_H

#include <cstdint>

namespace engine {

// The smallest length >= n of the form 2^a * 3^b (2 for n <= 2), or -1
// above 1,033,121,304 (2^3 * 3^17): mixedradix_next_fast_length.
int32_t next_fast_length(int32_t n);

}  // namespace engine

#endif

// Lanes of four doubles for the butterflies, and the processor check that
// chooses the AVX2 build of a sweep or the baseline one.
//
// Every lane performs exactly the operations of one scalar butterfly, so the
// lanes give the same bits as the scalar code. Four-lane values must never
// cross a call: a routine emitted out of line for the baseline target passes
// 32-byte vectors by another convention than the AVX2 routine that calls
// it, and reads garbage. Every routine that touches them is therefore forced
// inline (GCC honours that at -O0 and under -fno-inline too), so the vector
// code exists only inside the entry routines built for each target.
#ifndef MIXEDRADIX_LANES_H
#define MIXEDRADIX_LANES_H

#include <cstring>

// (The ABI note on 32-byte vectors concerns calls, and there are none: the
// warning stays off in every file that includes this one.)
#pragma GCC diagnostic ignored "-Wpsabi"

#define MIXEDRADIX_LANE_INLINE inline __attribute__((always_inline))

namespace engine {

typedef double lanes4 __attribute__((vector_size(32)));

template <typename T>
MIXEDRADIX_LANE_INLINE T load(const double* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
MIXEDRADIX_LANE_INLINE void store(double* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

// True when the processor runs AVX2 code (checked once).
bool processor_has_avx2();

}  // namespace engine

#endif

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

#include <cstdint>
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

// Where the parts of element positions lie. Split: real parts in one array,
// imaginary parts in another, neighbouring elements one double apart.
// Interleaved: (real, imaginary) pairs, the imaginary array one double after
// the real one, neighbouring elements two doubles apart. Four neighbouring
// elements of interleaved data are two 32-byte loads, sorted into lanes by
// shuffles (data movement only: the same bits as the split lanes).
struct SplitLayout {
    static constexpr int32_t step = 1;

    template <typename T>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double* im, T& r, T& i) {
        r = load<T>(re);
        i = load<T>(im);
    }
    template <typename T>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double* im, const T& r, const T& i) {
        store(re, r);
        store(im, i);
    }
};

struct InterleavedLayout {
    static constexpr int32_t step = 2;

    template <typename T>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double* im, T& r, T& i) {
        if constexpr (sizeof(T) == sizeof(double)) {
            r = *re;
            i = *im;
        } else {
            const lanes4 low = load<lanes4>(re);       // r0 i0 r1 i1
            const lanes4 high = load<lanes4>(re + 4);  // r2 i2 r3 i3
            r = __builtin_shufflevector(low, high, 0, 2, 4, 6);
            i = __builtin_shufflevector(low, high, 1, 3, 5, 7);
        }
    }
    template <typename T>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double* im, const T& r, const T& i) {
        if constexpr (sizeof(T) == sizeof(double)) {
            *re = r;
            *im = i;
        } else {
            store(re, lanes4(__builtin_shufflevector(r, i, 0, 4, 1, 5)));
            store(re + 4, lanes4(__builtin_shufflevector(r, i, 2, 6, 3, 7)));
        }
    }
};

// True when the processor runs AVX2 code (checked once).
bool processor_has_avx2();

}  // namespace engine

#endif

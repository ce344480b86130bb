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
// one in-lane shuffle per part (data movement only: the same bits as the
// split lanes). That shuffle leaves the middle two elements in each other's
// lane: lane k holds element lane_element[k] = 0, 2, 1, 3. Every value loaded
// per lane from elsewhere (rotation factors) goes through load_factors, which
// puts it in the same order; lanes 0 and 3 hold elements 0 and 3 in both
// layouts.
struct SplitLayout {
    static constexpr int32_t step = 1;
    static constexpr bool middle_lanes_exchanged = false;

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
    // Values of four neighbouring elements, one per lane, from a table.
    template <typename T>
    MIXEDRADIX_LANE_INLINE static T load_factors(const double* p) {
        return load<T>(p);
    }
};

struct InterleavedLayout {
    static constexpr int32_t step = 2;
    static constexpr bool middle_lanes_exchanged = true;

    template <typename T>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double* im, T& r, T& i) {
        if constexpr (sizeof(T) == sizeof(double)) {
            r = *re;
            i = *im;
        } else {
            const lanes4 low = load<lanes4>(re);       // r0 i0 r1 i1
            const lanes4 high = load<lanes4>(re + 4);  // r2 i2 r3 i3
            r = __builtin_shufflevector(low, high, 0, 4, 2, 6);  // r0 r2 r1 r3
            i = __builtin_shufflevector(low, high, 1, 5, 3, 7);  // i0 i2 i1 i3
        }
    }
    template <typename T>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double* im, const T& r, const T& i) {
        if constexpr (sizeof(T) == sizeof(double)) {
            *re = r;
            *im = i;
        } else {
            store(re, lanes4(__builtin_shufflevector(r, i, 0, 4, 2, 6)));      // r0 i0 r1 i1
            store(re + 4, lanes4(__builtin_shufflevector(r, i, 1, 5, 3, 7)));  // r2 i2 r3 i3
        }
    }
    template <typename T>
    MIXEDRADIX_LANE_INLINE static T load_factors(const double* p) {
        if constexpr (sizeof(T) == sizeof(double)) {
            return *p;
        } else {
            const lanes4 v = load<lanes4>(p);
            return __builtin_shufflevector(v, v, 0, 2, 1, 3);
        }
    }
};

// True when the processor runs AVX2 code (checked once).
bool processor_has_avx2();

}  // namespace engine

#endif

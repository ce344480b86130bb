// The lane types the butterflies are written over, the data layouts they read
// and write, and the processor check behind the choice of the widest lanes.
//
// A kernel body is written once over a lane type V: double (one butterfly at
// a time) or lanes4 (four neighbouring butterflies in the four double lanes
// of an AVX2 register). Every lane performs exactly the operations of one
// scalar butterfly, so every lane type gives the same bits. Code that depends
// on the lane count reads lanes_in<V>; what moves values between lanes
// (the interleaved shuffle, the mirrored factors, blends) lives here, per
// lane type. Eight float lanes would be one more lane type with its own
// shuffles here and one more branch in the dispatch (kernel_dispatch.h).
//
// Four-lane values must never cross a call: a routine emitted out of line
// for the baseline target passes 32-byte vectors by another convention than
// the AVX2 routine that calls it, and reads garbage. Every routine that
// touches them is therefore forced inline (GCC and clang honour that at -O0
// and under -fno-inline too), so the vector code exists only inside the
// entry routines that the dispatch builds for each instruction set.
#ifndef MIXEDRADIX_LANES_H
#define MIXEDRADIX_LANES_H

#include <cstdint>
#include <cstring>
#include <type_traits>

// (The ABI note on 32-byte vectors concerns calls, and there are none: the
// warning stays off in every file that includes this one.)
#pragma GCC diagnostic ignored "-Wpsabi"

#define MIXEDRADIX_LANE_INLINE inline __attribute__((always_inline))

// Scalar helpers that several kernel paths share: forced inline when
// optimising, called at -O0 (scalar values may cross calls), where each
// forced expansion would cost the code of a whole butterfly.
#if defined(__OPTIMIZE__)
#define MIXEDRADIX_SCALAR_INLINE inline __attribute__((always_inline))
#else
#define MIXEDRADIX_SCALAR_INLINE inline
#endif

namespace engine {

typedef double lanes4 __attribute__((vector_size(32)));

// Butterflies one value of type V holds.
template <typename V>
constexpr int32_t lanes_in = 1;
template <>
inline constexpr int32_t lanes_in<lanes4> = 4;

template <typename V>
constexpr bool is_scalar_lane = lanes_in<V> == 1;

template <typename V>
MIXEDRADIX_LANE_INLINE V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
MIXEDRADIX_LANE_INLINE void store(double* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// The same value in every lane.
template <typename V>
MIXEDRADIX_LANE_INLINE V broadcast(double x) {
    if constexpr (is_scalar_lane<V>) {
        return x;
    } else {
        return V{x, x, x, x};
    }
}

// `turned` with its first lane replaced by that of `kept` (a scalar: `kept`):
// the lane of an offset whose butterfly is stored unturned.
template <typename V>
MIXEDRADIX_LANE_INLINE V with_first_lane_of(const V& turned, const V& kept) {
    if constexpr (is_scalar_lane<V>) {
        return kept;
    } else {
        V v = turned;
        v[0] = kept[0];
        return v;
    }
}

// The value of the last lane (a scalar: itself).
template <typename V>
MIXEDRADIX_LANE_INLINE double last_lane(const V& v) {
    if constexpr (is_scalar_lane<V>) {
        return v;
    } else {
        return v[lanes_in<V> - 1];
    }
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
// layouts. A scalar reads one element the same way in both layouts.
struct SplitLayout {
    static constexpr int32_t step = 1;
    static constexpr bool middle_lanes_exchanged = false;

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double* im, V& r, V& i) {
        r = load<V>(re);
        i = load<V>(im);
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double* im, const V& r, const V& i) {
        store(re, r);
        store(im, i);
    }
    // Values of neighbouring elements, one per lane, from a table.
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_factors(const double* p) {
        return load<V>(p);
    }
    // The same for elements whose table entries run the other way: lane k
    // holds entry p[width - 1 - k].
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_mirrored_factors(const double* p) {
        if constexpr (is_scalar_lane<V>) {
            return *p;
        } else {
            const lanes4 v = load<lanes4>(p);
            return __builtin_shufflevector(v, v, 3, 2, 1, 0);
        }
    }
};

struct InterleavedLayout {
    static constexpr int32_t step = 2;
    static constexpr bool middle_lanes_exchanged = true;

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double* im, V& r, V& i) {
        if constexpr (is_scalar_lane<V>) {
            r = *re;
            i = *im;
        } else {
            const lanes4 low = load<lanes4>(re);       // r0 i0 r1 i1
            const lanes4 high = load<lanes4>(re + 4);  // r2 i2 r3 i3
            r = __builtin_shufflevector(low, high, 0, 4, 2, 6);  // r0 r2 r1 r3
            i = __builtin_shufflevector(low, high, 1, 5, 3, 7);  // i0 i2 i1 i3
        }
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double* im, const V& r, const V& i) {
        if constexpr (is_scalar_lane<V>) {
            *re = r;
            *im = i;
        } else {
            store(re, lanes4(__builtin_shufflevector(r, i, 0, 4, 2, 6)));      // r0 i0 r1 i1
            store(re + 4, lanes4(__builtin_shufflevector(r, i, 1, 5, 3, 7)));  // r2 i2 r3 i3
        }
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_factors(const double* p) {
        if constexpr (is_scalar_lane<V>) {
            return *p;
        } else {
            const lanes4 v = load<lanes4>(p);
            return __builtin_shufflevector(v, v, 0, 2, 1, 3);
        }
    }
    // Lane k holds the entry of the element the layout puts there, counted
    // from the top: entries 3, 1, 2, 0.
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_mirrored_factors(const double* p) {
        if constexpr (is_scalar_lane<V>) {
            return *p;
        } else {
            const lanes4 v = load<lanes4>(p);
            return __builtin_shufflevector(v, v, 3, 1, 2, 0);
        }
    }
};

// True when the processor runs AVX2 code (checked once).
bool processor_has_avx2();

// The lanes the kernels run in: the widest the processor runs, unless
// scalar_lanes_only is set (tests compare the two; set it before any
// transform runs and while none does).
extern bool scalar_lanes_only;
bool avx2_lanes_chosen();

}  // namespace engine

#endif

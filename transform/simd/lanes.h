// The lane types the butterflies are written over, the data layouts they read
// and write, and the processor check behind the choice of the widest lanes.
//
// A kernel body is written once over a lane type V: double (one butterfly at
// a time) or lanes4 (four neighbouring butterflies in the four double lanes
// of an AVX2 register); for float data float and lanes8f (eight float lanes
// of an AVX2 register), whose element type element_of<V> the data pointers
// take. Every lane performs exactly the operations of one
// scalar butterfly, so every lane type gives the same bits. Code that depends
// on the lane count reads lanes_in<V>; what moves values between lanes
// (the interleaved shuffle, the mirrored factors, blends) lives here, per
// lane type.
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
typedef float lanes8f __attribute__((vector_size(32)));
// Four float lanes (half an AVX2 register): what the eight lanes are
// assembled from, and the lanes of code written for four lanes.
typedef float lanes4f __attribute__((vector_size(16)));

// Butterflies one value of type V holds.
template <typename V>
constexpr int32_t lanes_in = 1;
template <>
inline constexpr int32_t lanes_in<lanes4> = 4;
template <>
inline constexpr int32_t lanes_in<lanes8f> = 8;
template <>
inline constexpr int32_t lanes_in<lanes4f> = 4;

// The type of one lane's value: double for double and lanes4, float for
// float and lanes8f.
template <typename V>
struct element_type {
    using type = double;
};
template <>
struct element_type<float> {
    using type = float;
};
template <>
struct element_type<lanes8f> {
    using type = float;
};
template <>
struct element_type<lanes4f> {
    using type = float;
};
template <typename V>
using element_of = typename element_type<V>::type;

template <typename V>
constexpr bool is_scalar_lane = lanes_in<V> == 1;

template <typename V>
MIXEDRADIX_LANE_INLINE V load(const element_of<V>* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
MIXEDRADIX_LANE_INLINE void store(element_of<V>* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// The same value in every lane.
template <typename V>
MIXEDRADIX_LANE_INLINE V broadcast(element_of<V> x) {
    if constexpr (is_scalar_lane<V>) {
        return x;
    } else if constexpr (lanes_in<V> == 4) {
        return V{x, x, x, x};
    } else {
        return V{x, x, x, x, x, x, x, x};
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
MIXEDRADIX_LANE_INLINE element_of<V> last_lane(const V& v) {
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
// lane: lane k holds element lane_element[k] = 0, 2, 1, 3. Eight float
// lanes are two 32-byte loads of four pairs each, sorted by the same kind of
// in-lane shuffle: lane k holds element 0, 1, 4, 5, 2, 3, 6, 7. Every value
// loaded per lane from elsewhere (rotation factors) goes through
// load_factors, which puts it in the same order; the first and the last lane
// hold the first and the last element in both layouts. A scalar reads one
// element the same way in both layouts.
struct SplitLayout {
    static constexpr int32_t step = 1;
    static constexpr bool middle_lanes_exchanged = false;

    // The element (0 .. lanes_in<V> - 1) that lane k holds.
    template <typename V>
    static constexpr int32_t lane_element(int32_t k) {
        return k;
    }

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const element_of<V>* re, const element_of<V>* im, V& r, V& i) {
        r = load<V>(re);
        i = load<V>(im);
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(element_of<V>* re, element_of<V>* im, const V& r, const V& i) {
        store(re, r);
        store(im, i);
    }
    // Values of neighbouring elements, one per lane, from a table.
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_factors(const element_of<V>* p) {
        return load<V>(p);
    }
    // The same for elements whose table entries run the other way: lane k
    // holds entry p[width - 1 - k].
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_mirrored_factors(const element_of<V>* p) {
        if constexpr (is_scalar_lane<V>) {
            return *p;
        } else if constexpr (lanes_in<V> == 4) {
            const V v = load<V>(p);
            return __builtin_shufflevector(v, v, 3, 2, 1, 0);
        } else {
            const V v = load<V>(p);
            return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
        }
    }
};

struct InterleavedLayout {
    static constexpr int32_t step = 2;
    static constexpr bool middle_lanes_exchanged = true;

    // The element (0 .. lanes_in<V> - 1) that lane k holds.
    template <typename V>
    static constexpr int32_t lane_element(int32_t k) {
        if constexpr (lanes_in<V> == 4) {
            constexpr int32_t order[4] = {0, 2, 1, 3};
            return order[k];
        } else if constexpr (lanes_in<V> == 8) {
            constexpr int32_t order[8] = {0, 1, 4, 5, 2, 3, 6, 7};
            return order[k];
        } else {
            return k;
        }
    }

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const element_of<V>* re, const element_of<V>* im, V& r, V& i) {
        if constexpr (is_scalar_lane<V>) {
            r = *re;
            i = *im;
        } else if constexpr (lanes_in<V> == 4) {
            const V low = load<V>(re);       // r0 i0 r1 i1
            const V high = load<V>(re + 4);  // r2 i2 r3 i3
            r = __builtin_shufflevector(low, high, 0, 4, 2, 6);  // r0 r2 r1 r3
            i = __builtin_shufflevector(low, high, 1, 5, 3, 7);  // i0 i2 i1 i3
        } else {
            const V low = load<V>(re);       // r0 i0 r1 i1 r2 i2 r3 i3
            const V high = load<V>(re + 8);  // r4 i4 r5 i5 r6 i6 r7 i7
            r = __builtin_shufflevector(low, high, 0, 2, 8, 10, 4, 6, 12, 14);  // r0 r1 r4 r5 r2 r3 r6 r7
            i = __builtin_shufflevector(low, high, 1, 3, 9, 11, 5, 7, 13, 15);  // i0 i1 i4 i5 i2 i3 i6 i7
        }
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(element_of<V>* re, element_of<V>* im, const V& r, const V& i) {
        if constexpr (is_scalar_lane<V>) {
            *re = r;
            *im = i;
        } else if constexpr (lanes_in<V> == 4) {
            store(re, V(__builtin_shufflevector(r, i, 0, 4, 2, 6)));      // r0 i0 r1 i1
            store(re + 4, V(__builtin_shufflevector(r, i, 1, 5, 3, 7)));  // r2 i2 r3 i3
        } else {
            store(re, V(__builtin_shufflevector(r, i, 0, 8, 1, 9, 4, 12, 5, 13)));       // r0 i0 .. r3 i3
            store(re + 8, V(__builtin_shufflevector(r, i, 2, 10, 3, 11, 6, 14, 7, 15)));  // r4 i4 .. r7 i7
        }
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_factors(const element_of<V>* p) {
        if constexpr (is_scalar_lane<V>) {
            return *p;
        } else if constexpr (lanes_in<V> == 4) {
            const V v = load<V>(p);
            return __builtin_shufflevector(v, v, 0, 2, 1, 3);
        } else {
            const V v = load<V>(p);
            return __builtin_shufflevector(v, v, 0, 1, 4, 5, 2, 3, 6, 7);
        }
    }
    // Lane k holds the entry of the element the layout puts there, counted
    // from the top: entries 3, 1, 2, 0 (eight lanes: 7, 6, 3, 2, 5, 4, 1, 0).
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_mirrored_factors(const element_of<V>* p) {
        if constexpr (is_scalar_lane<V>) {
            return *p;
        } else if constexpr (lanes_in<V> == 4) {
            const V v = load<V>(p);
            return __builtin_shufflevector(v, v, 3, 1, 2, 0);
        } else {
            const V v = load<V>(p);
            return __builtin_shufflevector(v, v, 7, 6, 3, 2, 5, 4, 1, 0);
        }
    }
};

// Four groups of a last pass in the four double lanes: lane k holds the
// element group_elements * k elements after the first (a group being that
// many neighbouring elements of layout L). Only the values' places change.
template <typename L, int32_t group_elements>
struct AcrossGroups4 {
    static constexpr int32_t step = L::step;
    static constexpr int32_t g = group_elements * L::step;  // doubles from a group to the next

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const double* re, const double* im, V& r, V& i) {
        r = V{re[0], re[g], re[2 * g], re[3 * g]};
        i = V{im[0], im[g], im[2 * g], im[3 * g]};
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(double* re, double* im, const V& r, const V& i) {
        for (int32_t k = 0; k < 4; ++k) {
            re[k * g] = r[k];
            im[k * g] = i[k];
        }
    }
};

// Eight groups of a last pass in the eight float lanes: lane k holds the
// element group_elements * k elements after the first (a group being that
// many neighbouring elements of layout L), so that a group's butterfly runs
// across eight groups at once, each lane the operations of one. Only the
// values' places change: the bits are those of one group at a time.
template <typename L, int32_t group_elements>
struct AcrossGroups8 {
    static constexpr int32_t step = L::step;
    static constexpr int32_t g = group_elements * L::step;  // floats from a group to the next

    MIXEDRADIX_LANE_INLINE static void load_parts(const float* re, const float* im, lanes8f& r, lanes8f& i) {
        r = lanes8f{re[0], re[g], re[2 * g], re[3 * g], re[4 * g], re[5 * g], re[6 * g], re[7 * g]};
        i = lanes8f{im[0], im[g], im[2 * g], im[3 * g], im[4 * g], im[5 * g], im[6 * g], im[7 * g]};
    }
    MIXEDRADIX_LANE_INLINE static void store_parts(float* re, float* im, const lanes8f& r, const lanes8f& i) {
        for (int32_t k = 0; k < 8; ++k) {
            re[k * g] = r[k];
            im[k * g] = i[k];
        }
    }
};

// Interleaved data held, between consecutive radix-4 passes, in blocks:
// each run of four elements (8 doubles, from a multiple of 8 after the
// data's start) as its four real parts then its four imaginary parts. Four
// neighbouring elements from a block start are then two plain loads in
// element order, as split lanes are, and no pass but the first and the last
// of the run sorts the pairs. The first pass reads pairs and writes blocks,
// the middle ones read and write blocks, the last one reads blocks and
// writes pairs; only four double lanes at block starts move data this way
// (the passes run them only where every butterfly is such: see
// radix4_pass.h), so the one-element forms must never run and stop the
// program if they do. Data movement only: the bits are those of the other
// layouts.
template <bool read_blocks, bool write_blocks>
struct BlockLayout {
    static constexpr int32_t step = 2;
    static constexpr bool middle_lanes_exchanged = false;
    static constexpr int32_t block_doubles = 8;

    template <typename V>
    static constexpr int32_t lane_element(int32_t k) {
        return k;
    }

    template <typename V>
    MIXEDRADIX_LANE_INLINE static void load_parts(const element_of<V>* re, const element_of<V>*, V& r, V& i) {
        if constexpr (lanes_in<V> != 4 || !std::is_same_v<element_of<V>, double>) {
            r = i = V();
            __builtin_trap();
        } else if constexpr (read_blocks) {
            r = load<V>(re);
            i = load<V>(re + 4);
        } else {
            const V low = load<V>(re);       // r0 i0 r1 i1
            const V high = load<V>(re + 4);  // r2 i2 r3 i3
            r = __builtin_shufflevector(low, high, 0, 2, 4, 6);
            i = __builtin_shufflevector(low, high, 1, 3, 5, 7);
        }
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static void store_parts(element_of<V>* re, element_of<V>*, const V& r, const V& i) {
        if constexpr (lanes_in<V> != 4 || !std::is_same_v<element_of<V>, double>) {
            __builtin_trap();
        } else if constexpr (write_blocks) {
            store(re, r);
            store(re + 4, i);
        } else {
            store(re, V(__builtin_shufflevector(r, i, 0, 4, 1, 5)));      // r0 i0 r1 i1
            store(re + 4, V(__builtin_shufflevector(r, i, 2, 6, 3, 7)));  // r2 i2 r3 i3
        }
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_factors(const element_of<V>* p) {
        return load<V>(p);
    }
    template <typename V>
    MIXEDRADIX_LANE_INLINE static V load_mirrored_factors(const element_of<V>* p) {
        return SplitLayout::load_mirrored_factors<V>(p);
    }
};
template <typename L>
constexpr bool is_block_layout = false;
template <bool read_blocks, bool write_blocks>
constexpr bool is_block_layout<BlockLayout<read_blocks, write_blocks>> = true;

using EnterBlocks = BlockLayout<false, true>;   // the first pass: pairs in, blocks out
using WithinBlocks = BlockLayout<true, true>;   // the middle passes
using LeaveBlocks = BlockLayout<true, false>;   // the last pass: blocks in, pairs out

// The positions (doubles) `positions` from `data` on, held in blocks, back
// to (re, im) pairs.
inline void blocks_to_pairs(double* data, int32_t positions) {
    constexpr int32_t half = BlockLayout<true, true>::block_doubles / 2;
    for (int32_t b = 0; b + 2 * half <= positions; b += 2 * half) {
        double block[2 * half];
        std::memcpy(block, data + b, sizeof block);
        for (int32_t k = 0; k < half; ++k) {
            data[b + 2 * k] = block[k];
            data[b + 2 * k + 1] = block[half + k];
        }
    }
}

// True when the processor runs AVX2 code (checked once).
bool processor_has_avx2();

// The lanes the kernels run in: the widest the processor runs, unless
// scalar_lanes_only is set (tests compare the two; set it before any
// transform runs and while none does).
extern bool scalar_lanes_only;
bool avx2_lanes_chosen();

}  // namespace engine

#endif

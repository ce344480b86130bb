// The one instruction-set dispatch of the kernels: a kernel body is a
// struct with
//
//   template <typename V, typename Layout, bool forward>
//   MIXEDRADIX_LANE_INLINE static void run(...);
//
// (V the lane type, Layout SplitLayout, InterleavedLayout or, for bodies
// with block_layouts, a BlockLayout; forward the sign of the exponent) and
// two flags, layout_in_kernel and sign_in_kernel, that say whether its
// operations depend on them (a kernel that takes its sign from signed
// factors is built once, for forward = false). The
// arguments reach the body as lvalues (a body may advance a recurrence it is
// handed); none may be a lane value.
// The element type T of the data (double by default, or float) picks the
// lanes: double and lanes4, or float and lanes8f.
// run_kernel builds the body inside one entry routine per instruction set
// (the AVX2 one with target("avx2"), the baseline one for any x86-64, no FMA
// in either: it would change bits) and calls the one that avx2_lanes_chosen()
// picks. The body's vector code exists only inside those entry routines
// (see lanes.h on why it must never cross a call).
#ifndef MIXEDRADIX_KERNEL_DISPATCH_H
#define MIXEDRADIX_KERNEL_DISPATCH_H

#include "transform/simd/lanes.h"

#include <type_traits>

namespace engine {

// Where a pass of interleaved data finds and leaves its elements
// (BlockLayout in lanes.h): pairs, or blocks from the first to the last of
// a run of radix-4 passes.
enum class PassBlocks : int8_t { none, enter, within, leave };
constexpr unsigned blocks_bit(PassBlocks b) { return 1u << static_cast<unsigned>(b); }

// Optimised builds only: at -O0 the block kernels' forced expansions would
// add about 80 KB to every program that links the passes (the console
// bench's runs under tight address-space limits among them), and the data
// stay in pairs there, with the same bits.
#if defined(__OPTIMIZE__)
constexpr bool block_layouts_built = true;
#else
constexpr bool block_layouts_built = false;
#endif

// The data layout and sign a kernel runs for.
struct KernelForm {
    bool interleaved;
    bool forward;
    PassBlocks blocks = PassBlocks::none;  // interleaved data only
};

// The lane types of an element type: one element, and the AVX2 register.
template <typename T>
struct lanes_of;
template <>
struct lanes_of<double> {
    using scalar = double;
    using wide = lanes4;
};
template <>
struct lanes_of<float> {
    using scalar = float;
    using wide = lanes8f;
};

namespace kernel_dispatch_detail {

template <typename Body, typename T, typename Layout, bool forward, typename... Args>
__attribute__((target("avx2"))) void run_avx2(Args&&... args) {
    Body::template run<typename lanes_of<T>::wide, Layout, forward>(args...);
}

template <typename Body, typename T, typename Layout, bool forward, typename... Args>
void run_baseline(Args&&... args) {
    Body::template run<typename lanes_of<T>::scalar, Layout, forward>(args...);
}

template <typename Body, typename T, typename Layout, bool forward, typename... Args>
void run_widest(Args&&... args) {
    if (avx2_lanes_chosen()) {
        run_avx2<Body, T, Layout, forward>(args...);
    } else {
        run_baseline<Body, T, Layout, forward>(args...);
    }
}

template <typename Body, typename T, typename Layout, typename... Args>
void run_signed(bool forward, Args&&... args) {
    if constexpr (Body::sign_in_kernel) {
        if (forward) {
            run_widest<Body, T, Layout, true>(args...);
            return;
        }
    }
    run_widest<Body, T, Layout, false>(args...);
}

template <typename Body, typename Layout, typename... Args>
void run_signed_avx2(bool forward, Args&&... args) {
    if (forward) {
        run_avx2<Body, double, Layout, true>(args...);
    } else {
        run_avx2<Body, double, Layout, false>(args...);
    }
}

// The block layouts a body is built for (Body::block_layouts, a mask of
// blocks_bit; none without it): only their four double lanes run them, so
// only the AVX2 entry is built.
template <typename Body>
constexpr unsigned block_layouts_of() {
    if constexpr (requires { Body::block_layouts; }) {
        return Body::block_layouts;
    } else {
        return 0;
    }
}

template <typename Body, typename T, typename... Args>
bool run_in_blocks(const KernelForm& form, Args&&... args) {
    constexpr unsigned built = block_layouts_built && std::is_same_v<T, double> ? block_layouts_of<Body>() : 0;
    if constexpr ((built & blocks_bit(PassBlocks::enter)) != 0) {
        if (form.blocks == PassBlocks::enter) {
            run_signed_avx2<Body, EnterBlocks>(form.forward, args...);
            return true;
        }
    }
    if constexpr ((built & blocks_bit(PassBlocks::within)) != 0) {
        if (form.blocks == PassBlocks::within) {
            run_signed_avx2<Body, WithinBlocks>(form.forward, args...);
            return true;
        }
    }
    if constexpr ((built & blocks_bit(PassBlocks::leave)) != 0) {
        if (form.blocks == PassBlocks::leave) {
            run_signed_avx2<Body, LeaveBlocks>(form.forward, args...);
            return true;
        }
    }
    if (form.blocks != PassBlocks::none) __builtin_trap();  // a layout the body is not built for
    return false;
}

}  // namespace kernel_dispatch_detail

// Runs Body::run for the form, in the widest lanes chosen for elements of
// type T.
template <typename Body, typename T = double, typename... Args>
void run_kernel(KernelForm form, Args&&... args) {
    if constexpr (Body::layout_in_kernel) {
        if (form.interleaved) {
            if (kernel_dispatch_detail::run_in_blocks<Body, T>(form, args...)) return;
            kernel_dispatch_detail::run_signed<Body, T, InterleavedLayout>(form.forward, args...);
            return;
        }
    }
    kernel_dispatch_detail::run_signed<Body, T, SplitLayout>(form.forward, args...);
}

}  // namespace engine

#endif

// The one instruction-set dispatch of the kernels: a kernel body is a
// struct with
//
//   template <typename V, typename Layout, bool forward>
//   MIXEDRADIX_LANE_INLINE static void run(...);
//
// (V the lane type, Layout SplitLayout or InterleavedLayout, forward the
// sign of the exponent) and two flags, layout_in_kernel and sign_in_kernel,
// that say whether its operations depend on them (a kernel that takes its
// sign from signed factors is built once, for forward = false). The
// arguments reach the body as lvalues (a body may advance a recurrence it is
// handed); none may be a lane value.
// run_kernel builds the body inside one entry routine per instruction set
// (the AVX2 one with target("avx2"), the baseline one for any x86-64, no FMA
// in either: it would change bits) and calls the one that avx2_lanes_chosen()
// picks. The body's vector code exists only inside those entry routines
// (see lanes.h on why it must never cross a call).
#ifndef MIXEDRADIX_KERNEL_DISPATCH_H
#define MIXEDRADIX_KERNEL_DISPATCH_H

#include "transform/simd/lanes.h"

namespace engine {

// The data layout and sign a kernel runs for.
struct KernelForm {
    bool interleaved;
    bool forward;
};

namespace kernel_dispatch_detail {

template <typename Body, typename Layout, bool forward, typename... Args>
__attribute__((target("avx2"))) void run_avx2(Args&&... args) {
    Body::template run<lanes4, Layout, forward>(args...);
}

template <typename Body, typename Layout, bool forward, typename... Args>
void run_baseline(Args&&... args) {
    Body::template run<double, Layout, forward>(args...);
}

template <typename Body, typename Layout, bool forward, typename... Args>
void run_widest(Args&&... args) {
    if (avx2_lanes_chosen()) {
        run_avx2<Body, Layout, forward>(args...);
    } else {
        run_baseline<Body, Layout, forward>(args...);
    }
}

template <typename Body, typename Layout, typename... Args>
void run_signed(bool forward, Args&&... args) {
    if constexpr (Body::sign_in_kernel) {
        if (forward) {
            run_widest<Body, Layout, true>(args...);
            return;
        }
    }
    run_widest<Body, Layout, false>(args...);
}

}  // namespace kernel_dispatch_detail

// Runs Body::run for the form, in the widest lanes chosen.
template <typename Body, typename... Args>
void run_kernel(KernelForm form, Args&&... args) {
    if constexpr (Body::layout_in_kernel) {
        if (form.interleaved) {
            kernel_dispatch_detail::run_signed<Body, InterleavedLayout>(form.forward, args...);
            return;
        }
    }
    kernel_dispatch_detail::run_signed<Body, SplitLayout>(form.forward, args...);
}

}  // namespace engine

#endif

// Single-precision transforms: one float plan per call's layout, cached,
// its threads chosen from the size of the work.
#include "single_precision.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <tuple>

#include "mixedradix/mixedradix.h"
#include "plan_cache.h"

namespace mixedradix_python {

namespace {

// Threads a float plan runs on at most (mixedradixf_plan_set_threads).
constexpr std::int64_t most_plan_threads = 256;
// Elements per thread worth waking a plan's parked threads for; the engine
// keeps transforms below this size on the caller anyway.
constexpr std::int64_t thread_elements_minimum = 1 << 15;

std::int64_t threads_for(std::int64_t elements, std::int64_t workers) {
    return std::max<std::int64_t>(1, std::min({workers, most_plan_threads, elements / thread_elements_minimum}));
}

// The cached plan of `key`, on its threads when the system grants them, else
// on the caller's; the engine's refusal as an exception.
shared_float_plan plan_of(float_plan_key key) {
    auto [plan, status] = plans().get(key);
    if (!plan && status == threads_refused) {
        key.threads = 1;
        std::tie(plan, status) = plans().get(key);
    }
    if (plan) return plan;
    if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
    throw std::invalid_argument(std::string("mixedradix: the engine refuses this single-precision transform: ") +
                                mixedradix_status_message(status));
}

}  // namespace

void transform_single(const std::complex<float>* in, const strided_shape& in_layout, std::complex<float>* out,
                      const strided_shape& out_layout, const std::vector<int>& axes, int direction,
                      std::int64_t workers) {
    const std::vector<std::int64_t>& shape = in_layout.shape;
    std::int64_t elements = 1;
    for (const std::int64_t n : shape) elements *= n;
    if (elements == 0 || axes.empty()) return;
    // The transformed dimensions, then the batch's (axes of length 1 left out).
    std::vector<std::int64_t> layout{static_cast<std::int64_t>(axes.size())};
    auto add = [&](std::size_t d) {
        layout.insert(layout.end(), {shape[d], in_layout.strides[d], out_layout.strides[d]});
    };
    std::vector<bool> transformed(shape.size(), false);
    for (const int axis : axes) {
        add(static_cast<std::size_t>(axis));
        transformed[static_cast<std::size_t>(axis)] = true;
    }
    for (std::size_t d = 0; d < shape.size(); ++d) {
        if (!transformed[d] && shape[d] > 1) add(d);
    }
    const float_plan_key key{float_plan_kind::complex_layout, static_cast<std::int16_t>(direction), std::move(layout),
                             static_cast<std::int32_t>(threads_for(elements, workers))};
    const shared_float_plan plan = plan_of(key);
    mixedradixf_execute_dft(plan.get(), reinterpret_cast<const float*>(in), reinterpret_cast<float*>(out));
}

void real_forward_single(const float* in, std::complex<float>* out, std::int64_t lines, std::int64_t n,
                         std::int64_t workers) {
    if (lines == 0) return;
    const float_plan_key key{float_plan_kind::real_forward, MIXEDRADIX_FORWARD, {n, lines},
                             static_cast<std::int32_t>(threads_for(lines * n, workers))};
    const shared_float_plan plan = plan_of(key);
    mixedradixf_execute_r2c(plan.get(), in, reinterpret_cast<float*>(out));
}

void real_inverse_single(const std::complex<float>* in, float* out, std::int64_t lines, std::int64_t n,
                         std::int64_t workers) {
    if (lines == 0) return;
    const float_plan_key key{float_plan_kind::real_inverse, MIXEDRADIX_BACKWARD, {n, lines},
                             static_cast<std::int32_t>(threads_for(lines * n, workers))};
    const shared_float_plan plan = plan_of(key);
    mixedradixf_execute_c2r(plan.get(), reinterpret_cast<const float*>(in), out);
}

}  // namespace mixedradix_python

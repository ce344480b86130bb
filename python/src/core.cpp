// The engine for Python: cached plans and in-place transforms of complex128
// arrays along one axis, with the GIL released and batches split over threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdlib>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace py = pybind11;

namespace {

constexpr std::size_t plan_cache_capacity = 64;
// A call is served when stride * (total_count + span_count) fits in 31 bits.
constexpr std::int64_t extent_limit = INT32_MAX;
// Interleaved complex128 elements lie two doubles apart.
constexpr std::int64_t interleaved_stride = 2;
// Below this many complex elements a batch is not worth a second thread.
constexpr std::int64_t elements_per_thread_minimum = 1 << 15;
constexpr int forward_direction = -1;
constexpr int inverse_direction = 1;

// Whether the engine plans every length (convolution for the unsupported
// ones); an engine without it plans the supported lengths only.
bool engine_plans_any_length() {
    return mixedradix_check(2, 2, 2, forward_direction, MIXEDRADIX_ANY_LENGTH) == MIXEDRADIX_OK;
}

struct plan_key {
    std::int32_t total_count;
    std::int32_t length;
    std::int32_t span_count;
    std::int16_t direction;
    unsigned flags;
    bool operator==(const plan_key&) const = default;
};

struct plan_key_hash {
    std::size_t operator()(const plan_key& key) const {
        std::size_t h = std::hash<std::int32_t>{}(key.total_count);
        for (const std::size_t part : {std::hash<std::int32_t>{}(key.length), std::hash<std::int32_t>{}(key.span_count),
                                       std::hash<std::int32_t>{}(key.direction), std::hash<unsigned>{}(key.flags)}) {
            h ^= part + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        }
        return h;
    }
};

using shared_plan = std::shared_ptr<const mixedradix_plan>;

// A bounded, thread-safe store of plans, the least recently used dropped first.
// A plan in use by a transform stays alive after its eviction until the
// transform ends (shared ownership).
class plan_cache {
public:
    // The plan for these arguments, made on first use; a refusal is returned
    // as its status with an empty pointer.
    std::pair<shared_plan, int> get(const plan_key& key) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = index_.find(key);
            if (found != index_.end()) {
                order_.splice(order_.begin(), order_, found->second);
                return {found->second->second, MIXEDRADIX_OK};
            }
        }
        mixedradix_plan* made = nullptr;
        const int status =
            mixedradix_plan_create(&made, key.total_count, key.length, key.span_count, key.direction, key.flags);
        if (status != MIXEDRADIX_OK) return {nullptr, status};
        shared_plan plan(made, [](const mixedradix_plan* p) { mixedradix_plan_destroy(const_cast<mixedradix_plan*>(p)); });
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found != index_.end()) {  // another thread made it meanwhile
            order_.splice(order_.begin(), order_, found->second);
            return {found->second->second, MIXEDRADIX_OK};
        }
        order_.emplace_front(key, plan);
        index_.emplace(key, order_.begin());
        while (order_.size() > capacity_) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return {plan, MIXEDRADIX_OK};
    }

    std::size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_.size();
    }

    std::size_t capacity() const { return capacity_; }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        index_.clear();
        order_.clear();
    }

private:
    std::mutex mutex_;
    std::size_t capacity_ = plan_cache_capacity;
    std::list<std::pair<plan_key, shared_plan>> order_;  // most recent first
    std::unordered_map<plan_key, std::list<std::pair<plan_key, shared_plan>>::iterator, plan_key_hash> index_;
};

plan_cache& cache() {
    static plan_cache* the_cache = new plan_cache;  // never destroyed: threads may outlive interpreter teardown
    return *the_cache;
}

// One run of whole transforms: `lines` outer blocks starting at `first`.
struct chunk {
    std::int64_t first;
    std::int64_t lines;
};

// Splits `outer` blocks into at least `pieces` runs of nearly equal size, each
// small enough for the engine's element numbers (at most `most` blocks).
std::vector<chunk> split_outer(std::int64_t outer, std::int64_t pieces, std::int64_t most) {
    std::int64_t count = std::max<std::int64_t>(pieces, (outer + most - 1) / most);
    count = std::min(count, outer);
    std::vector<chunk> chunks;
    const std::int64_t base = outer / count;
    const std::int64_t extra = outer % count;
    std::int64_t first = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t lines = base + (i < extra ? 1 : 0);
        chunks.push_back({first, lines});
        first += lines;
    }
    return chunks;
}

std::string refusal_message(std::int64_t length, int status) {
    std::string text = "mixedradix: the engine cannot transform length " + std::to_string(length) + ": " +
                       mixedradix_status_message(status);
    if (status == MIXEDRADIX_ERROR_PRIME_FACTOR || status == MIXEDRADIX_ERROR_SQUARE_FREE) {
        const std::int32_t next = next_supported_length(static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)));
        if (next > 0) text += " (pad to " + std::to_string(next) + ", see next_fast_len)";
    }
    return text;
}

// Transforms the C-contiguous complex128 array in place along `axis`: every
// line of that axis gets the unscaled transform of sign `direction`.
void transform_axis(py::array array, int axis, int direction, bool accurate, int workers) {
    if (!py::isinstance<py::array_t<std::complex<double>, 0>>(array)) {
        throw py::type_error("mixedradix: the engine transforms complex128 arrays only");
    }
    if (!(array.flags() & py::array::c_style)) throw py::value_error("mixedradix: the array must be C-contiguous");
    if (!array.writeable()) throw py::value_error("mixedradix: the array must be writable");
    const int ndim = static_cast<int>(array.ndim());
    if (axis < 0 || axis >= ndim) throw py::value_error("mixedradix: axis out of range");
    if (direction != forward_direction && direction != inverse_direction) {
        throw py::value_error("mixedradix: direction must be -1 (forward) or +1 (inverse)");
    }
    if (workers < 1) throw py::value_error("mixedradix: workers must be at least 1");

    std::int64_t outer = 1, inner = 1;
    for (int d = 0; d < axis; ++d) outer *= array.shape(d);
    for (int d = axis + 1; d < ndim; ++d) inner *= array.shape(d);
    const std::int64_t length = array.shape(axis);
    if (length < 1) throw py::value_error("mixedradix: the transform length must be at least 1");
    if (outer == 0 || inner == 0 || length == 1) return;  // nothing to do: no data, or the identity

    const std::int64_t block = length * inner;  // one outer index: span_count
    // Blocks per call so that 2 * (total_count + span_count) stays within 31 bits.
    const std::int64_t most = extent_limit / (interleaved_stride * block) - 1;
    if (most < 1) {
        throw py::value_error("mixedradix: one transform block of " + std::to_string(block) +
                              " elements exceeds the engine's 32-bit element numbers");
    }

    const unsigned flags = (accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL) |
                           (engine_plans_any_length() ? MIXEDRADIX_ANY_LENGTH : 0u);
    const std::int64_t total = outer * block;
    const std::int64_t useful_threads = std::max<std::int64_t>(1, total / elements_per_thread_minimum);
    const std::int64_t threads = std::min<std::int64_t>({workers, outer, useful_threads});
    const std::vector<chunk> chunks = split_outer(outer, threads, most);

    // Plans first, with the GIL held, so a refusal raises before any data changes.
    std::vector<shared_plan> plans;
    for (const chunk& c : chunks) {
        const plan_key key{static_cast<std::int32_t>(c.lines * block), static_cast<std::int32_t>(length),
                           static_cast<std::int32_t>(block), static_cast<std::int16_t>(direction), flags};
        auto [plan, status] = cache().get(key);
        if (!plan) {
            if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
            throw py::value_error(refusal_message(length, status));
        }
        plans.push_back(std::move(plan));
    }

    auto* data = static_cast<double*>(array.mutable_data());
    py::gil_scoped_release release;
    auto run = [&](std::size_t from, std::size_t step) {
        for (std::size_t i = from; i < chunks.size(); i += step) {
            mixedradix_execute_interleaved(plans[i].get(), data + 2 * chunks[i].first * block);
        }
    };
    if (threads <= 1) {
        run(0, 1);
        return;
    }
    std::vector<std::thread> pool;
    const std::size_t step = static_cast<std::size_t>(threads);
    for (std::size_t t = 1; t < step; ++t) pool.emplace_back(run, t, step);
    run(0, step);
    for (std::thread& worker : pool) worker.join();
}

// The engine's direct entry on split arrays, for comparing bits with plans.
void direct_transform(py::array_t<double, 0> real_part, py::array_t<double, 0> imag_part, std::int32_t total_count,
                      std::int32_t length, std::int32_t span_count, std::int16_t direction) {
    if (real_part.ndim() != 1 || imag_part.ndim() != 1 || !(real_part.flags() & py::array::c_style) ||
        !(imag_part.flags() & py::array::c_style) || !real_part.writeable() || !imag_part.writeable()) {
        throw py::type_error("mixedradix: direct_transform needs writable contiguous 1-D float64 arrays");
    }
    const int status = check_transform(total_count, length, span_count, direction);
    if (status != 0) throw py::value_error("mixedradix: the direct entry refuses these arguments");
    const std::int64_t needed = static_cast<std::int64_t>(std::abs(direction)) * (total_count - 1) + 1;
    if (real_part.shape(0) < needed || imag_part.shape(0) < needed) {
        throw py::value_error("mixedradix: direct_transform arrays too short");
    }
    double* re = real_part.mutable_data();
    double* im = imag_part.mutable_data();
    py::gil_scoped_release release;
    run_transform(re, im, total_count, length, span_count, direction);
}

}  // namespace

PYBIND11_MODULE(_core, module) {
    module.doc() = "The mixed-radix engine's plans, cached, on complex128 arrays.";
    module.def("transform_axis", &transform_axis, py::arg("array"), py::arg("axis"), py::arg("direction"),
               py::arg("accurate"), py::arg("workers"),
               "Transforms a C-contiguous complex128 array in place along one axis (unscaled).");
    module.def("next_supported_length", &next_supported_length, py::arg("n"),
               "The smallest length >= n that the engine serves directly (-1 past its largest).");
    module.def("any_length", &engine_plans_any_length, "Whether the engine plans every length.");
    module.def("cache_size", [] { return cache().size(); }, "Plans held in the cache.");
    module.def("cache_capacity", [] { return cache().capacity(); }, "Most plans the cache holds.");
    module.def("clear_cache", [] { cache().clear(); }, "Drops every cached plan.");
    module.def("direct_transform", &direct_transform, py::arg("real_part"), py::arg("imag_part"),
               py::arg("total_count"), py::arg("length"), py::arg("span_count"), py::arg("direction"),
               "run_transform on split float64 arrays (checked first).");
}

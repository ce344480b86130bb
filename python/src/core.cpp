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
constexpr std::int64_t elements_per_thread_minimum = 1 << 13;
// Columns gathered into one batch of contiguous lines.
constexpr std::int64_t column_tile = 16;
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

using plan_maker = std::function<shared_plan(std::int64_t total_count, std::int64_t span_count)>;

// Runs task(worker, index) for index = 0 .. tasks - 1 on `threads` threads
// (the calling one among them), without the GIL.
void run_tasks(std::int64_t tasks, std::int64_t threads, const std::function<void(std::int64_t, std::int64_t)>& task) {
    threads = std::max<std::int64_t>(1, std::min(threads, tasks));
    py::gil_scoped_release release;
    auto work = [&](std::int64_t worker) {
        for (std::int64_t i = worker; i < tasks; i += threads) task(worker, i);
    };
    std::vector<std::thread> pool;
    for (std::int64_t t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& worker : pool) worker.join();
}

// Transforms `outer` contiguous lines of `length` points: runs of whole lines,
// each one multi-variable call, spread over the threads.
void transform_lines(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t threads,
                     std::int64_t most, const plan_maker& plan_for) {
    const std::vector<chunk> chunks = split_outer(outer, threads, most);
    // Plans first, with the GIL held, so a refusal raises before any data changes.
    std::vector<shared_plan> plans;
    for (const chunk& c : chunks) plans.push_back(plan_for(c.lines * length, length));
    run_tasks(static_cast<std::int64_t>(chunks.size()), threads, [&](std::int64_t, std::int64_t i) {
        mixedradix_execute_interleaved(plans[i].get(), reinterpret_cast<double*>(data + chunks[i].first * length));
    });
}

// Transforms along a dimension with `inner` > 1 faster-varying elements: tiles
// of up to column_tile columns are gathered into contiguous lines, transformed
// as a batch of lines and scattered back (cache-friendly, and independent
// tiles spread over the threads).
void transform_columns(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t inner,
                       std::int64_t threads, const plan_maker& plan_for) {
    const std::int64_t most = extent_limit / (interleaved_stride * length) - 1;
    const std::int64_t width = std::min({column_tile, inner, most});
    const std::int64_t tiles = (inner + width - 1) / width;
    const std::int64_t last_width = inner - (tiles - 1) * width;
    const shared_plan full_plan = plan_for(width * length, length);
    const shared_plan last_plan = last_width == width ? full_plan : plan_for(last_width * length, length);
    const std::int64_t tasks = outer * tiles;
    threads = std::max<std::int64_t>(1, std::min(threads, tasks));
    std::vector<std::vector<std::complex<double>>> scratch(static_cast<std::size_t>(threads));
    for (auto& lines : scratch) lines.resize(static_cast<std::size_t>(width * length));
    run_tasks(tasks, threads, [&](std::int64_t worker, std::int64_t i) {
        const std::int64_t o = i / tiles, tile = i % tiles;
        const std::int64_t w = tile == tiles - 1 ? last_width : width;
        std::complex<double>* base = data + o * length * inner + tile * width;
        std::complex<double>* lines = scratch[static_cast<std::size_t>(worker)].data();
        for (std::int64_t j = 0; j < length; ++j) {
            const std::complex<double>* row = base + j * inner;
            for (std::int64_t c = 0; c < w; ++c) lines[c * length + j] = row[c];
        }
        mixedradix_execute_interleaved((w == width ? full_plan : last_plan).get(), reinterpret_cast<double*>(lines));
        for (std::int64_t j = 0; j < length; ++j) {
            std::complex<double>* row = base + j * inner;
            for (std::int64_t c = 0; c < w; ++c) row[c] = lines[c * length + j];
        }
    });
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

    // Lines per call so that 2 * (total_count + span_count) stays within 31 bits.
    const std::int64_t most = extent_limit / (interleaved_stride * length) - 1;
    if (most < 1) {
        throw py::value_error("mixedradix: a transform of " + std::to_string(length) +
                              " points exceeds the engine's 32-bit element numbers");
    }

    const unsigned flags = (accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL) |
                           (engine_plans_any_length() ? MIXEDRADIX_ANY_LENGTH : 0u);
    auto plan_for = [&](std::int64_t total_count, std::int64_t span_count) {
        const plan_key key{static_cast<std::int32_t>(total_count), static_cast<std::int32_t>(length),
                           static_cast<std::int32_t>(span_count), static_cast<std::int16_t>(direction), flags};
        auto [plan, status] = cache().get(key);
        if (!plan) {
            if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
            throw py::value_error(refusal_message(length, status));
        }
        return plan;
    };
    const std::int64_t total = outer * length * inner;
    const std::int64_t useful_threads = std::max<std::int64_t>(1, total / elements_per_thread_minimum);
    auto* data = static_cast<std::complex<double>*>(array.mutable_data());
    if (inner == 1) {
        transform_lines(data, outer, length, std::min<std::int64_t>(workers, useful_threads), most, plan_for);
    } else {
        transform_columns(data, outer, length, inner, std::min<std::int64_t>(workers, useful_threads), plan_for);
    }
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

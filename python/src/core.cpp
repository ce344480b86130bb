// The engine for Python: cached plans and in-place transforms of complex128
// arrays along one axis, with the GIL released and batches split over threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cmath>
#include <map>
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

#include <unistd.h>

#include "mixedradix/mixedradix.h"

namespace py = pybind11;

namespace {

constexpr std::size_t plan_cache_capacity = 64;
// The cache also drops old plans while their tables hold more than this.
constexpr std::size_t plan_cache_bytes = std::size_t{1} << 30;
// A call is served when stride * (total_count + span_count) fits in 31 bits.
constexpr std::int64_t extent_limit = INT32_MAX;
// Interleaved complex128 elements lie two doubles apart.
constexpr std::int64_t interleaved_stride = 2;
// Below this many complex elements a batch is not worth a second thread.
constexpr std::int64_t elements_per_thread_minimum = 1 << 13;
// Lines transformed by one call: about this many elements (a batch whose
// passes stay in cache), at least one line.
constexpr std::int64_t line_group_elements = 1 << 14;
// Columns gathered into one batch of contiguous lines.
constexpr std::int64_t column_tile = 16;
// Columns per batch in the first pass of a split line (wider: the rows lie far apart).
constexpr std::int64_t split_column_tile = 32;
// One long line is split into two passes of shorter transforms from this
// length on, when at least split_workers_minimum threads share it (the split
// does about twice the work of one transform: fewer threads gain nothing).
constexpr std::int64_t split_length_minimum = 1 << 15;
constexpr std::int64_t split_workers_minimum = 4;
// Rotation factors come from a fine table of this many entries and a coarse one.
constexpr std::int64_t fine_table_bits = 10;
constexpr std::size_t rotation_cache_capacity = 8;
constexpr std::int32_t real_series_span = 0;
constexpr int forward_direction = -1;
constexpr int inverse_direction = 1;

// Whether the engine plans every length (convolution for the unsupported
// ones); an engine without it plans the supported lengths only.
bool engine_plans_any_length() {
    return mixedradix_check(2, 2, 2, forward_direction, MIXEDRADIX_ANY_LENGTH) == MIXEDRADIX_OK;
}

// A complex plan's arguments; span_count 0 marks the plan of a real series of
// 2 * length samples.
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
            key.span_count == real_series_span
                ? mixedradix_plan_create_real(&made, key.length, key.direction, key.flags)
                : mixedradix_plan_create(&made, key.total_count, key.length, key.span_count, key.direction, key.flags);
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
        bytes_ += mixedradix_plan_bytes(plan.get());
        while (order_.size() > capacity_ || (bytes_ > plan_cache_bytes && order_.size() > 1)) {
            bytes_ -= mixedradix_plan_bytes(order_.back().second.get());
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
        bytes_ = 0;
    }

private:
    std::mutex mutex_;
    std::size_t capacity_ = plan_cache_capacity;
    std::size_t bytes_ = 0;  // table bytes of the cached plans
    std::list<std::pair<plan_key, shared_plan>> order_;  // most recent first
    std::unordered_map<plan_key, std::list<std::pair<plan_key, shared_plan>>::iterator, plan_key_hash> index_;
};

plan_cache& cache() {
    static plan_cache* the_cache = new plan_cache;  // never destroyed: threads may outlive interpreter teardown
    return *the_cache;
}

using plan_maker = std::function<shared_plan(std::int64_t total_count, std::int64_t span_count)>;

using task_function = std::function<void(std::int64_t worker, std::int64_t index)>;

// Threads kept from one batch to the next: a batch's tasks are taken one at a
// time by the caller (worker 0) and up to threads - 1 helpers (workers 1 ..),
// so a slow or descheduled thread delays only its own task. One batch at a
// time: a caller that finds the pool busy runs its batch alone.
class worker_pool {
public:
    void run(std::int64_t tasks, std::int64_t threads, const task_function& task) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (threads <= 1 || !busy.owns_lock()) {
            for (std::int64_t i = 0; i < tasks; ++i) task(0, i);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (static_cast<std::int64_t>(helpers_.size()) < threads - 1) {
                const std::int64_t id = static_cast<std::int64_t>(helpers_.size()) + 1;
                helpers_.emplace_back([this, id] { serve(id); });
                helpers_.back().detach();  // blocked helpers end with the process
            }
            task_ = &task;
            tasks_ = tasks;
            next_.store(0);
            wanted_ = threads - 1;
            running_ = threads - 1;
            ++batch_;
        }
        wake_.notify_all();
        take_tasks(0);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        task_ = nullptr;
    }

private:
    void take_tasks(std::int64_t worker) {
        for (std::int64_t i = next_.fetch_add(1); i < tasks_; i = next_.fetch_add(1)) (*task_)(worker, i);
    }

    void serve(std::int64_t id) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return batch_ != seen; });
            seen = batch_;
            if (id > wanted_) continue;  // not one of this batch's helpers
            lock.unlock();
            take_tasks(id);
            lock.lock();
            if (--running_ == 0) done_.notify_one();
        }
    }

    std::mutex busy_;   // held by the caller of the running batch
    std::mutex mutex_;  // guards everything below but next_
    std::condition_variable wake_, done_;
    std::vector<std::thread> helpers_;
    const task_function* task_ = nullptr;
    std::int64_t tasks_ = 0;
    std::atomic<std::int64_t> next_{0};
    std::int64_t wanted_ = 0;
    std::int64_t running_ = 0;
    std::uint64_t batch_ = 0;
};

// The process's pool; a child process after fork() starts a pool of its own
// (the parent's helpers do not exist there).
worker_pool& pool() {
    static std::mutex mutex;
    static worker_pool* the_pool = nullptr;
    static pid_t owner = 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (the_pool == nullptr || owner != getpid()) {
        the_pool = new worker_pool;  // never destroyed: helpers stay blocked in it until the process ends
        owner = getpid();
    }
    return *the_pool;
}

// Runs task(worker, index) for index = 0 .. tasks - 1 on up to `threads`
// threads (the calling one among them), without the GIL.
void run_tasks(std::int64_t tasks, std::int64_t threads, const task_function& task) {
    threads = std::max<std::int64_t>(1, std::min(threads, tasks));
    py::gil_scoped_release release;
    pool().run(tasks, threads, task);
}

// Transforms `outer` contiguous lines of `length` points: groups of whole
// lines small enough to stay in cache, each one multi-variable call, spread
// over the threads.
void transform_lines(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t threads,
                     std::int64_t most, const plan_maker& plan_for) {
    const std::int64_t group = std::clamp<std::int64_t>(line_group_elements / length, 1, std::min(most, outer));
    const std::int64_t groups = (outer + group - 1) / group;
    const std::int64_t last_group = outer - (groups - 1) * group;
    // Plans first, with the GIL held, so a refusal raises before any data changes.
    const shared_plan full_plan = plan_for(group * length, length);
    const shared_plan last_plan = last_group == group ? full_plan : plan_for(last_group * length, length);
    run_tasks(groups, threads, [&](std::int64_t, std::int64_t i) {
        mixedradix_execute_interleaved((i == groups - 1 ? last_plan : full_plan).get(),
                                       reinterpret_cast<double*>(data + i * group * length));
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

// The product a * b as (ar*br - ai*bi) + i(ar*bi + ai*br), without the
// infinity and NaN recovery of std::complex's operator.
inline std::complex<double> times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// exp(direction * 2*pi*i * m / n) for 0 <= m < n, each the double nearest a
// long-double evaluation: m = coarse * 2^fine_table_bits + fine gives the
// product of two table entries.
class rotation_table {
public:
    rotation_table(std::int64_t n, int direction) : n_(n) {
        const std::int64_t fine_count = std::int64_t{1} << fine_table_bits;
        const std::int64_t coarse_count = n / fine_count + 1;
        fine_.resize(static_cast<std::size_t>(fine_count));
        coarse_.resize(static_cast<std::size_t>(coarse_count));
        const long double turn = direction * 2 * 3.141592653589793238462643383279502884L / n;
        for (std::int64_t m = 0; m < fine_count; ++m) fine_[m] = polar(turn * m);
        for (std::int64_t c = 0; c < coarse_count; ++c) coarse_[c] = polar(turn * (c * fine_count % n));
    }
    std::complex<double> operator()(std::int64_t m) const {
        return times(coarse_[m >> fine_table_bits], fine_[m & ((std::int64_t{1} << fine_table_bits) - 1)]);
    }

private:
    static std::complex<double> polar(long double angle) {
        return {static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
    }
    std::int64_t n_;
    std::vector<std::complex<double>> fine_, coarse_;
};

using shared_rotations = std::shared_ptr<const rotation_table>;

// The rotation table of (n, direction), kept for the next calls (a few at most).
shared_rotations rotations_for(std::int64_t n, int direction) {
    static std::mutex mutex;
    static auto* tables = new std::map<std::pair<std::int64_t, int>, shared_rotations>;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables->find({n, direction});
    if (found != tables->end()) return found->second;
    if (tables->size() >= rotation_cache_capacity) tables->clear();
    auto made = std::make_shared<const rotation_table>(n, direction);
    tables->emplace(std::make_pair(n, direction), made);
    return made;
}

// The factor n1 of n = n1 * n2 nearest sqrt(n) with both factors served
// directly by the engine, or 0 when there is none.
std::int64_t split_factor(std::int64_t n) {
    auto served = [](std::int64_t m) {
        return m >= 2 && mixedradix_check(static_cast<std::int32_t>(m), static_cast<std::int32_t>(m),
                                          static_cast<std::int32_t>(m), forward_direction, 0) == MIXEDRADIX_OK;
    };
    std::int64_t root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) --root;
    for (std::int64_t n1 = root; n1 >= 16; --n1) {
        if (n % n1 == 0 && served(n1) && served(n / n1)) return n1;
    }
    return 0;
}

// Transforms each of `outer` contiguous lines of n = n1 * n2 points on several
// threads in two passes: x viewed as n1 rows of n2, the n2 columns are
// transformed (n1 points) and rotated by W^(column * row), then the n1 rows
// (n2 points), and the result read out by columns:
// X[k1 + n1*k2] = sum_j2 W_n^(j2*k1) W_n2^(j2*k2) sum_j1 x[j1*n2 + j2] W_n1^(j1*k1).
void transform_split(std::complex<double>* data, std::int64_t outer, std::int64_t n, std::int64_t n1, int direction,
                     std::int64_t threads, const std::function<shared_plan(std::int64_t, std::int64_t)>& plan_of) {
    const std::int64_t n2 = n / n1;
    const std::int64_t width = std::min(split_column_tile, n2);
    const std::int64_t column_tiles = (n2 + width - 1) / width;
    const std::int64_t last_width = n2 - (column_tiles - 1) * width;
    const std::int64_t row_block = std::min(column_tile, n1);  // rows per batch in the second pass
    const std::int64_t row_blocks = (n1 + row_block - 1) / row_block;
    const std::int64_t last_rows = n1 - (row_blocks - 1) * row_block;
    const shared_plan column_plan = plan_of(width * n1, n1);
    const shared_plan last_column_plan = last_width == width ? column_plan : plan_of(last_width * n1, n1);
    const shared_plan row_plan = plan_of(row_block * n2, n2);
    const shared_plan last_row_plan = last_rows == row_block ? row_plan : plan_of(last_rows * n2, n2);
    const shared_rotations rotation = rotations_for(n, direction);
    std::vector<std::vector<std::complex<double>>> scratch(static_cast<std::size_t>(threads));
    for (auto& lines : scratch) lines.resize(static_cast<std::size_t>(width * n1));
    std::unique_ptr<double[]> result(new double[static_cast<std::size_t>(2 * n)]);
    auto* out = reinterpret_cast<std::complex<double>*>(result.get());

    // Three batches per line, one after the other: columns, rows, copy back.
    constexpr std::int64_t copy_pieces = 64;
    for (std::int64_t line = 0; line < outer; ++line) {
        std::complex<double>* x = data + line * n;
        // Columns: gathered, transformed, rotated on the way back.
        run_tasks(column_tiles, threads, [&](std::int64_t worker, std::int64_t tile) {
            std::complex<double>* lines = scratch[static_cast<std::size_t>(worker)].data();
            const std::int64_t w = tile == column_tiles - 1 ? last_width : width;
            const std::int64_t first = tile * width;
            for (std::int64_t j1 = 0; j1 < n1; ++j1) {
                for (std::int64_t c = 0; c < w; ++c) lines[c * n1 + j1] = x[j1 * n2 + first + c];
            }
            mixedradix_execute_interleaved((w == width ? column_plan : last_column_plan).get(),
                                           reinterpret_cast<double*>(lines));
            std::int64_t m[split_column_tile] = {};  // (first + c) * k1 mod n
            for (std::int64_t k1 = 0; k1 < n1; ++k1) {
                std::complex<double>* row = x + k1 * n2 + first;
                for (std::int64_t c = 0; c < w; ++c) {
                    row[c] = times(lines[c * n1 + k1], (*rotation)(m[c]));
                    m[c] += first + c;
                    if (m[c] >= n) m[c] -= n;
                }
            }
        });
        // Rows: transformed in place, then written out by columns.
        run_tasks(row_blocks, threads, [&](std::int64_t, std::int64_t block) {
            const std::int64_t rows = block == row_blocks - 1 ? last_rows : row_block;
            std::complex<double>* first_row = x + block * row_block * n2;
            mixedradix_execute_interleaved((rows == row_block ? row_plan : last_row_plan).get(),
                                           reinterpret_cast<double*>(first_row));
            for (std::int64_t k2 = 0; k2 < n2; ++k2) {
                for (std::int64_t r = 0; r < rows; ++r) out[k2 * n1 + block * row_block + r] = first_row[r * n2 + k2];
            }
        });
        const std::int64_t part = (n + copy_pieces - 1) / copy_pieces;
        run_tasks(copy_pieces, threads, [&](std::int64_t, std::int64_t piece) {
            const std::int64_t from = std::min(n, piece * part), to = std::min(n, from + part);
            std::copy(out + from, out + to, x + from);
        });
    }
}

std::string too_large(std::int64_t length) {
    return "mixedradix: a transform of " + std::to_string(length) +
           " points exceeds the engine's 32-bit element numbers for interleaved data";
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
    if (most < 1) throw py::value_error(too_large(length));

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
        if (!mixedradix_plan_serves_interleaved(plan.get())) throw py::value_error(too_large(length));
        return plan;
    };
    const std::int64_t total = outer * length * inner;
    const std::int64_t useful_threads = std::max<std::int64_t>(1, total / elements_per_thread_minimum);
    auto* data = static_cast<std::complex<double>*>(array.mutable_data());
    const std::int64_t threads = std::min<std::int64_t>(workers, useful_threads);
    if (inner == 1 && accurate && threads >= split_workers_minimum && length >= split_length_minimum) {
        if (const std::int64_t n1 = split_factor(length); n1 != 0) {
            // The short transforms have lengths of their own.
            auto plan_of = [&](std::int64_t total_count, std::int64_t line_length) {
                const plan_key key{static_cast<std::int32_t>(total_count), static_cast<std::int32_t>(line_length),
                                   static_cast<std::int32_t>(line_length), static_cast<std::int16_t>(direction), flags};
                auto [plan, status] = cache().get(key);
                if (!plan) {
                    if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
                    throw py::value_error(refusal_message(line_length, status));
                }
                if (!mixedradix_plan_serves_interleaved(plan.get())) throw py::value_error(too_large(line_length));
                return plan;
            };
            transform_split(data, outer, length, n1, direction, threads, plan_of);
            return;
        }
    }
    if (inner == 1) {
        transform_lines(data, outer, length, std::min<std::int64_t>(workers, useful_threads), most, plan_for);
    } else {
        transform_columns(data, outer, length, inner, std::min<std::int64_t>(workers, useful_threads), plan_for);
    }
}

// Transforms every line of a C-contiguous complex128 array of N + 1 columns as
// a real series of 2N samples: forward, the samples packed in the first N
// elements become 2*X[0 .. N]; inverse, 2*X[0 .. N] becomes 4N times the
// packed samples. Returns false, touching nothing, when the engine has no
// real-series plan of N points (the caller then takes the complex way).
bool real_series_lines(py::array array, std::int64_t half_length, int direction, bool accurate, int workers) {
    if (!py::isinstance<py::array_t<std::complex<double>, 0>>(array)) {
        throw py::type_error("mixedradix: the engine transforms complex128 arrays only");
    }
    if (!(array.flags() & py::array::c_style)) throw py::value_error("mixedradix: the array must be C-contiguous");
    if (!array.writeable()) throw py::value_error("mixedradix: the array must be writable");
    if (array.ndim() < 1 || array.shape(array.ndim() - 1) != half_length + 1) {
        throw py::value_error("mixedradix: a real series of 2N samples needs lines of N + 1 elements");
    }
    if (direction != forward_direction && direction != inverse_direction) {
        throw py::value_error("mixedradix: direction must be -1 (forward) or +1 (inverse)");
    }
    if (workers < 1) throw py::value_error("mixedradix: workers must be at least 1");
    if (half_length < 2 || half_length > INT32_MAX) return false;
    const plan_key key{static_cast<std::int32_t>(half_length), static_cast<std::int32_t>(half_length), real_series_span,
                       static_cast<std::int16_t>(direction), accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL};
    auto [plan, status] = cache().get(key);
    if (!plan) {
        if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
        return false;
    }
    if (!mixedradix_plan_serves_interleaved(plan.get())) return false;
    const std::int64_t line = half_length + 1;
    const std::int64_t lines = array.size() / line;
    if (lines == 0) return true;
    const std::int64_t threads =
        std::min<std::int64_t>(workers, std::max<std::int64_t>(1, array.size() / elements_per_thread_minimum));
    auto* data = static_cast<std::complex<double>*>(array.mutable_data());
    run_tasks(lines, threads, [&](std::int64_t, std::int64_t i) {
        mixedradix_execute_interleaved(plan.get(), reinterpret_cast<double*>(data + i * line));
    });
    return true;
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
    module.def("real_series_lines", &real_series_lines, py::arg("array"), py::arg("half_length"),
               py::arg("direction"), py::arg("accurate"), py::arg("workers"),
               "Transforms each line of N + 1 complex128 elements as a real series of 2N samples, in place.");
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

// A bounded, thread-safe store of engine plans shared by every transform:
// double-precision plans and single-precision (mixedradixf_) ones, keyed
// apart so that a transform never gets a plan of the other precision.
#ifndef MIXEDRADIX_PYTHON_PLAN_CACHE_H
#define MIXEDRADIX_PYTHON_PLAN_CACHE_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace mixedradix_python {

// span_count of a key that names the plan of a real series of 2 * length samples.
constexpr std::int32_t real_series_span = 0;

// status of plan_cache::get when the plan was made but the system refused
// its threads (mixedradix_plan_set_threads failed): the caller runs on one
// thread instead.
constexpr int threads_refused = -1;

// A double-precision plan's arguments (span_count real_series_span: a
// real-series plan) and the threads it runs on (mixedradix_plan_set_threads;
// 1: its caller alone).
struct plan_key {
    std::int32_t total_count;
    std::int32_t length;
    std::int32_t span_count;
    std::int16_t direction;
    unsigned flags;
    std::int32_t threads = 1;
    bool operator==(const plan_key&) const = default;
};

// The kinds of single-precision plan the package makes.
enum class float_plan_kind : std::int16_t {
    complex_layout,  // mixedradixf_plan_guru: `layout` holds rank, then n, is, os of each dimension
    real_forward,    // mixedradixf_plan_dft_r2c of rank 1: `layout` holds n, howmany
    real_inverse,    // mixedradixf_plan_dft_c2r of rank 1: `layout` holds n, howmany
};

// A single-precision plan's arguments and threads (always accurate: the
// float plans have no other arithmetic).
struct float_plan_key {
    float_plan_kind kind;
    std::int16_t direction;  // complex_layout only (the real kinds have theirs)
    std::vector<std::int64_t> layout;
    std::int32_t threads = 1;
    bool operator==(const float_plan_key&) const = default;
};

using shared_plan = std::shared_ptr<const mixedradix_plan>;
using shared_float_plan = std::shared_ptr<const mixedradixf_plan>;

// Plans by their arguments, the least recently used dropped first once there
// are more than plan_cache_capacity of them, their tables hold more than
// plan_cache_bytes or their parked worker threads number more than
// cached_workers_limit(). A plan in use stays alive after its eviction until
// the transform that uses it ends (shared ownership); its workers are joined
// when it is destroyed.
class plan_cache {
public:
    static constexpr std::size_t plan_cache_capacity = 64;
    static constexpr std::size_t plan_cache_bytes = std::size_t{1} << 30;

    // Worker threads the cached plans may hold together: a few plans' worth
    // on every core.
    static std::size_t cached_workers_limit();

    // The plan for these arguments, made on first use (its threads started
    // before anyone runs it); on a refusal an empty pointer and the engine's
    // status, or threads_refused when the system refused its threads.
    std::pair<shared_plan, int> get(const plan_key& key);
    std::pair<shared_float_plan, int> get(const float_plan_key& key);
    std::size_t size();
    // Worker threads the cached plans hold.
    std::size_t workers();
    std::size_t capacity() const { return plan_cache_capacity; }
    void clear();

private:
    using any_key = std::variant<plan_key, float_plan_key>;
    using any_plan = std::variant<shared_plan, shared_float_plan>;
    struct any_key_hash {
        std::size_t operator()(const any_key& key) const;
    };
    struct entry {
        any_key key;
        any_plan plan;
        std::size_t bytes;
        std::size_t workers;
    };

    // Whether a plan of this key is cached (into `plan`, now the most recent).
    bool find(const any_key& key, any_plan& plan);
    // Caches a plan made outside the lock, or gives the one another thread
    // cached meanwhile; evicts the least recent past the limits.
    any_plan insert(entry made);

    std::mutex mutex_;
    std::size_t bytes_ = 0;    // table bytes of the cached plans
    std::size_t workers_ = 0;  // worker threads of the cached plans
    std::list<entry> order_;   // most recent first
    std::unordered_map<any_key, std::list<entry>::iterator, any_key_hash> index_;
};

// The process's cache.
plan_cache& plans();

}  // namespace mixedradix_python

#endif

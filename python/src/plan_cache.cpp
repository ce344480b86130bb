// The plan cache: lookups, creation outside the lock, eviction.
#include "plan_cache.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace mixedradix_python {

namespace {

// The shifts of the running value make the result depend on the order of the parts, so keys with
// two fields swapped, such as length 8 and span 64 against 64 and 8, tend to hash apart.
void mix(std::size_t& h, std::size_t part) { h ^= part + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

std::size_t hash_of(const plan_key& key) {
    std::size_t h = std::hash<std::int32_t>{}(key.total_count);
    for (const std::size_t part : {std::hash<std::int32_t>{}(key.length), std::hash<std::int32_t>{}(key.span_count),
                                   std::hash<std::int32_t>{}(key.direction), std::hash<unsigned>{}(key.flags),
                                   std::hash<std::int32_t>{}(key.threads)}) {
        mix(h, part);
    }
    return h;
}

std::size_t hash_of(const float_plan_key& key) {
    std::size_t h = std::hash<std::int32_t>{}(static_cast<std::int32_t>(key.kind));
    mix(h, std::hash<std::int32_t>{}(key.direction));
    mix(h, std::hash<std::int32_t>{}(key.threads));
    for (const std::int64_t value : key.layout) mix(h, std::hash<std::int64_t>{}(value));
    return h;
}

// A new single-precision plan of these arguments (on one thread), or the engine's status.
int make_float_plan(const float_plan_key& key, mixedradixf_plan** made) {
    // The layout's meaning depends on the kind: {n, howmany} for the real ones, and for
    // complex_layout the rank followed by three numbers per dimension. at() throws if the leading
    // entries are absent.
    const std::vector<std::int64_t>& l = key.layout;
    if (key.kind != float_plan_kind::complex_layout) {
        const std::int64_t n = l.at(0), howmany = l.at(1);
        return key.kind == float_plan_kind::real_forward ? mixedradixf_plan_dft_r2c(made, 1, &n, howmany, 0)
                                                         : mixedradixf_plan_dft_c2r(made, 1, &n, howmany, 0);
    }
    const auto rank = static_cast<int>(l.at(0));
    // For example, 10 entries starting with rank 1 give (10 - 1) / 3 = 3 dimensions: the first is
    // transformed and the other two are loops over it. Transformed dimensions must therefore come
    // first in the layout.
    std::vector<mixedradixf_iodim> dims((l.size() - 1) / 3);
    for (std::size_t d = 0; d < dims.size(); ++d) dims[d] = {l[1 + 3 * d], l[2 + 3 * d], l[3 + 3 * d]};
    const int howmany_rank = static_cast<int>(dims.size()) - rank;
    return mixedradixf_plan_guru(made, rank, dims.data(), howmany_rank, howmany_rank > 0 ? dims.data() + rank : nullptr,
                                 key.direction, 0);
}

}  // namespace

std::size_t plan_cache::any_key_hash::operator()(const any_key& key) const {
    // The visit picks the hash_of overload for the key type held.
    const std::size_t h = std::visit([](const auto& k) { return hash_of(k); }, key);
    return h ^ key.index();  // the precision is part of the key
}

bool plan_cache::find(const any_key& key, any_plan& plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    // splice moves the node without copying it, so the iterators stored in index_ stay valid. The
    // front is the most recently used end, and eviction takes from the back.
    order_.splice(order_.begin(), order_, found->second);
    plan = found->second->plan;
    return true;
}

plan_cache::any_plan plan_cache::insert(entry made) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(made.key);
    // The plan already cached wins, so that callers share one; the one just made is not counted
    // and is destroyed with its last reference.
    if (found != index_.end()) {  // another thread made it meanwhile
        order_.splice(order_.begin(), order_, found->second);
        return found->second->plan;
    }
    bytes_ += made.bytes;
    workers_ += made.workers;
    order_.push_front(std::move(made));
    // The key is read from the list node because `made` has been moved from.
    index_.emplace(order_.front().key, order_.begin());
    // Copied before eviction, so the returned plan stays alive whatever the loop drops.
    any_plan plan = order_.front().plan;
    // The byte and worker limits spare the last entry: a plan that exceeds them alone pushes out
    // all others but is itself kept. The totals are lowered before each entry goes, and its index
    // is erased while its key still exists.
    while (order_.size() > plan_cache_capacity ||
           ((bytes_ > plan_cache_bytes || workers_ > cached_workers_limit()) && order_.size() > 1)) {
        bytes_ -= order_.back().bytes;
        workers_ -= order_.back().workers;
        index_.erase(order_.back().key);
        order_.pop_back();
    }
    return plan;
}

std::pair<shared_plan, int> plan_cache::get(const plan_key& key) {
    any_plan cached;
    if (find(key, cached)) return {std::get<shared_plan>(cached), MIXEDRADIX_OK};
    // Made without the lock: other threads keep using the cache meanwhile.
    mixedradix_plan* made = nullptr;
    // real_series_span is a marker in span_count that selects the real plan, which is created
    // without total_count.
    const int status =
        key.span_count == real_series_span
            ? mixedradix_plan_create_real(&made, key.length, key.direction, key.flags)
            : mixedradix_plan_create(&made, key.total_count, key.length, key.span_count, key.direction, key.flags);
    if (status != MIXEDRADIX_OK) return {nullptr, status};
    // Ownership passes to the shared pointer at once, so each return below frees the plan if
    // nobody keeps it. Threads are set before insertion, while no other thread can see the plan.
    shared_plan plan(made, [](const mixedradix_plan* p) { mixedradix_plan_destroy(const_cast<mixedradix_plan*>(p)); });
    if (key.threads > 1 && mixedradix_plan_set_threads(made, key.threads) != MIXEDRADIX_OK) {
        return {nullptr, threads_refused};  // the plan destroyed, nothing cached
    }
    const std::size_t bytes = mixedradix_plan_bytes(made);
    // The calling thread counts as one of the plan's threads, so 4 threads are booked as 3 workers
    // and a single-threaded plan as 0.
    return {std::get<shared_plan>(insert({key, plan, bytes, static_cast<std::size_t>(key.threads - 1)})),
            MIXEDRADIX_OK};
}

std::pair<shared_float_plan, int> plan_cache::get(const float_plan_key& key) {
    any_plan cached;
    if (find(key, cached)) return {std::get<shared_float_plan>(cached), MIXEDRADIX_OK};
    mixedradixf_plan* made = nullptr;
    // The key's thread count is not used in creation; it is applied below, in the same order as
    // for double plans.
    const int status = make_float_plan(key, &made);
    if (status != MIXEDRADIX_OK) return {nullptr, status};
    shared_float_plan plan(made,
                           [](const mixedradixf_plan* p) { mixedradixf_plan_destroy(const_cast<mixedradixf_plan*>(p)); });
    if (key.threads > 1 && mixedradixf_plan_set_threads(made, key.threads) != MIXEDRADIX_OK) {
        return {nullptr, threads_refused};
    }
    const std::size_t bytes = mixedradixf_plan_bytes(made);
    return {std::get<shared_float_plan>(insert({key, plan, bytes, static_cast<std::size_t>(key.threads - 1)})),
            MIXEDRADIX_OK};
}

std::size_t plan_cache::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size();
}

std::size_t plan_cache::workers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return workers_;
}

void plan_cache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Index and list are emptied under one lock, as the index holds iterators into the list. Plans
    // still held by callers live on until released.
    index_.clear();
    order_.clear();
    bytes_ = 0;
    workers_ = 0;
}

std::size_t plan_cache::cached_workers_limit() {
    constexpr std::size_t plans_per_core = 4, least = 64;
    // With 8 cores 4 * 8 = 32 is raised to 64, with 32 cores the limit is 128.
    // hardware_concurrency() may return 0 when unknown, which also gives 64.
    static const std::size_t limit = std::max<std::size_t>(least, plans_per_core * std::thread::hardware_concurrency());
    return limit;
}

plan_cache& plans() {
    // Never destroyed: Python threads may still run plans at teardown. A
    // child process after fork() starts a cache of its own: the parent's
    // plans hold worker threads that do not exist in the child, so they are
    // neither run nor destroyed (joined) there, only left behind.
    static std::mutex mutex;
    static plan_cache* the_cache = nullptr;
    static pid_t owner = 0;
    // This lock covers only the choice of cache; the cache's own mutex guards its contents.
    std::lock_guard<std::mutex> lock(mutex);
    if (the_cache == nullptr || owner != getpid()) {
        the_cache = new plan_cache;
        owner = getpid();
    }
    return *the_cache;
}

}  // namespace mixedradix_python

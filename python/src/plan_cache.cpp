// The plan cache: lookups, creation outside the lock, eviction.
#include "plan_cache.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace mixedradix_python {

std::size_t plan_key_hash::operator()(const plan_key& key) const {
    std::size_t h = std::hash<std::int32_t>{}(key.total_count);
    for (const std::size_t part : {std::hash<std::int32_t>{}(key.length), std::hash<std::int32_t>{}(key.span_count),
                                   std::hash<std::int32_t>{}(key.direction), std::hash<unsigned>{}(key.flags),
                                   std::hash<std::int32_t>{}(key.threads)}) {
        h ^= part + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    }
    return h;
}

std::pair<shared_plan, int> plan_cache::get(const plan_key& key) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found != index_.end()) {
            order_.splice(order_.begin(), order_, found->second);
            return {found->second->second, MIXEDRADIX_OK};
        }
    }
    // Made without the lock: other threads keep using the cache meanwhile.
    mixedradix_plan* made = nullptr;
    const int status =
        key.span_count == real_series_span
            ? mixedradix_plan_create_real(&made, key.length, key.direction, key.flags)
            : mixedradix_plan_create(&made, key.total_count, key.length, key.span_count, key.direction, key.flags);
    if (status != MIXEDRADIX_OK) return {nullptr, status};
    shared_plan plan(made, [](const mixedradix_plan* p) { mixedradix_plan_destroy(const_cast<mixedradix_plan*>(p)); });
    if (key.threads > 1 && mixedradix_plan_set_threads(made, key.threads) != MIXEDRADIX_OK) {
        return {nullptr, threads_refused};  // the plan destroyed, nothing cached
    }

    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(key);
    if (found != index_.end()) {  // another thread made it meanwhile
        order_.splice(order_.begin(), order_, found->second);
        return {found->second->second, MIXEDRADIX_OK};
    }
    order_.emplace_front(key, plan);
    index_.emplace(key, order_.begin());
    bytes_ += mixedradix_plan_bytes(plan.get());
    workers_ += static_cast<std::size_t>(key.threads - 1);
    while (order_.size() > plan_cache_capacity ||
           ((bytes_ > plan_cache_bytes || workers_ > cached_workers_limit()) && order_.size() > 1)) {
        bytes_ -= mixedradix_plan_bytes(order_.back().second.get());
        workers_ -= static_cast<std::size_t>(order_.back().first.threads - 1);
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    return {plan, MIXEDRADIX_OK};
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
    index_.clear();
    order_.clear();
    bytes_ = 0;
    workers_ = 0;
}

std::size_t plan_cache::cached_workers_limit() {
    constexpr std::size_t plans_per_core = 4, least = 64;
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
    std::lock_guard<std::mutex> lock(mutex);
    if (the_cache == nullptr || owner != getpid()) {
        the_cache = new plan_cache;
        owner = getpid();
    }
    return *the_cache;
}

}  // namespace mixedradix_python

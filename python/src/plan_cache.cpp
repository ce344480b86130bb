// The plan cache: lookups, creation outside the lock, eviction.
#include "plan_cache.h"

#include <functional>

namespace mixedradix_python {

std::size_t plan_key_hash::operator()(const plan_key& key) const {
    std::size_t h = std::hash<std::int32_t>{}(key.total_count);
    for (const std::size_t part : {std::hash<std::int32_t>{}(key.length), std::hash<std::int32_t>{}(key.span_count),
                                   std::hash<std::int32_t>{}(key.direction), std::hash<unsigned>{}(key.flags)}) {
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

    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(key);
    if (found != index_.end()) {  // another thread made it meanwhile
        order_.splice(order_.begin(), order_, found->second);
        return {found->second->second, MIXEDRADIX_OK};
    }
    order_.emplace_front(key, plan);
    index_.emplace(key, order_.begin());
    bytes_ += mixedradix_plan_bytes(plan.get());
    while (order_.size() > plan_cache_capacity || (bytes_ > plan_cache_bytes && order_.size() > 1)) {
        bytes_ -= mixedradix_plan_bytes(order_.back().second.get());
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    return {plan, MIXEDRADIX_OK};
}

std::size_t plan_cache::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size();
}

void plan_cache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    index_.clear();
    order_.clear();
    bytes_ = 0;
}

plan_cache& plans() {
    static plan_cache* the_cache = new plan_cache;  // never destroyed: helper threads may outlive teardown
    return *the_cache;
}

}  // namespace mixedradix_python

// The engine's refusals, decided from the arguments alone.
#include "transform/engine_internal.h"

#include <cstdint>
#include <limits>

namespace engine {

namespace {

constexpr int32_t primes_served[] = {2, 3, 5, 7, 11, 13, 17, 19, 23};

// True when every prime factor of length (>= 2) is at most the largest odd
// factor the tables hold.
bool primes_within_limit(int32_t length) {
    int32_t m = length;
    for (int32_t p : primes_served) {
        while (m % p == 0) m /= p;
    }
    return m == 1;
}

// True when every element number the passes and the reordering form fits
// the engine's 32-bit arithmetic. They run past the end of the data by at
// most one transform's extent (a cursor one group beyond the last, a partner
// one span beyond its point), so the data extent plus one transform's extent
// must fit: for one-dimensional data, lengths up to 2^30 - 1.
bool extents_fit(int32_t total_count, int32_t span_count, int16_t direction) {
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    return stride * total_count + stride * span_count <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// True when the square-free factors in the middle of the factor list, if
// there are two or more, multiply to at most the reordering's limit.
bool square_free_product_within_limit(int32_t length) {
    int32_t factors[factor_capacity];
    FactorList list{factors, 0, 0};
    factorize_into(length, list);
    if (list.count - 2 * list.square_count < 2) return true;
    int32_t product = 1;
    for (int32_t i = list.square_count; i < list.count - list.square_count; ++i) {
        product *= factors[i];  // distinct primes up to 23: no overflow
    }
    return product <= square_free_product_limit;
}

int refusal_before_passes(int32_t total_count, int32_t length, int32_t span_count,
                          int16_t direction, const char** message) {
    *message = nullptr;
    if (length < 2) return status_invalid_arguments;

    const bool arguments_valid = direction != 0 &&
                                 direction != std::numeric_limits<int16_t>::min() &&
                                 span_count > 0 && span_count % length == 0 &&
                                 total_count > 0 && total_count % span_count == 0 &&
                                 extents_fit(total_count, span_count, direction);
    if (!arguments_valid) {
        *message = message_invalid_arguments;
        return status_invalid_arguments;
    }
    if (!primes_within_limit(length)) {
        *message = message_prime_limit;
        return status_limit_exceeded;
    }
    return 0;
}

}  // namespace engine

extern "C" int check_transform(int32_t total_count, int32_t length, int32_t span_count,
                               int16_t direction) {
    const char* message = nullptr;
    const int status =
        engine::refusal_before_passes(total_count, length, span_count, direction, &message);
    if (status != 0) return status;
    // run_transform reaches this limit only in the reordering, after its passes.
    if (!engine::square_free_product_within_limit(length)) return engine::status_limit_exceeded;
    return 0;
}

// The padded length that transforms fastest: the smallest 2^a * 3^b at or
// above a given length. Measured on this engine (see docs/any-length.md), lengths
// with only factors 2 and 3 run as fast per point as any nearby length with
// factors 5 or 7 (within 10 %) and often faster, and they lie close together
// (the next one at most 9/8 above from 1000 on, 4/3 below), so the padding
// stays small.
#include "transform/convolution/next_fast_length.h"

namespace engine {

namespace {

// The largest 2^a * 3^b the engine serves in one dimension (2^30 - 1 at most).
constexpr int64_t largest_fast_length = 1033121304;  // 2^3 * 3^17
constexpr int64_t smallest_fast_length = 2;

}  // namespace

int32_t next_fast_length(int32_t n) {
    if (n > largest_fast_length) return -1;
    const int64_t want = n < smallest_fast_length ? smallest_fast_length : n;
    int64_t best = 0;
    // For each power of 3 up to the target, the smallest power-of-2 multiple
    // of it at or above the target; the least of those.
    for (int64_t power_of_three = 1;; power_of_three *= 3) {
        int64_t candidate = power_of_three;
        while (candidate < want) candidate *= 2;
        if (best == 0 || candidate < best) best = candidate;
        if (power_of_three >= want) break;
    }
    return static_cast<int32_t>(best);
}

}  // namespace engine

// The smallest supported length at or above a given one.
#include "transform/engine_internal.h"

namespace {

// The largest one-dimensional length the engine serves: 2 * n must fit the
// 32-bit element numbers (see check_transform), and 1,073,664,774 is the
// largest supported length up to 2^30 - 1.
constexpr int32_t largest_supported_length = 1073664774;
constexpr int32_t smallest_supported_length = 2;

}  // namespace

extern "C" int32_t next_supported_length(int32_t n) {
    if (n > largest_supported_length) return -1;
    for (int32_t m = n < smallest_supported_length ? smallest_supported_length : n;; ++m) {
        if (check_transform(m, m, m, -1) == 0) return m;
    }
}

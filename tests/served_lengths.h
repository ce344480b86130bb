// The lengths the engine serves, as check_transform reports them.
#ifndef TESTS_SERVED_LENGTHS_H
#define TESTS_SERVED_LENGTHS_H

#include <cstdint>
#include <vector>

#include "transform/transform.h"

inline std::vector<int32_t> served_lengths(int32_t from, int32_t to) {
    std::vector<int32_t> lengths;
    for (int32_t n = from; n <= to; ++n) {
        if (check_transform(n, n, n, -1) == 0) lengths.push_back(n);
    }
    return lengths;
}

#endif

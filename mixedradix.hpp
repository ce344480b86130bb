// C++ calls of the transform over std::span, checked first: an unsupported
// length or shape throws std::invalid_argument instead of ending the process.
// The arrays are transformed in place; nothing is allocated; no scaling (a
// forward and an inverse transform return n times the input).
#ifndef MIXEDRADIX_HPP
#define MIXEDRADIX_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "realseries/realseries.h"
#include "transform/transform.h"

namespace mixedradix {

enum class Direction : int16_t { forward = -1, inverse = 1 };

namespace detail {

inline int32_t count_of(std::size_t n, const char* what) {
    if (n > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throw std::invalid_argument(std::string(what) + " exceeds 2^31 - 1 elements");
    }
    return static_cast<int32_t>(n);
}

inline void checked_transform(std::span<double> re, std::span<double> im, int32_t total, int32_t length,
                              int32_t span_count, Direction direction) {
    const int16_t sign = static_cast<int16_t>(direction);
    switch (check_transform(total, length, span_count, sign)) {
        case 0:
            run_transform(re.data(), im.data(), total, length, span_count, sign);
            return;
        case 2:
            throw std::invalid_argument("length " + std::to_string(length) +
                                        " is not supported: every prime factor must be at most 23 and "
                                        "the square-free factors must multiply to at most 210 "
                                        "(next_supported_length gives the next one that is)");
        default:
            throw std::invalid_argument("length " + std::to_string(length) +
                                        " is not supported: it must be at least 2 and the data at most "
                                        "2^30 - 1 elements together with one transform");
    }
}

}  // namespace detail

// Transforms the n = re.size() complex values re[k] + i im[k] in place.
inline void transform(std::span<double> re, std::span<double> im, Direction direction) {
    if (re.size() != im.size()) throw std::invalid_argument("real and imaginary parts differ in size");
    const int32_t n = detail::count_of(re.size(), "the series");
    detail::checked_transform(re, im, n, n, n, direction);
}

// Transforms dimension `axis` of the row-major array of the given shape, held
// in re and im (as many elements as the shape's product).
inline void transform(std::span<double> re, std::span<double> im, std::span<const std::size_t> shape,
                      std::size_t axis, Direction direction) {
    if (re.size() != im.size()) throw std::invalid_argument("real and imaginary parts differ in size");
    if (axis >= shape.size()) throw std::invalid_argument("axis outside the shape");
    std::size_t total = 1;
    std::size_t inner = 1;
    for (std::size_t d = 0; d < shape.size(); ++d) {
        if (shape[d] == 0) throw std::invalid_argument("a dimension of the shape is 0");
        total *= shape[d];
        if (d > axis) inner *= shape[d];
        if (total > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
            throw std::invalid_argument("the array exceeds 2^31 - 1 elements");
        }
    }
    if (total != re.size()) throw std::invalid_argument("the arrays do not hold the shape's elements");
    const int32_t length = static_cast<int32_t>(shape[axis]);
    detail::checked_transform(re, im, static_cast<int32_t>(total), length,
                              static_cast<int32_t>(shape[axis] * inner), direction);
}

// The real-series step over positions 0 .. N of both spans (N + 1 values each).
inline void real_series(std::span<double> re, std::span<double> im, Direction direction) {
    if (re.size() != im.size() || re.size() < 2) {
        throw std::invalid_argument("the real-series step needs N + 1 >= 2 values in each part");
    }
    const int32_t n = detail::count_of(re.size() - 1, "the half-length");
    real_series_step(re.data(), im.data(), static_cast<uint32_t>(n), static_cast<int16_t>(direction));
}

}  // namespace mixedradix

#endif

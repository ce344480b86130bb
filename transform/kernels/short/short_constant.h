// The rotation constants of the short kernels: each written twice by the
// generator, correctly rounded to double and to float, so that a kernel
// instantiated for either element type holds the nearest value of its type
// (a double rounded to float would round twice).
#ifndef MIXEDRADIX_SHORT_CONSTANT_H
#define MIXEDRADIX_SHORT_CONSTANT_H

#include <cstddef>
#include <type_traits>

namespace engine::short_kernels {

template <typename T>
constexpr T short_constant(double as_double, float as_float) {
    if constexpr (std::is_same_v<T, float>) {
        return as_float;
    } else {
        return as_double;
    }
}

}  // namespace engine::short_kernels

#endif

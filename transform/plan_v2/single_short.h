// The short lengths float plans compute in float with the short kernels
// (single_entries.cpp calls them for every transform of every dimension).
#ifndef MIXEDRADIX_SINGLE_SHORT_H
#define MIXEDRADIX_SINGLE_SHORT_H

#include <cstdint>

#include "transform/kernels/short_kernels.h"

namespace engine::layered {

// The float kernels of n when float plans compute a dimension of n points
// with them, else null (the plan keeps its other route).
const ShortKernelSetOf<float>* float_short_kernel(int64_t n);

}  // namespace engine::layered

#endif

// The processor check and the choice of lanes behind the kernel dispatch.
#include "transform/simd/lanes.h"

namespace engine {

bool scalar_lanes_only = false;

bool processor_has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

bool avx2_lanes_chosen() { return !scalar_lanes_only && processor_has_avx2(); }

}  // namespace engine

// The processor check behind the choice of the AVX2 sweeps.
#include "transform/simd/lanes.h"

namespace engine {

bool processor_has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace engine

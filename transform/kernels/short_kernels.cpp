// The short kernels on double elements (the table: short_kernel_table.h).
#include "transform/kernels/short_kernel_table.h"

namespace engine {

const ShortKernelSet* short_kernel_for(int32_t n) { return short_table::kernels_of<double>(n); }

bool short_kernel_only(int32_t n) {
    switch (n) {
#define MIXEDRADIX_PRIME_CASE(p) \
    case p:                      \
        return true;
        MIXEDRADIX_SHORT_LOOP_PRIMES(MIXEDRADIX_PRIME_CASE)
#undef MIXEDRADIX_PRIME_CASE
        default:
            return false;
    }
}

}  // namespace engine

// The short kernels on float elements (the table: short_kernel_table.h), in
// a file of their own so that the two element types compile side by side.
#include "transform/kernels/short_kernel_table.h"

namespace engine {

const ShortKernelSetOf<float>* short_kernel_for_float(int32_t n) { return short_table::kernels_of<float>(n); }

}  // namespace engine

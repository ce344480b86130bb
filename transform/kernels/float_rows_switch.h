// The switch between float plans' two ways through a radix-4 pass of one
// column (radix4_pass.h): the plan's first block of rows straight in the
// rows kernel, or the block loop.
#ifndef MIXEDRADIX_FLOAT_ROWS_SWITCH_H
#define MIXEDRADIX_FLOAT_ROWS_SWITCH_H

namespace engine {

// Set, float plans' passes run the block loop alone (tests compare the
// two; set it before any transform runs and while none does).
extern bool float_rows_kernel_off;

}  // namespace engine

#endif

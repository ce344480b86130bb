// New result arrays whose large data blocks are kept for reuse when numpy
// frees them: a fresh block costs the system's zeroing of every page on first
// touch (about a fifth of a 4096 x 1024 transform's time), a kept one nothing.
#ifndef MIXEDRADIX_PYTHON_OUTPUT_MEMORY_H
#define MIXEDRADIX_PYTHON_OUTPUT_MEMORY_H

#include <pybind11/pybind11.h>

#include <cstddef>

namespace mixedradix_python {

// Blocks from this size on are kept for reuse; smaller arrays are numpy's own.
constexpr std::size_t kept_block_minimum = std::size_t{1} << 22;
// At most this many blocks and bytes are kept, the oldest freed first.
constexpr std::size_t kept_blocks_limit = 4;
constexpr std::size_t kept_bytes_limit = std::size_t{1} << 28;

// Readies numpy's C interface (at module import); false, with no Python
// error left, when it cannot be had: new_array then gives numpy's arrays.
bool output_memory_start();

// A new uninitialized C-contiguous array of `shape` and `dtype` (an
// np.dtype) whose data, from kept_block_minimum bytes on, is a kept block of
// its size when there is one; numpy owns it as any array's and hands it
// back here when the array goes (kept, or freed past the limits).
pybind11::object new_array(const pybind11::tuple& shape, const pybind11::object& dtype);

// Frees every kept block; the bytes kept now.
void release_kept_blocks();
std::size_t kept_bytes();

}  // namespace mixedradix_python

#endif

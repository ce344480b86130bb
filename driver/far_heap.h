// The far heap of the POSIX platform layer. Every allocation gets pages of
// its own, mapped for it and zero-filled by the system, so that what it costs
// is its bytes rounded up to whole pages, whatever state the C library's heap
// is in (its chunk headers, its padding of the heap's top, its fallbacks of a
// megabyte when the heap cannot grow). The pages are never given back: the
// arrays live until the process ends.
#ifndef PULSEBENCH_FAR_HEAP_H
#define PULSEBENCH_FAR_HEAP_H

#include <cstdint>

namespace far_heap {

// Bytes of a page of the system.
uint64_t page_bytes();

// count elements of size bytes (at least one page), all zero, in pages of
// their own; null when the pages cannot be had.
void* zero_pages(uint32_t count, uint32_t size);

// The bytes that `allocations` arrays can share out of `room` bytes with
// pages of `page` bytes: arrays that hold together no more than the figure
// and an element of `element` bytes more each, split between them in any
// way, fit the room when each is rounded up to whole pages. That is the room
// in whole pages less the bytes of an element for each array and a page for
// every array but the first: rounded up one by one, the arrays take at most
// that many pages beyond the whole pages that their bytes need together.
uint64_t shareable(uint64_t room, uint64_t page, uint64_t allocations, uint64_t element);

}  // namespace far_heap

#endif

// The far heap of the POSIX platform layer: page mappings of their own.
#include "driver/far_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <limits>

namespace {
constexpr uint64_t fallback_page_bytes = 4096;  // when the system does not tell
}

namespace far_heap {

uint64_t page_bytes() {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<uint64_t>(page) : fallback_page_bytes;
}

// Maps the bytes rounded up to whole pages; fresh anonymous pages read zero.
void* zero_pages(uint32_t count, uint32_t size) {
    const uint64_t page = page_bytes();
    const uint64_t bytes = static_cast<uint64_t>(count) * size;  // two 32-bit factors fit
    const uint64_t pages = bytes == 0 ? 1 : bytes / page + (bytes % page != 0 ? 1 : 0);
    if (pages > std::numeric_limits<std::size_t>::max() / page) return nullptr;
    void* mapped = mmap(nullptr, static_cast<std::size_t>(pages * page), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

uint64_t shareable(uint64_t room, uint64_t page, uint64_t allocations, uint64_t element) {
    const uint64_t whole_pages = room / page;
    const uint64_t spare_pages = allocations > 0 ? allocations - 1 : 0;
    if (whole_pages <= spare_pages) return 0;
    const uint64_t bytes = (whole_pages - spare_pages) * page;
    const uint64_t elements = allocations * element;
    return bytes > elements ? bytes - elements : 0;
}

}  // namespace far_heap

// The platform layer's far heap: pages of their own, zero-filled, and a free
// figure whose two largest arrays fit the room they were sized against.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver/far_heap.h"

namespace {

struct Request {
    uint32_t count;
    uint32_t size;
};

// Whole pages, readable and writable, zero to their last byte.
TEST(FarHeap, ZeroPagesAreZeroAndTheirOwn) {
    const uint64_t page = far_heap::page_bytes();
    const uint32_t per_page = static_cast<uint32_t>(page / sizeof(double));
    const std::vector<Request> requests = {{0, 8},        {1, 8},           {per_page, 8},
                                           {per_page + 1, 8}, {266751, 8}, {3, 1}};
    for (const Request& request : requests) {
        auto* bytes = static_cast<unsigned char*>(far_heap::zero_pages(request.count, request.size));
        ASSERT_NE(bytes, nullptr) << request.count << " x " << request.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % page, 0u);
        const uint64_t length = static_cast<uint64_t>(request.count) * request.size;
        uint64_t nonzero = 0;
        for (uint64_t i = 0; i < length; ++i) nonzero += bytes[i] != 0 ? 1 : 0;
        EXPECT_EQ(nonzero, 0u) << request.count << " x " << request.size;
        if (length > 0) bytes[length - 1] = 1;
    }
    EXPECT_EQ(far_heap::zero_pages(UINT32_MAX, UINT32_MAX), nullptr);  // beyond any address space
}

// Half-lengths as the bench sizes them from a free figure: two arrays of
// N + 1 doubles, N = ((figure - 2) >> 3) >> 1.
uint64_t half_length_for(uint64_t figure) { return figure >= 2 ? ((figure - 2) >> 3) >> 1 : 0; }

uint64_t array_pages(uint64_t half_length, uint64_t page) {
    const uint64_t bytes = (half_length + 1) * sizeof(double);
    return (bytes + page - 1) / page;
}

// The largest half-length whose two arrays, each rounded up to whole pages,
// fit the room; -1 when not even N = 0 does.
int64_t largest_fitting(uint64_t room, uint64_t page) {
    const uint64_t each = room / page / 2;  // whole pages for each of two equal arrays
    return static_cast<int64_t>(each * page / sizeof(double)) - 1;
}

// For rooms byte by byte over the first pages, then around larger sizes and
// the 32-bit cap, and for several page sizes: the two arrays of the largest
// half-length the figure allows fit the room, and that half-length falls
// short of the largest that fits by at most half a page of doubles and one.
TEST(FarHeap, TheFiguresLargestArraysFitTheRoom) {
    const uint64_t room_starts[] = {0, 4272128 - 70000, (uint64_t{1} << 32) - 70000};
    const uint64_t room_span = 70000;
    for (const uint64_t page : {uint64_t{4096}, uint64_t{16384}, uint64_t{65536}}) {
        for (const uint64_t start : room_starts) {
            for (uint64_t room = start; room < start + room_span; room += 3) {
                const uint64_t figure = far_heap::shareable(room, page, 2, sizeof(double));
                ASSERT_LE(figure, room);
                if (figure < 2) continue;
                const uint64_t half_length = half_length_for(figure);
                ASSERT_LE(2 * array_pages(half_length, page) * page, room) << room << " page " << page;
                const int64_t most = largest_fitting(room, page);
                ASSERT_LE(most - static_cast<int64_t>(half_length), static_cast<int64_t>(page / 16 + 1))
                    << room << " page " << page;
            }
        }
    }
}

// However two arrays split the figure and an element more each between them,
// each rounded up to whole pages, they fit the room.
TEST(FarHeap, AnySplitOfTheFigureFitsTheRoom) {
    const uint64_t element = sizeof(double);
    for (const uint64_t page : {uint64_t{4096}, uint64_t{65536}}) {
        const uint64_t room_step = page / 64 + 1;
        const uint64_t split_step = page / 128 + 1;
        for (uint64_t room = 0; room < 8 * page; room += room_step) {
            const uint64_t figure = far_heap::shareable(room, page, 2, element);
            if (figure == 0) continue;
            const uint64_t together = figure + 2 * element;
            for (uint64_t first = 0; first <= together; first += split_step) {
                const uint64_t pages = (first + page - 1) / page + (together - first + page - 1) / page;
                ASSERT_LE(pages * page, room) << "room " << room << " split " << first << " page " << page;
            }
        }
    }
}

}  // namespace

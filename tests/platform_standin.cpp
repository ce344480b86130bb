/*
 * Implements the platform calls on one shared script: input, free memory and planned allocation
 * failures come from it, while printed text, tones, waits and screen clears are recorded in it.
 * Planned failures must be set after reset(), which replaces the whole script. Nothing locks the
 * script, so calls must not overlap between threads.
 */
#include "platform_standin.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/platform.h"

namespace standin {

namespace {
constexpr int64_t seconds_per_clock_reading = 2;
}

Script& script() {
    static Script current;
    return current;
}

void reset(const std::string& input, uint32_t free_bytes) {
    // Freed before the assignment below, which drops the only list of these pointers.
    for (void* block : script().blocks) std::free(block);
    script() = Script{};
    script().input = input;
    script().free_bytes = free_bytes;
}

}  // namespace standin

uint32_t platform_free_far_heap() { return standin::script().free_bytes; }

void* platform_zero_alloc(uint32_t count, uint32_t size) {
    standin::Script& s = standin::script();
    // Counted before the comparisons, so the first call is number 1 and the default 0 selects
    // none.
    s.allocations += 1;
    if (s.allocations == s.failing_allocation) return nullptr;
    if (s.allocations == s.throwing_allocation) throw std::bad_alloc();
    void* block = std::calloc(count, size);
    s.blocks.push_back(block);
    return block;
}

void platform_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // One extra character holds the terminator: "ab" needs 3, and pop_back() leaves 2.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.pop_back();
    standin::script().output += text;
}

int platform_read_char() {
    standin::Script& s = standin::script();
    if (s.read_position >= s.input.size()) return -1;
    // Through unsigned char, byte 0xFF reads as 255, distinct from the -1 for end of input.
    return static_cast<unsigned char>(s.input[s.read_position++]);
}

void platform_clear_screen() { standin::script().clears += 1; }

// Every reading is two seconds after the one before.
int64_t platform_clock() {
    standin::Script& s = standin::script();
    s.clock_now += standin::seconds_per_clock_reading;
    return s.clock_now;
}

double platform_clock_difference(int64_t later, int64_t earlier) {
    return static_cast<double>(later - earlier);
}

void platform_tone(uint32_t hertz) { standin::script().tones.push_back(hertz); }
void platform_wait_ms(uint32_t milliseconds) { standin::script().waited_ms += milliseconds; }
void platform_tone_off() { standin::script().tones_off += 1; }

void platform_exit(int status) { throw standin::Exit{status}; }

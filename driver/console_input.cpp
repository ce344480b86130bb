// Reading unsigned 32-bit numbers from the console.
#include "driver/console_input.h"

#include "driver/platform.h"

#include <limits>

namespace {

constexpr uint64_t saturated = std::numeric_limits<uint32_t>::max();
constexpr int end_of_input = -1;
constexpr uint64_t decimal_base = 10;

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

ReadResult read_unsigned(uint32_t& value) {
    int c = platform_read_char();
    while (is_space(c)) c = platform_read_char();
    // Returns with value untouched, so test_run keeps the 0 it stored before asking.
    if (c == end_of_input) return ReadResult::end_of_input;

    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = platform_read_char();
    }
    // Rejects a sign with nothing after it; the loop below can only clear this flag, never set it.
    bool valid = is_digit(c);
    uint64_t magnitude = 0;
    // The whole token is consumed, valid or not, so a bad token is not read twice.
    for (; c != end_of_input && !is_space(c); c = platform_read_char()) {
        if (!is_digit(c)) {
            valid = false;
            continue;
        }
        magnitude = magnitude * decimal_base + static_cast<uint64_t>(c - '0');
        // From this cap the next step yields at most 42,949,672,969, so no digit count can
        // overflow 64 bits.
        if (magnitude > saturated) magnitude = saturated + 1;  // stays above 32 bits
    }
    if (!valid) return ReadResult::not_a_number;

    if (magnitude > saturated) {
        // The sign is ignored here, so -4294967296 also gives 4294967295.
        value = static_cast<uint32_t>(saturated);
    } else {
        value = static_cast<uint32_t>(magnitude);
        // Unsigned wraparound turns -1 into 4294967295, which inspection_loop casts to a negative
        // int32_t and takes as the request to leave.
        if (negative) value = 0u - value;
    }
    return ReadResult::number;
}

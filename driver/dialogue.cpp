// The console dialogue, in the order the user meets it.
#include "driver/dialogue.h"

#include "driver/console_input.h"
#include "driver/exit_status.h"
#include "driver/platform.h"
#include "driver/pulse_spectrum.h"
#include "realseries/realseries.h"
#include "transform/transform.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr uint32_t tone_hertz = 440;
constexpr uint32_t signal_milliseconds = 4000;
constexpr uint32_t table_rows = 20;
constexpr uint32_t forward_bound_margin = 19;  // rows beyond the start, up to position N
constexpr uint32_t inverse_bound_margin = 20;  // rows beyond the start, up to position N - 1
constexpr uint32_t element_bytes = sizeof(double);

// Module-level values of the run.
uint32_t free_far_heap = 0;
uint32_t max_length = 0;
uint32_t half_length = 0;
uint32_t pulse_width = 0;
double* real_part = nullptr;
double* imag_part = nullptr;

// Prints the prompt and reads a number; a token that is not a number gets a
// message and the same prompt again. At the end of the input `value` keeps
// what it held.
ReadResult ask(void (*print_prompt)(uint32_t), uint32_t prompt_value, uint32_t& value) {
    for (;;) {
        print_prompt(prompt_value);
        const ReadResult result = read_unsigned(value);
        if (result != ReadResult::not_a_number) return result;
        platform_print("\nThat is not a number; please type a whole number.\n");
    }
}

void print_half_length_prompt(uint32_t) { platform_print("Half-length of rectangular pulse ?  "); }

void print_width_prompt(uint32_t) { platform_print("\nWidth of rectangular pulse ?  "); }

void print_inspection_prompt(uint32_t bound) {
    platform_print("\n\nNegative number to exit");
    platform_print("\nVerify results starting where ? [0..%lu ] ", static_cast<unsigned long>(bound));
}

void sound_signal() {
    platform_tone(tone_hertz);
    platform_wait_ms(signal_milliseconds);
    platform_tone_off();
}

// The bound that the prompt offers: N - margin, or 0 when no start index
// gives a whole table within the data.
uint32_t offered_bound(uint32_t margin) {
    return half_length >= margin ? half_length - margin : 0;
}

// Asks for start indices until a negative one (or the end of the input) and
// shows, for each, the rows of the table from it that lie within positions
// 0 .. last_position.
void inspection_loop(uint32_t margin, uint32_t last_position, const char* header,
                     void (*print_row)(uint32_t)) {
    for (;;) {
        uint32_t start_index = 0;
        if (ask(print_inspection_prompt, offered_bound(margin), start_index) ==
            ReadResult::end_of_input) {
            return;
        }
        if (static_cast<int32_t>(start_index) < 0) return;
        platform_clear_screen();
        platform_print("%s", header);
        const uint64_t end = static_cast<uint64_t>(start_index) + table_rows;
        for (uint64_t e = start_index; e < end && e <= last_position; ++e) {
            print_row(static_cast<uint32_t>(e));
        }
    }
}

double scale() { return static_cast<double>(4u * half_length); }

void print_forward_row(uint32_t e) {
    const uint32_t series_length = 2u * half_length;
    const double m = pulse_magnitude(e, pulse_width, series_length);
    const double p = pulse_phase(e, pulse_width, series_length);
    platform_print("\n%5lu  %16.9e  %16.9e  %16.9e  %16.9e", static_cast<unsigned long>(e),
                   m * std::cos(p), real_part[e] / scale(), m * std::sin(p), imag_part[e] / scale());
}

void print_inverse_row(uint32_t e) {
    platform_print("\n%5lu  %16.9e  %16.9e ", static_cast<unsigned long>(e), real_part[e] / scale(),
                   imag_part[e] / scale());
}

// Samples 0 .. W-1 of the 2N-sample series are 1.0: even samples in
// real_part, odd ones in imag_part, sample pair n at position n.
void build_pulse() {
    for (uint32_t s = 0; s < pulse_width; ++s) {
        if (s % 2 == 0) {
            real_part[s / 2] = 1.0;
        } else {
            imag_part[s / 2] = 1.0;
        }
    }
}

}  // namespace

void test_run() {
    free_far_heap = platform_free_far_heap();
    platform_print("%lu bytes free in far heap\n", static_cast<unsigned long>(free_far_heap));
    // Below 2 free bytes the difference would wrap to a huge figure: none fits.
    max_length = free_far_heap >= 2u ? (free_far_heap - 2u) >> 3 : 0u;
    platform_print("Maximum length of data is %lu \n", static_cast<unsigned long>(max_length));
    platform_print("Maximum half-length is %lu  \n", static_cast<unsigned long>(max_length >> 1));

    half_length = 0;
    ask(print_half_length_prompt, 0, half_length);
    if (2ull * half_length > max_length) {
        platform_print("\nLength of series exceeds far heap\n");
        platform_exit(exit_status::series_too_long);
    }

    pulse_width = 0;
    ask(print_width_prompt, 0, pulse_width);
    if (static_cast<uint64_t>(pulse_width) >= 2ull * half_length) {
        platform_print("\nWidth of pulse exceeds length of pulse\n");
        platform_exit(exit_status::pulse_too_wide);
    }

    real_part = static_cast<double*>(platform_zero_alloc(half_length + 1, element_bytes));
    if (real_part == nullptr) {
        platform_print("\nAllocation error with real part\n");
        platform_exit(exit_status::real_allocation);
    }
    imag_part = static_cast<double*>(platform_zero_alloc(half_length + 1, element_bytes));
    if (imag_part == nullptr) {
        platform_print("\nAllocation error with imaginary part\n");
        platform_exit(exit_status::imag_allocation);
    }
    platform_print("\nThe real e imaginary parts start at %p and %p\n", static_cast<void*>(real_part),
                   static_cast<void*>(imag_part));

    build_pulse();
    const int32_t n = static_cast<int32_t>(half_length);

    int64_t t0 = platform_clock();
    run_transform(real_part, imag_part, n, n, n, -1);
    real_series_step(real_part, imag_part, half_length, -1);
    int64_t t1 = platform_clock();
    platform_print("\nIt took aproximately %f  seconds\n", platform_clock_difference(t1, t0));
    sound_signal();

    inspection_loop(forward_bound_margin, half_length,
                    "          Real theory     Real calculated    Imag. theory     Imag.calculated\n",
                    print_forward_row);

    platform_print("\nCalculating the inverse transform\n");
    t0 = platform_clock();
    real_series_step(real_part, imag_part, half_length, +1);
    run_transform(real_part, imag_part, n, n, n, +1);
    t1 = platform_clock();
    platform_print("\nIt took aproximately %f  seconds\n", platform_clock_difference(t1, t0));
    sound_signal();

    inspection_loop(inverse_bound_margin, half_length - 1, "            Even index       Odd index \n",
                    print_inverse_row);
}

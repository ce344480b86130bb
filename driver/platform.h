// Every service the console dialogue needs from the system. The dialogue
// calls the system only through these; tests link a stand-in for them.
#ifndef PULSEBENCH_PLATFORM_H
#define PULSEBENCH_PLATFORM_H

#include <cstdint>

// Bytes this process can get now for the run's two arrays, net of what
// allocating them costs beyond their elements; capped to fit an unsigned
// 32-bit figure.
uint32_t platform_free_far_heap();

// count elements of size bytes, all zero; null when it fails. Never released.
void* platform_zero_alloc(uint32_t count, uint32_t size);

// Formatted console output; visible at once (so a prompt shows before input
// is awaited). Output that cannot be written ends the process with
// exit_status::console_write_failed.
void platform_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The next character of console input, or -1 at the end of the input.
int platform_read_char();

// Clears the text screen (where there is one).
void platform_clear_screen();

// Calendar clock in whole seconds, and the difference of two readings.
int64_t platform_clock();
double platform_clock_difference(int64_t later, int64_t earlier);

// The audible signal: start a tone, wait, stop it.
void platform_tone(uint32_t hertz);
void platform_wait_ms(uint32_t milliseconds);
void platform_tone_off();

// Ends the process with the status.
[[noreturn]] void platform_exit(int status);

#endif

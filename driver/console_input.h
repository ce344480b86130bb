// Reading unsigned 32-bit numbers from the console, with "%lu" meaning.
#ifndef PULSEBENCH_CONSOLE_INPUT_H
#define PULSEBENCH_CONSOLE_INPUT_H

#include <cstdint>

enum class ReadResult { number, not_a_number, end_of_input };

// Reads the next white-space separated token. A token of an optional sign and
// decimal digits is a number: a leading minus gives the two's complement, a
// magnitude beyond 32 bits saturates at 4,294,967,295. Any other token is
// consumed and reported as not_a_number.
ReadResult read_unsigned(uint32_t& value);

#endif

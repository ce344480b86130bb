// Exit statuses of the console test bench. The engine ends the process with
// its own: 1 for invalid arguments or a length below 2, 2 at its limits.
#ifndef PULSEBENCH_EXIT_STATUS_H
#define PULSEBENCH_EXIT_STATUS_H

namespace exit_status {

constexpr int series_too_long = 2;       // 2N beyond what the free memory holds
constexpr int pulse_too_wide = 3;        // W not below 2N
constexpr int real_allocation = 4;       // the real array could not be had
constexpr int imag_allocation = 5;       // the imaginary array could not be had
constexpr int console_write_failed = 6;  // console output was lost
constexpr int unexpected_failure = 7;    // an exception escaped the dialogue

}  // namespace exit_status

#endif

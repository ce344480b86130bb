// Closed-form spectrum of a rectangular pulse of W ones in L samples, divided
// by L: pulse_magnitude * exp(i * pulse_phase).
#ifndef PULSEBENCH_PULSE_SPECTRUM_H
#define PULSEBENCH_PULSE_SPECTRUM_H

#include <cstdint>

double pulse_magnitude(uint32_t k, uint32_t width, uint32_t series_length);
double pulse_phase(uint32_t k, uint32_t width, uint32_t series_length);

#endif

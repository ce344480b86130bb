// Transforms of lengths the passes do not serve, as a convolution with a
// chirp (the chirp-z identity jk = (j^2 + k^2 - (k - j)^2) / 2) carried out
// by two transforms of a served length m >= 2n - 1.
#ifndef MIXEDRADIX_CHIRP_PLAN_H
#define MIXEDRADIX_CHIRP_PLAN_H

#include <cstddef>
#include <cstdint>

namespace engine {

struct chirp_plan;

// The plan status (MIXEDRADIX_*) of a chirp plan for these arguments: the
// same argument rules as the passes' (direction, multiples, extents), any
// length from 1 up to the one whose padded length m >= 2n - 1 is still a
// fast length (mixedradix_next_fast_length): 516,560,652.
int chirp_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction);

// Builds the chirp plan of arguments chirp_status accepted: the chirp, the
// transformed filter, the transform of length m and one work buffer.
// Returns MIXEDRADIX_OK or MIXEDRADIX_ERROR_MEMORY (then *made is null).
int chirp_plan_create(chirp_plan** made, int32_t total_count, int32_t length, int32_t span_count,
                      int16_t direction);

// Transforms every line in place. Element e of the caller's arrays is at
// real_part[e * element_scale], imag_part[e * element_scale] (scale 1 for
// split arrays, 2 for interleaved ones). work holds chirp_work_size doubles,
// or is null to use the plan's own buffer under its lock.
void chirp_execute(chirp_plan* plan, double* real_part, double* imag_part, int element_scale, double* work);

// Doubles of caller work one execute needs (0 for length 1).
std::size_t chirp_work_size(const chirp_plan* plan);

// Heap bytes the chirp plan holds: tables, inner plan, its own work buffer.
std::size_t chirp_bytes(const chirp_plan* plan);

void chirp_destroy(chirp_plan* plan);

// cos and sin of pi * k2mod / n (0 <= k2mod < 2n), each rounded to double.
void chirp_pair(int64_t k2mod, int64_t n, double* c, double* s);

}  // namespace engine

#endif

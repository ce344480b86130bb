// Transforms of whole batches of lines on interleaved complex data, in place.
#ifndef MIXEDRADIX_PYTHON_BATCHES_H
#define MIXEDRADIX_PYTHON_BATCHES_H

#include <complex>
#include <cstdint>

namespace mixedradix_python {

constexpr int forward_direction = -1;
constexpr int inverse_direction = 1;

// What a batch is transformed with: sign, rotation factors, threads.
struct transform_setting {
    int direction;     // forward_direction or inverse_direction
    bool accurate;     // correctly rounded rotation factors, else the engine's recurrence
    std::int64_t workers;  // threads at most
};

// Whether the engine plans every length (through a convolution for the ones
// its passes do not serve); an engine without it plans those lengths only.
bool engine_plans_any_length();

// Transforms, unscaled, every line along the middle dimension of a C-ordered
// block of outer x length x inner complex elements. Throws
// std::invalid_argument (with the reason) when the engine refuses the length
// or the extent, before any data changes; std::bad_alloc without memory.
// Runs without touching Python: the caller may release the GIL.
void transform_dimension(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t inner,
                         const transform_setting& setting);

// transform_dimension of a copy of `source` (the same block, not overlapping
// data) made into `data`, then every real and imaginary part multiplied by
// `scale` (1: none): contiguous lines are copied a group at a time, just
// before the group is transformed (in cache), by the thread that transforms
// it, so a fresh output is first touched by all the threads (on one thread
// each group is also scaled while in cache). The same bits as a copy, then
// transform_dimension, then numpy's product of the doubles by scale.
void transform_dimension_from(const std::complex<double>* source, std::complex<double>* data, std::int64_t outer,
                              std::int64_t length, std::int64_t inner, const transform_setting& setting,
                              double scale = 1.0);

// Transforms each of `lines` lines of half_length + 1 elements as a real
// series of 2 * half_length samples: forward, the samples packed two to an
// element (x[2k] + i x[2k+1]) become 2 X[0 .. half_length]; inverse,
// 2 X[0 .. half_length] becomes 4 half_length times the packed samples.
// Returns false, touching nothing, when the engine has no such plan. With
// `halved_source` (forward; lines of 2 * half_length samples, contiguous,
// not overlapping data) each line is first the halved samples, packed, a
// last element zero (on one thread just before its transform, in cache).
bool transform_real_series(std::complex<double>* data, std::int64_t lines, std::int64_t half_length,
                           const transform_setting& setting, const double* halved_source = nullptr);

}  // namespace mixedradix_python

#endif

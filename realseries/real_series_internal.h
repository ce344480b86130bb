// The real-series step's arithmetic, shared by the direct entry and plans.
#ifndef MIXEDRADIX_REAL_SERIES_INTERNAL_H
#define MIXEDRADIX_REAL_SERIES_INTERNAL_H

#include <cstdint>

#include "mixedradix/mixedradix.h"

namespace engine {

struct RealSeriesStart {
    double d;  // 1 - cos(pi/N)
    double e;  // sin(pi/N), negated for the inverse
    double c;  // cosine of position 0: 1 forward, -1 inverse (its sine is 0)
};

RealSeriesStart real_series_start(int32_t n, int16_t direction);

// The step on positions 0 .. N of both parts (position p at index p * step),
// 1 <= N <= 2^31 - 1. The pairs of positions 0 .. N/2 come from the
// recurrence when table_c is null, otherwise from the tables.
void real_series_core(double* real_part, double* imag_part, int32_t step, int32_t n, int16_t direction,
                      const double* table_c, const double* table_s);

// The pairs j = first .. last - 1 (0 <= first <= last <= N/2 + 1) of
// real_series_core with tables, so that threads can share the step.
void real_series_positions(double* real_part, double* imag_part, int32_t step, int32_t n, int16_t direction,
                           const double* table_c, const double* table_s, int32_t first, int32_t last);
// The same on float data with float pairs (the float plans): each pair's
// arithmetic in double, its results rounded once to float.
void real_series_positions(float* real_part, float* imag_part, int32_t step, int32_t n, int16_t direction,
                           const float* table_c, const float* table_s, int32_t first, int32_t last);

// The pairs the recurrence gives positions 0 .. N/2, in order.
void capture_real_series_pairs(int32_t n, int16_t direction, double* c_out, double* s_out);

}  // namespace engine

#endif

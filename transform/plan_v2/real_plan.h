// Real transforms of the rank-n plans: n real values per array to their half
// spectra (n[rank - 1]/2 + 1 complex values along the last dimension) and
// back, unscaled.
#ifndef MIXEDRADIX_LAYERED_REAL_PLAN_H
#define MIXEDRADIX_LAYERED_REAL_PLAN_H

#include <cstdint>
#include <cstring>

#include "transform/plan_v2/layered_plan.h"

namespace engine {

class ThreadPool;

namespace layered {

// Fills the real parts of a plan of kind r2c or c2r (plan.kind set) for
// arguments already checked: programs, engine plans, pairs, work sizes
// (plan.work_doubles included). Returns a status.
int build_real(layered_plan& plan, int rank, const int64_t* n, int64_t howmany, unsigned engine_flags);

// Executes them: in place when in == out (rows of 2 * (n/2 + 1) doubles on
// the real side), out of place otherwise. work: plan.work_doubles doubles.
void run_r2c(const layered_plan& plan, const double* in, double* out, ThreadPool* pool, double* work);
void run_c2r(const layered_plan& plan, const double* in, double* out, ThreadPool* pool, double* work);

// Moves `rows` rows of `width` values from a pitch of `from_pitch` values
// to `to_pitch` (smaller: first row first; larger: last row first): the
// packed real rows to the half spectra's padded rows and back, in place.
template <typename T>
void repitch_rows(T* data, int64_t rows, int64_t width, int64_t from_pitch, int64_t to_pitch) {
    if (from_pitch == to_pitch) return;
    const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(width);
    if (to_pitch < from_pitch) {
        for (int64_t r = 1; r < rows; ++r) std::memmove(data + r * to_pitch, data + r * from_pitch, bytes);
    } else {
        for (int64_t r = rows - 1; r >= 1; --r) std::memmove(data + r * to_pitch, data + r * from_pitch, bytes);
    }
}

}  // namespace layered

}  // namespace engine

#endif

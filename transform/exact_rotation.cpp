// Stand-in: long double evaluation of the reduced angle.
#include "transform/exact_rotation.h"

#include <cmath>

namespace engine {

void exact_turn(int64_t numerator, int64_t denominator, double& c, double& s) {
    int64_t r = numerator % denominator;
    // The remainder keeps the numerator's sign: -1 of 8 gives -1, raised here to 7.
    if (r < 0) r += denominator;
    const long double two_pi = 6.283185307179586476925286766559005768L;
    const long double angle = two_pi * static_cast<long double>(r) / static_cast<long double>(denominator);
    c = static_cast<double>(cosl(angle));
    s = static_cast<double>(sinl(angle));
    // A rounded pi leaves a tiny residue at quarter turns; the integer test catches them exactly
    // (r = 2 of 8).
    if (4 * r == denominator || 4 * r == 3 * denominator) c = 0.0;
    if (2 * r == denominator || r == 0) s = 0.0;
}

void exact_turn_table(int32_t count, int64_t denominator, double* c, double* s) {
    // Each entry has its own angle, so errors don't accumulate.
    for (int32_t k = 0; k < count; ++k) exact_turn(k, denominator, c[k], s[k]);
}

}  // namespace engine

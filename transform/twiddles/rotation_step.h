// The self-correcting rotation step shared by every recurrence of the engine.
#ifndef MIXEDRADIX_ROTATION_STEP_H
#define MIXEDRADIX_ROTATION_STEP_H

namespace engine {

// Turns (c, s) by the step angle phi, given as d = 1 - cos(phi) and
// e = sin(phi), then rescales the pair towards unit modulus: the rescaling
// factor is the first-order inverse square root of the squared modulus.
inline void advance_rotation(double& c, double& s, double d, double e) {
    constexpr double half = 0.5;
    const double t = c - (d * c + e * s);
    s = (e * c - d * s) + s;
    const double f = half / (t * t + s * s) + half;
    s = f * s;
    c = f * t;
}

// The square and cube of a unit rotation (c, s), as the radix-4 pass forms them.
inline void rotation_powers(double c, double s, double& c2, double& s2, double& c3, double& s3) {
    constexpr double two = 2.0;
    c2 = c * c - s * s;
    s2 = (two * c) * s;
    c3 = c2 * c - s2 * s;
    s3 = c2 * s + s2 * c;
}

}  // namespace engine

#endif

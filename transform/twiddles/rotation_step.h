// The self-correcting rotation step, and the one recurrence built on it: the
// passes run it into blocks at run time, plans capture it into tables, the
// real-series step runs it position by position, all through
// RotationRecurrence::run, so that a plan's table holds exactly the pairs
// the direct entry forms.
#ifndef MIXEDRADIX_ROTATION_STEP_H
#define MIXEDRADIX_ROTATION_STEP_H

#include <cstdint>

namespace engine {

// Turns (c, s) by the step angle phi, given as d = 1 - cos(phi) and
// e = sin(phi), then rescales the pair towards unit modulus: the rescaling
// factor f = (1 + 1/m) / 2 is the first-order inverse square root of the
// squared modulus m.
inline void advance_rotation(double& c, double& s, double d, double e) {
    constexpr double mean_weight = 0.5;  // f is the mean of 1 and 1/m
    const double t = c - (d * c + e * s);
    s = (e * c - d * s) + s;
    const double f = mean_weight / (t * t + s * s) + mean_weight;
    s = f * s;
    c = f * t;
}

// The square and cube of a unit rotation (c, s), as the radix-4 pass forms
// them (one value or lanes of them).
template <typename V>
inline __attribute__((always_inline)) void rotation_powers(const V& c, const V& s, V& c2, V& s2, V& c3, V& s3) {
    constexpr double double_angle = 2.0;  // sin(2x) = (2 cos x) sin x
    c2 = c * c - s * s;
    s2 = (double_angle * c) * s;
    c3 = c2 * c - s2 * s;
    s3 = c2 * s + s2 * c;
}

// The pairs of consecutive offsets (or positions): the pair of the next one
// in (c, s), each handed out and then advanced by the step (d, e).
struct RotationRecurrence {
    double c;
    double s;
    double d;  // 1 - cos(phi)
    double e;  // sin(phi)

    // Calls visit(b, c, s) with the pairs of the next `count` offsets, b = 0
    // .. count - 1, in order.
    template <typename Visit>
    void run(int32_t count, Visit&& visit) {
        walk<false>(count, visit);
    }

    // The same pairs and visits, each next pair formed before the visit of
    // the one before: for visits whose work can fill the wait of the step's
    // long chain of dependent operations (which order runs faster depends on
    // the visit: the passes' visits run best after, the real-series step's
    // before).
    template <typename Visit>
    void run_ahead(int32_t count, Visit&& visit) {
        walk<true>(count, visit);
    }

    // Writes the pairs of the next `count` offsets to c_out, s_out (a plan's
    // table or a pass's block).
    void write(int32_t count, double* c_out, double* s_out) {
        run(count, [c_out, s_out](int32_t b, double pair_c, double pair_s) {
            c_out[b] = pair_c;
            s_out[b] = pair_s;
        });
    }

  private:
    template <bool ahead, typename Visit>
    void walk(int32_t count, Visit& visit) {
        // The pair in locals: what visit stores cannot alias them, so they
        // stay in registers along the serial chain.
        double pair_c = c;
        double pair_s = s;
        const double step_d = d;
        const double step_e = e;
        for (int32_t b = 0; b < count; ++b) {
            const double this_c = pair_c;
            const double this_s = pair_s;
            if constexpr (!ahead) visit(b, this_c, this_s);
            advance_rotation(pair_c, pair_s, step_d, step_e);
            if constexpr (ahead) visit(b, this_c, this_s);
        }
        c = pair_c;
        s = pair_s;
    }
};

// The recurrence of a pass from offset `first` (0 or 1) on: offset 0 is
// (1, 0), offset 1 the step itself, (1 - d, e), which is not rescaled.
inline RotationRecurrence recurrence_from(int32_t first, double d, double e) {
    if (first == 0) return RotationRecurrence{1.0, 0.0, d, e};
    return RotationRecurrence{1.0 - d, e, d, e};
}

}  // namespace engine

#endif

// Odd-factor passes: the double entries of odd_pass.h.
#include "transform/kernels/odd_pass.h"

namespace engine {

bool use_last_odd_pass = true;

// Replaces every group of 3 elements spaced span apart by its 3-point
// transform (sign of the exponent from sin120).
void pass_factor3(TransformState& st, double* real_part, double* imag_part, const WorkShare& share) {
    run_sweep<3>(st, nullptr, real_part, imag_part, st.sin120, share);
}

// Replaces every group of 5 elements spaced span apart by its 5-point
// transform (sign of the exponent from sin72).
void pass_factor5(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                  const WorkShare& share) {
    run_sweep<5>(st, tables, real_part, imag_part, fifths<double>(st, tables), share);
}

void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              const WorkShare& share) {
    odd_pass(st, tables, real_part, imag_part, share);
}

}  // namespace engine

// A radix-4 pass and the radix-2 pass after it as one sweep, on double
// data, and the plan's rows for it.
#include "transform/kernels/fused_radix42_body.h"
#include "transform/twiddles/rotation_factors.h"
#include "transform/twiddles/rotation_step.h"

namespace engine {

void fused_radix42_sweep(const FusedRadix42Step& step, double* real_part, double* imag_part,
                         const WorkShare& share) {
    fused_radix42_passes(step, real_part, imag_part, share);
}

bool fill_fused42_rows(const TransformState& st, const PlanTables& tables, int32_t k, int32_t points, double* c,
                       double* s) {
    const int32_t eighth = points / 8;
    const int32_t quarter = points / 4;
    // w, w^2, w^3 of the radix-4 pass's offsets 0 .. L/4 - 1: rows 0 .. 2
    // for offsets below L/8, rows 3 .. 5 for those above.
    auto put = [&](int32_t j, int32_t m, double wc, double ws) {
        const int32_t row = (j < eighth ? 0 : 3) + m;
        c[row * eighth + j % eighth] = wc;
        s[row * eighth + j % eighth] = ws;
    };
    if (tables.accurate) {
        const ExactFactors view{&tables, tables.exact_n / points};
        for (int32_t j = 0; j < quarter; ++j) {
            for (int32_t m = 0; m < 3; ++m) {
                double wc = 0;
                double ws = 0;
                view.multiples(j, 1, m + 1, &wc, &ws);
                put(j, m, wc, ws);
            }
        }
    } else {
        // The captured pairs, the powers formed as the pass forms them.
        const double* tc = tables.pass_c[k];
        const double* ts = tables.pass_s[k];
        for (int32_t j = 0; j < quarter; ++j) {
            double c2 = 0, s2 = 0, c3 = 0, s3 = 0;
            rotation_powers(tc[j], ts[j], c2, s2, c3, s3);
            put(j, 0, tc[j], ts[j]);
            put(j, 1, c2, s2);
            put(j, 2, c3, s3);
        }
    }
    // The sweep turns every radix-4 butterfly but offset 0's, as the pass
    // does where the sine is not 0.
    for (int32_t j = 0; j < quarter; ++j) {
        const double sine = s[(j < eighth ? 0 : 3) * eighth + j % eighth];
        if ((sine == 0.0) != (j == 0)) return false;
    }
    // The radix-2 pass over L/4 points, its offsets 0 .. L/8 - 1.
    TransformState at = st;
    at.factor_index = k + 2;
    const Radix2Pairs<double> pairs = radix2_pairs(at, tables, quarter, static_cast<const double*>(nullptr));
    c[6 * eighth] = 1;
    s[6 * eighth] = 0;
    for (int32_t j = 1; j < eighth; ++j) pass_pair(pairs, j, c[6 * eighth + j], s[6 * eighth + j]);
    return true;
}

}  // namespace engine

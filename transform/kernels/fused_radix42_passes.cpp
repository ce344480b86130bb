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
    const int32_t rows = fused42_row_count(tables.accurate);
    const int32_t powers = tables.accurate ? 3 : 1;  // w, w^2, w^3 or w alone
    // The radix-4 pass's offsets 0 .. L/4 - 1: the first rows for offsets
    // below L/8, the next for those above.
    auto put = [&](int32_t j, int32_t m, double wc, double ws) {
        const int32_t row = (j < eighth ? 0 : powers) + m;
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
        // The captured pairs; the sweep forms the powers as the pass does.
        const double* tc = tables.pass_c[k];
        const double* ts = tables.pass_s[k];
        for (int32_t j = 0; j < quarter; ++j) put(j, 0, tc[j], ts[j]);
    }
    // The sweep turns every radix-4 butterfly but offset 0's, as the pass
    // does where the sine is not 0.
    for (int32_t j = 0; j < quarter; ++j) {
        const double sine = s[(j < eighth ? 0 : powers) * eighth + j % eighth];
        if ((sine == 0.0) != (j == 0)) return false;
    }
    // The radix-2 pass over L/4 points, its offsets 0 .. L/8 - 1.
    TransformState at = st;
    at.factor_index = k + 2;
    const Radix2Pairs<double> pairs = radix2_pairs(at, tables, quarter, static_cast<const double*>(nullptr));
    const int32_t radix2 = (rows - 1) * eighth;
    c[radix2] = 1;
    s[radix2] = 0;
    for (int32_t j = 1; j < eighth; ++j) pass_pair(pairs, j, c[radix2 + j], s[radix2 + j]);
    return true;
}

}  // namespace engine

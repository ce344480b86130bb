// Butterfly sweep for the odd prime factors from 7 to 23: the double entry
// of general_odd_pass.h and the record's own tables.
#include "transform/kernels/general_odd_pass.h"

#include <cmath>

namespace engine {

thread_local constinit long odd_table_builds = 0;
bool use_fixed_odd_sweep = true;

using Table = OneBased<double>;

// Fills entries 1 .. f of the tables with cos and sin of k * full_turn / f:
// entries 1 .. h by angle addition, f - k as the mirror of k, entry f exact.
void build_odd_tables(TransformState& st, int32_t f) {
    const Table cos_entry{st.odd_cos_table};
    const Table sin_entry{st.odd_sin_table};
    st.table_factor = f;
    odd_table_builds = odd_table_builds + 1;
    const double alpha = st.full_turn / f;
    const double c1 = std::cos(alpha);
    const double s1 = std::sin(alpha);
    cos_entry(f) = 1.0;
    sin_entry(f) = 0.0;
    int32_t j = 1;
    int32_t k = f;
    do {
        cos_entry(j) = cos_entry(k) * c1 + sin_entry(k) * s1;
        sin_entry(j) = cos_entry(k) * s1 - sin_entry(k) * c1;
        k = k - 1;
        cos_entry(k) = cos_entry(j);
        sin_entry(k) = -sin_entry(j);
        j = j + 1;
    } while (j < k);
}

void pass_general_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                      int32_t group_span, const WorkShare& share) {
    general_odd_pass(st, tables, real_part, imag_part, group_span, share);
}

bool pass_fixed_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                    int32_t group_span, const WorkShare& share, bool turned) {
    const int32_t k = st.factor_index - 1;  // turned: the plan holds the pass's member table
    return general_odd_pass(st, tables, real_part, imag_part, group_span, share, true,
                            turned ? tables->member_c[k] : nullptr, turned ? tables->member_s[k] : nullptr);
}

}  // namespace engine

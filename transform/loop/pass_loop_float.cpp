// The pass loop on float data.
#include "transform/loop/pass_loop.h"
#include "transform/loop/pass_loop_body.h"

namespace engine {

// The pass of the record's next factor, as the double run_pass picks it.
void run_pass(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
              int16_t direction, const WorkShare& share) {
    const int32_t f = st.factors[st.factor_index - 1];
    if (f == 2 && radix2_passes_fuse<float>(st, tables)) {
        run_fused_radix2(st, *tables, real_part, imag_part, share);
    } else if (f == 2) {
        pass_factor2(st, tables, real_part, imag_part, share);
    } else if (f == 4) {
        pass_factor4(st, tables, direction, real_part, imag_part, share);
    } else {
        pass_odd(st, tables, real_part, imag_part, share);
    }
}

void transform_served(const PlanTables* tables, float* real_part, float* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved) {
    TransformState st;
    transform_on_record(st, tables, real_part, imag_part, total_count, length, span_count, direction, interleaved);
}

}  // namespace engine

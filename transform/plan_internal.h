// The plan record behind the opaque mixedradix_plan, and the engine entry
// that plans run.
#ifndef MIXEDRADIX_PLAN_INTERNAL_H
#define MIXEDRADIX_PLAN_INTERNAL_H

#include "mixedradix/mixedradix.h"
#include "transform/engine_internal.h"

namespace engine {

enum class plan_kind { complex, real };

// The status that plan creation returns for these arguments.
int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags);

// run_transform for arguments already found served: never ends the process.
void transform_served(double* real_part, double* imag_part, int32_t total_count, int32_t length,
                      int32_t span_count, int16_t direction);

}  // namespace engine

struct mixedradix_plan {
    engine::plan_kind kind;
    int32_t total_count;
    int32_t length;
    int32_t span_count;
    int16_t direction;
    unsigned flags;
};

#endif

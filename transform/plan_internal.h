// The plan record behind the opaque mixedradix_plan, and the engine entries
// that plans run.
#ifndef MIXEDRADIX_PLAN_INTERNAL_H
#define MIXEDRADIX_PLAN_INTERNAL_H

#include <cstddef>

#include "mixedradix/mixedradix.h"
#include "transform/chirp_plan.h"
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"

namespace engine {

enum class plan_kind { complex, real };

// The status that plan creation returns for these arguments.
int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags);

// run_transform for arguments already found served, with rotation factors
// from the tables (null: from the recurrence); never ends the process.
void transform_served(const PlanTables* tables, double* real_part, double* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved = false);

// Captures of the recurrences, in the order the passes consume them.
void capture_factor2_pairs(double d, double e, int32_t distinct, double* c_out, double* s_out);
void capture_factor4_pairs(double d, double e, int32_t offsets, double* c_out, double* s_out);
void capture_rotation_bases(double d, double e, int32_t offsets, double* c_out, double* s_out);

}  // namespace engine

struct mixedradix_plan {
    engine::plan_kind kind;
    int32_t total_count;
    int32_t length;
    int32_t span_count;
    int16_t direction;
    unsigned flags;
    bool serves_interleaved;     // the doubled element numbers of interleaved data fit
    engine::PlanTables tables;   // the complex transform's rotation factors
    const double* real_c;        // real plans: the real-series step's pairs, positions 0 .. N/2
    const double* real_s;
    double* storage;             // every table above, one allocation
    std::size_t storage_doubles;
    engine::chirp_plan* chirp;  // lengths the passes do not serve; null otherwise
};

#endif

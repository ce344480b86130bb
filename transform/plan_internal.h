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

// The status that plan creation returns for these arguments; the
// direction's magnitude is the stride, as run_transform reads it.
int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags);

// Builds the plan of run_transform(..., total_count, length, span_count,
// direction) for any stride |direction| (the 1.x entry allows only 1); the
// engine plans of the rank-n plans are made here.
int create_strided_plan(mixedradix_plan** plan, int32_t total_count, int32_t length, int32_t span_count,
                        int16_t direction, unsigned flags);

class ThreadPool;  // the plan's worker threads (thread_pool.h)

// Executes an engine plan (complex, real or any-length) on parts whose
// positions are `step` doubles apart (1 split, 2 interleaved), on `pool`
// (already acquired by the caller, or null: the calling thread alone) when
// the transform is large enough; work: mixedradix_plan_work_size doubles or
// null (the plan's own buffer, locked). A complex plan the passes serve may
// be run on its first total_count elements only (a multiple of its span; 0:
// all of them), as its threads run shares of its blocks: the same bits.
void run_planned(const mixedradix_plan& plan, double* real_part, double* imag_part, int step, ThreadPool* pool,
                 double* work, int32_t total_count = 0);

struct layered_plan;  // a rank-n plan's program (plan_v2/layered_plan.h)
std::size_t layered_bytes(const layered_plan& plan);
void layered_destroy(layered_plan* plan);

// run_transform for arguments already found served, with rotation factors
// from the tables (null: from the recurrence); never ends the process.
void transform_served(const PlanTables* tables, double* real_part, double* imag_part, int32_t total_count,
                      int32_t length, int32_t span_count, int16_t direction, bool interleaved = false);

// The record at the start of the passes: the plan's prepared record (its
// extent set for total_count elements) or a fresh set-up and factorization.
void prepare_record(TransformState& st, const PlanTables* tables, int32_t total_count, int32_t length,
                    int32_t span_count, int16_t direction, bool interleaved);

// One pass in two steps, so that a plan's threads can share the second:
// begin_pass prepares the record (step angle, cursor, factor position),
// run_pass performs the share of the pass on it.
void begin_pass(TransformState& st, const PlanTables* tables);
void run_pass(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              int16_t direction, const WorkShare& share);

// When the plan's threads take part: transforms of at least minimum_elements
// elements, tasks of at least units_per_task inner units of a pass,
// positions_per_task real-series positions or moves_per_task element moves
// of the reordering (each at least 1), up to tasks_per_thread tasks per
// thread. Tests change them to split small transforms finely; set them
// before any plan executes.
struct PoolTuning {
    int32_t minimum_elements;
    int64_t units_per_task;
    int64_t positions_per_task;
    int32_t tasks_per_thread;
    int64_t moves_per_task;
};
extern PoolTuning pool_tuning;

// True when a transform of this many elements gains from the plan's threads.
bool pool_pays(int32_t elements);

// transform_served and real_series_core with their work shared among the
// pool's threads (null pool: on the calling thread); the same bits.
void transform_on_pool(ThreadPool* pool, const PlanTables* tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                       bool interleaved);
void real_series_on_pool(ThreadPool* pool, double* real_part, double* imag_part, int32_t step, int32_t n,
                         int16_t direction, const double* table_c, const double* table_s);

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
    engine::ThreadPool* pool;   // the plan's threads; null: every call on its caller alone
    engine::layered_plan* layered;  // a rank-n plan (mixedradix_plan_dft and its kin); null for the 1.x plans
};

#endif

// The plan record behind the opaque mixedradix_plan, plans of the lengths
// the passes serve (built, run, released), and the engine entries that
// plans run. The plan layer above (engine_plan.h) adds the convolutions and
// the threads; nothing here reaches up to it.
#ifndef MIXEDRADIX_PLAN_INTERNAL_H
#define MIXEDRADIX_PLAN_INTERNAL_H

#include <cstddef>

#include "mixedradix/mixedradix.h"
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"

namespace engine {

enum class plan_kind { complex, real };

struct chirp_plan;  // a convolution for lengths the passes do not serve (chirp_plan.h)

// The status of arguments for the passes alone (no flags): MIXEDRADIX_OK
// when they serve them, otherwise the refusal (length, arguments, prime
// factor, square-free product).
int served_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction);

// Builds the plan record of arguments served_status accepted: the passes'
// rotation factors (faithful: captured from the recurrence; accurate, with
// MIXEDRADIX_ACCURATE in flags: correctly rounded) and prepared records;
// real plans add the real-series pairs. No threads, no convolution. Returns
// MIXEDRADIX_OK or MIXEDRADIX_ERROR_MEMORY (then *plan is untouched).
int build_served_plan(mixedradix_plan** plan, plan_kind kind, int32_t total_count, int32_t length,
                      int32_t span_count, int16_t direction, unsigned flags);

// Heap bytes of a record and its tables (not its convolution's or threads').
std::size_t record_bytes(const mixedradix_plan& plan);

// Frees a record and its tables (null: nothing); its convolution and
// threads, if any, are already gone.
void release_record(mixedradix_plan* plan);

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

class ThreadPool;  // the plan's worker threads (thread_pool.h)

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

// The cache-sized units a plan's transform runs in, on one thread and on
// each of the plan's threads: cached_elements elements (both parts) are
// kept in a core's cache through the passes (calls of whole rows, ranges
// of columns, batches of groups); column ranges hold a multiple of
// columns_at_least columns; one-dimensional transforms of at most
// whole_last_pass_points points keep their last pass whole on one thread
// (it does the reordering itself there). Tests shrink them to cut small
// transforms into many units; set them before any plan executes.
struct BlockTuning {
    int32_t cached_elements;
    int32_t columns_at_least;
    int32_t whole_last_pass_points;
};
extern BlockTuning block_tuning;

// transform_served and real_series_core with their work shared among the
// pool's threads (null pool: on the calling thread), in cache-sized units;
// the same bits.
void transform_on_pool(ThreadPool* pool, const PlanTables* tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                       bool interleaved);
void real_series_on_pool(ThreadPool* pool, double* real_part, double* imag_part, int32_t step, int32_t n,
                         int16_t direction, const double* table_c, const double* table_s);

// Runs a plan whose passes serve its length (no chirp plan) on parts whose
// positions are `step` doubles apart (1: split arrays, 2: interleaved
// pairs), on the pool's threads (null: on the calling thread alone). The
// caller holds the pool.
void run_plan_on(ThreadPool* pool, const mixedradix_plan& plan, double* real_part, double* imag_part,
                 int16_t step);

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
};

#endif

// A transform's work shared among a plan's threads, in cache-sized units:
// the schedules and their tuning.
#ifndef MIXEDRADIX_POOL_TRANSFORM_H
#define MIXEDRADIX_POOL_TRANSFORM_H

#include <cstdint>

#include "transform/twiddles/plan_tables.h"

namespace engine {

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

// A double plan's transform of total_count elements by its step list for
// the form (tables.steps), and real_series_core, with their work shared
// among the pool's threads (null pool: on the calling thread), in
// cache-sized units; the same bits.
void transform_on_pool(ThreadPool* pool, const PlanTables& tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t span_count, bool interleaved);
void real_series_on_pool(ThreadPool* pool, double* real_part, double* imag_part, int32_t step, int32_t n,
                         int16_t direction, const double* table_c, const double* table_s);

}  // namespace engine

#endif

// A plan's transform and real-series step with their work shared among the
// plan's threads. Every butterfly, rotation and real-series pair gets exactly
// the operations and rotation pairs it gets on one thread, so the results are
// the same bits; only who performs it, and when, changes.
#include "transform/plan_internal.h"

#include "realseries/real_series_internal.h"
#include "transform/thread_pool.h"

namespace engine {

// Transforms of fewer elements than pool_tuning.minimum_elements run on the
// calling thread alone: waking the workers and the waits between passes
// cost more than they save there (the threads benchmark measures it). No
// task gets fewer than units_per_task inner units of a pass (butterflies of
// 2 to 23 elements), positions_per_task positions of the real-series step
// or moves_per_task element moves of the reordering; a thread gets
// tasks_per_thread tasks of a pass.
PoolTuning pool_tuning{1 << 15, 2048, 8192, 1, 16384};

namespace {

// Whole blocks of a multi-variable call go to the threads when they split
// evenly enough: a multiple of the threads, or at least this many per thread.
constexpr int32_t blocks_per_thread_for_any_split = 4;

// Elements (both parts: 16 bytes each) that one call or range of columns
// keeps in a core's cache through its passes: 256 KiB.
constexpr int32_t cached_elements = 16384;
// Columns of a range come in multiples of this (a 64-byte line of doubles).
constexpr int64_t columns_per_range_at_least = 8;
constexpr int64_t page_bytes = 4096;
// Groups per thread from which the later passes run group by group, and the
// tasks per thread they are cut into (whoever is free takes the next).
constexpr int64_t groups_per_thread_for_depth = 4;
constexpr int64_t tasks_per_thread_for_depth = 4;

// Inner units of the pass that begin_pass has just prepared (see WorkShare).
int64_t pass_inner_units(const TransformState& st, int32_t factor) {
    const int32_t columns = st.unit_step / st.stride;
    if (factor == 2) {
        const int32_t half_points = (st.span / 2) / st.unit_step;
        return static_cast<int64_t>(columns) * (half_points / 2 + 1);
    }
    return (st.span / factor) / st.stride;
}

// Tasks for `work` units on the pool: tasks_per_thread per thread, fewer
// when they would get less than `minimum` units each (but at least one).
int32_t task_count(const ThreadPool& pool, int64_t work, int64_t minimum) {
    const int64_t by_size = work / (minimum < 1 ? 1 : minimum);
    int64_t tasks = static_cast<int64_t>(pool.threads()) * pool_tuning.tasks_per_thread;
    if (tasks > ThreadPool::most_tasks) tasks = ThreadPool::most_tasks;
    if (by_size < tasks) tasks = by_size;
    return tasks < 1 ? 1 : static_cast<int32_t>(tasks);
}

// Units first .. last - 1 of a pass of `groups` groups of `units` inner units
// each, numbered group by group, as at most three shares: the tail of the
// first group, the whole groups, the head of the last one.
template <typename Visit>
void shares_of_range(int64_t first, int64_t last, int64_t units, Visit visit) {
    if (first >= last) return;
    int32_t group = static_cast<int32_t>(first / units);
    const int32_t inner = static_cast<int32_t>(first % units);
    const int32_t end_group = static_cast<int32_t>(last / units);
    const int32_t end_inner = static_cast<int32_t>(last % units);
    const int32_t whole_units = static_cast<int32_t>(units);
    if (inner != 0) {
        visit(WorkShare{group, group + 1, inner, group == end_group ? end_inner : whole_units});
        if (group == end_group) return;
        group = group + 1;
    }
    if (end_group > group) visit(WorkShare{group, end_group, 0, whole_units});
    if (end_inner > 0) visit(WorkShare{end_group, end_group + 1, 0, end_inner});
}

// Runs the prepared pass on the pool: the work (groups times inner units) cut
// into contiguous ranges, one per task, each range run on a copy of the
// record. The record afterwards is the copy that did the last units, which
// the one-thread order leaves exactly so.
void share_pass(ThreadPool& pool, TransformState& st, const PlanTables* tables, double* real_part,
                double* imag_part, int16_t direction) {
    const int32_t factor = st.factors[st.factor_index - 1];
    const int64_t groups = st.total_extent / st.span;
    const int64_t units = pass_inner_units(st, factor);
    const int64_t work = groups * units;
    const int32_t tasks = task_count(pool, work, pool_tuning.units_per_task);
    if (tasks == 1) {
        run_pass(st, tables, real_part, imag_part, direction, whole_work);
        return;
    }
    const TransformState prepared = st;
    auto task = [&](int32_t t) {
        shares_of_range(work * t / tasks, work * (t + 1) / tasks, units, [&](const WorkShare& share) {
            TransformState record = prepared;
            run_pass(record, tables, real_part, imag_part, direction, share);
            if (share.group_end == groups && share.inner_end == units) st = record;
        });
    };
    pool.run(tasks, task);
}

// Once the groups of a pass are small and many, they are independent
// transforms for every later pass: the group range [g0, g1) of one pass is
// [g0 f, g1 f) of the next (f the factor between). Each task takes a range
// of groups and runs it, a cache-sized batch of groups at a time, through
// this and every later pass, with no wait between passes. The butterflies
// and rotations are those of one thread; the record ends as the range with
// the last groups leaves it (the values of the last group in the odd
// passes' work areas, as on one thread).
bool remaining_passes_pay(const TransformState& st, int threads) {
    const int64_t groups = st.total_extent / st.span;
    return st.span / st.stride <= cached_elements && groups >= groups_per_thread_for_depth * threads;
}

void share_remaining_passes(ThreadPool& pool, TransformState& st, const PlanTables* tables, double* real_part,
                            double* imag_part, int16_t direction) {
    const TransformState prepared = st;  // begin_pass done for the first of them
    const int32_t groups = st.total_extent / st.span;
    const int32_t batch = cached_elements / (st.span / st.stride) > 1 ? cached_elements / (st.span / st.stride) : 1;
    int64_t tasks = static_cast<int64_t>(pool.threads()) * tasks_per_thread_for_depth;
    if (tasks > groups) tasks = groups;
    auto task = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(groups * t / tasks);
        const int32_t last = static_cast<int32_t>(groups * (t + 1) / tasks);
        for (int32_t g = first; g < last; g += batch) {
            const int32_t g_end = last - g < batch ? last : g + batch;
            TransformState record = prepared;
            WorkShare share = whole_work;
            share.group_begin = g;
            share.group_end = g_end;
            for (;;) {
                const int32_t f = record.factors[record.factor_index - 1];
                run_pass(record, tables, real_part, imag_part, direction, share);
                if (record.passes_finished) break;
                begin_pass(record, tables);
                share.group_begin *= f;
                share.group_end *= f;
            }
            if (g_end == groups) st = record;
        }
    };
    pool.run(static_cast<int32_t>(tasks), task);
}

// Whole blocks of span_count elements (the transforms of a multi-variable
// call) to the threads: each block is a call of its own on the same tables,
// reordering included. A task's blocks go in calls of at most
// cached_elements elements (one block at least), so that every pass of a
// call finds its data in the cache.
void share_blocks(ThreadPool& pool, const PlanTables* tables, double* real_part, double* imag_part,
                  int32_t blocks, int32_t length, int32_t span_count, int16_t direction, bool interleaved) {
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    const int64_t block_doubles = stride * span_count;
    const int32_t tasks = task_count(pool, blocks, 1);
    const int32_t per_call = span_count >= cached_elements ? 1 : cached_elements / span_count;
    auto task = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(static_cast<int64_t>(blocks) * t / tasks);
        const int32_t last = static_cast<int32_t>(static_cast<int64_t>(blocks) * (t + 1) / tasks);
        for (int32_t b = first; b < last; b += per_call) {
            const int32_t count = last - b < per_call ? last - b : per_call;
            transform_served(tables, real_part + b * block_doubles, imag_part + b * block_doubles,
                             count * span_count, length, span_count, direction, interleaved);
        }
    };
    pool.run(tasks, task);
}

// Calls with many columns (a dimension with others inside it) whose factors
// are all 2 and 4 and whose reordering has no square-free stage: the
// columns are independent transforms, so each task takes a range of
// columns through every pass and the reordering, with no wait between
// passes and its data in the cache (calls of one block: a dimension with
// none outside it). Every butterfly and exchange is the one of one thread;
// the record ends as the last range leaves it.
//
// Columns per range: about cached_elements elements, whole cache lines of
// columns, and at least a page of each row (a range's rows lie far apart,
// each in a page of its own). 0 when the call does not qualify or has too
// few columns to give every thread a range.
int64_t columns_per_range(const TransformState& prepared, int32_t length, int threads) {
    const int64_t columns = prepared.unit_step / prepared.stride;
    for (int32_t i = 0; i < prepared.factor_count; ++i) {
        if (prepared.factors[i] != 2 && prepared.factors[i] != 4) return 0;
    }
    if (2 * prepared.square_factor_count + 1 < prepared.factor_count) return 0;
    int64_t per_range = cached_elements / length;
    per_range = (per_range + columns_per_range_at_least - 1) / columns_per_range_at_least * columns_per_range_at_least;
    const int64_t page_columns = page_bytes / (static_cast<int64_t>(sizeof(double)) * prepared.stride);
    if (per_range < page_columns) per_range = page_columns;
    while ((columns + per_range - 1) / per_range > ThreadPool::most_tasks) per_range *= 2;
    return columns >= per_range * threads ? per_range : 0;
}

void share_columns(ThreadPool& pool, TransformState& st, const PlanTables* tables, double* real_part,
                   double* imag_part, int32_t length, int16_t direction, int64_t per_range) {
    const TransformState prepared = st;
    const int32_t columns = st.unit_step / st.stride;
    const int64_t ranges = (columns + per_range - 1) / per_range;
    auto task = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(t * per_range);
        const int32_t last = first + per_range < columns ? static_cast<int32_t>(first + per_range) : columns;
        double* re = real_part;
        double* im = imag_part;
        TransformState record = prepared;
        WorkShare share = whole_work;
        share.column_begin = first;
        share.column_end = last;
        do {
            begin_pass(record, tables);
            run_pass(record, tables, re, im, direction, share);
        } while (!record.passes_finished);
        // The exchanges of these columns alone (one block: a unit is a column).
        const auto only_these = [](void* range, int64_t, int64_t, void* body_context, ShareRunner::Body body) {
            const int64_t* bounds = static_cast<const int64_t*>(range);
            body(body_context, bounds[0], bounds[1]);
        };
        int64_t bounds[2] = {first, last};
        const ShareRunner runner{bounds, only_these};
        reorder_result(record, prepared.variable_extent / prepared.stride, length, re, im, &runner);
        if (last == columns) st = record;
    };
    pool.run(static_cast<int32_t>(ranges), task);
}

// The reordering's shares on the pool (see ShareRunner): contiguous ranges
// of units, as many tasks as the moves allow, at most one per unit.
void run_reorder_shares(void* context, int64_t units, int64_t unit_moves, void* body_context,
                        ShareRunner::Body body) {
    ThreadPool& pool = *static_cast<ThreadPool*>(context);
    int64_t tasks = task_count(pool, units * (unit_moves < 1 ? 1 : unit_moves), pool_tuning.moves_per_task);
    if (tasks > units) tasks = units;
    if (tasks <= 1) {
        body(body_context, 0, units);
        return;
    }
    auto task = [&](int32_t t) { body(body_context, units * t / tasks, units * (t + 1) / tasks); };
    pool.run(static_cast<int32_t>(tasks), task);
}

}  // namespace

bool pool_pays(int32_t elements) { return elements >= pool_tuning.minimum_elements; }

void transform_on_pool(ThreadPool* pool, const PlanTables* tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                       bool interleaved) {
    if (pool == nullptr) {
        transform_served(tables, real_part, imag_part, total_count, length, span_count, direction, interleaved);
        return;
    }
    const int32_t blocks = total_count / span_count;
    const int32_t threads = pool->threads();
    if (blocks >= threads && (blocks % threads == 0 || blocks >= blocks_per_thread_for_any_split * threads)) {
        share_blocks(*pool, tables, real_part, imag_part, blocks, length, span_count, direction, interleaved);
        return;
    }
    TransformState st;
    prepare_record(st, tables, total_count, length, span_count, direction, interleaved);
    const int64_t per_range = blocks == 1 ? columns_per_range(st, length, threads) : 0;
    if (per_range > 0) {
        share_columns(*pool, st, tables, real_part, imag_part, length, direction, per_range);
        if (record_observer != nullptr) record_observer(st);
        return;
    }
    do {
        begin_pass(st, tables);
        if (remaining_passes_pay(st, threads)) {
            share_remaining_passes(*pool, st, tables, real_part, imag_part, direction);
            break;
        }
        share_pass(*pool, st, tables, real_part, imag_part, direction);
    } while (!st.passes_finished);
    const ShareRunner runner{pool, run_reorder_shares};
    reorder_result(st, total_count, length, real_part, imag_part, &runner);  // served: never refused
    if (record_observer != nullptr) record_observer(st);
}

void real_series_on_pool(ThreadPool* pool, double* real_part, double* imag_part, int32_t step, int32_t n,
                         int16_t direction, const double* table_c, const double* table_s) {
    const int64_t positions = static_cast<int64_t>(n / 2) + 1;
    const int32_t tasks = pool == nullptr ? 1 : task_count(*pool, positions, pool_tuning.positions_per_task);
    if (tasks == 1) {
        real_series_core(real_part, imag_part, step, n, direction, table_c, table_s);
        return;
    }
    auto task = [&](int32_t t) {
        real_series_positions(real_part, imag_part, step, n, direction, table_c, table_s,
                              static_cast<int32_t>(positions * t / tasks),
                              static_cast<int32_t>(positions * (t + 1) / tasks));
    };
    pool->run(tasks, task);
}

}  // namespace engine

// A plan's transform and real-series step in cache-sized units, on the
// calling thread alone or shared among the plan's threads: calls of whole
// rows or blocks (the transforms of a multi-variable call) and batches of
// groups (the later passes of a large transform), each through every pass
// before the next, and on several threads ranges of columns (a dimension
// with others inside it). Every
// butterfly, rotation and real-series pair gets exactly the operations and
// rotation pairs of the unblocked order, so the results are the same bits;
// only who performs it, and when, changes.
#include "transform/threads/pool_transform.h"

#include "transform/loop/pass_loop.h"
#include "transform/loop/plan_steps.h"

#include "realseries/real_series_internal.h"
#include "transform/threads/thread_pool.h"
#include "transform/twiddles/rotation_block.h"

namespace engine {

// Transforms of fewer elements than pool_tuning.minimum_elements run on the
// calling thread alone: waking the workers and the waits between passes
// cost more than they save there (the threads benchmark measures it). No
// task gets fewer than units_per_task inner units of a pass (butterflies of
// 2 to 23 elements), positions_per_task positions of the real-series step
// or moves_per_task element moves of the reordering; a thread gets
// tasks_per_thread tasks of a pass, whoever is free taking the next (on a
// shared machine four measured faster than one: 1024 x 1024 and 2^20 on six
// threads by 8 to 22 %, as a thread kept off its core holds up a pass by a
// quarter of its share).
PoolTuning pool_tuning{1 << 15, 2048, 8192, 4, 16384};

// 16384 elements of both parts (16 bytes each) take 256 KiB of a core's
// cache; a column range's loads are whole 64-byte lines of doubles; the
// last radix-4 pass reorders transforms of up to 2^18 points (pass_factor4).
BlockTuning block_tuning{16384, 8, 1 << 18};

namespace {

// Who runs a schedule's tasks: the plan's pool, or the calling thread alone
// (no pool), which runs the same tasks one after the other.
struct Crew {
    ThreadPool* pool;
    int threads() const { return pool == nullptr ? 1 : pool->threads(); }
    template <typename F>
    void run(int32_t tasks, F& task) const {
        if (pool == nullptr) {
            for (int32_t t = 0; t < tasks; ++t) task(t);
            return;
        }
        pool->run(tasks, task);
    }
};
constexpr Crew calling_thread{nullptr};

void transform_on_crew(const Crew& crew, const PlanTables& tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t span_count, bool interleaved);

// Whole blocks of a multi-variable call go to the threads when they split
// evenly enough: a multiple of the threads, or at least this many per thread.
// Given enough blocks, each thread's share is cut into tasks_per_thread_for_blocks
// tasks, whoever is free taking the next: a thread the system keeps off its
// core for a while then delays the call by one small task, not a sixth.
constexpr int32_t blocks_per_thread_for_any_split = 4;
constexpr int32_t tasks_per_thread_for_blocks = 4;

constexpr int64_t page_bytes = 4096;
// Calls of whole rows (a unit-stride dimension) hold at most this many
// elements: the reordering of a call of several rows exchanges each point
// pair in every row, and rows far apart share the first-level cache's sets.
// Rows from single_row_length on go one per call, whose last radix-4 pass
// can do the reordering itself.
constexpr int32_t row_call_elements = 2048;
constexpr int32_t single_row_length = 1024;
// Groups per thread from which the later passes run group by group, and the
// tasks per thread they are cut into (whoever is free takes the next). On
// several threads a group may hold up to this many cache units (a core's
// 1 MiB second-level cache holds four): the column dimension of 1024 x 1024
// then saves a pass over the whole array and the wait after it (groups of
// 64 rows of 1024, a contiguous 1 MiB), which costs more than the groups'
// uneven share (16 groups on 6 threads).
constexpr int64_t groups_per_thread_for_depth = 2;
constexpr int64_t tasks_per_thread_for_depth = 4;
constexpr int64_t threaded_group_units = 4;

// Tasks for `work` units on the pool: tasks_per_thread per thread, fewer
// when they would get less than `minimum` units each (but at least one).
int32_t task_count(const Crew& crew, int64_t work, int64_t minimum) {
    if (crew.pool == nullptr) return 1;
    const int64_t by_size = work / (minimum < 1 ? 1 : minimum);
    int64_t tasks = static_cast<int64_t>(crew.threads()) * pool_tuning.tasks_per_thread;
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

// Runs the step that enter_step prepared on the pool: its work (groups
// times inner units) cut into contiguous ranges, one per task (ranges of
// whole groups for the fused sweeps), each range run on a copy of the
// record. The record afterwards is the copy that did the last units, which
// the one-thread order leaves exactly so.
void share_step(const Crew& crew, const PassStep& step, TransformState& st, const PlanTables& tables,
                double* real_part, double* imag_part) {
    const int64_t groups = st.total_extent / step.span;
    const int64_t units = step.inner_units;
    const int64_t work = groups * units;
    const int32_t tasks = task_count(crew, work, pool_tuning.units_per_task);
    if (tasks == 1) {
        step.entry(step, st, tables, real_part, imag_part, whole_work);
        return;
    }
    const TransformState prepared = st;
    if (step.whole_groups) {
        const int32_t group_tasks = tasks < groups ? tasks : static_cast<int32_t>(groups);
        auto group_task = [&](int32_t t) {
            TransformState record = prepared;
            WorkShare share = whole_work;
            share.group_begin = static_cast<int32_t>(groups * t / group_tasks);
            share.group_end = static_cast<int32_t>(groups * (t + 1) / group_tasks);
            step.entry(step, record, tables, real_part, imag_part, share);
            if (t == group_tasks - 1) st = record;
        };
        crew.pool->run(group_tasks, group_task);
        return;
    }
    auto task = [&](int32_t t) {
        shares_of_range(work * t / tasks, work * (t + 1) / tasks, units, [&](const WorkShare& share) {
            TransformState record = prepared;
            step.entry(step, record, tables, real_part, imag_part, share);
            if (share.group_end == groups && share.inner_end == units) st = record;
        });
    };
    crew.pool->run(tasks, task);
}

// Once the groups of a pass are small and many, they are independent
// transforms for every later pass: the group range [g0, g1) of one pass is
// [g0 f, g1 f) of the next (f the factor between). Each task takes a range
// of groups and runs it, a cache-sized batch of groups at a time, through
// this and every later pass, with no wait between passes. The butterflies
// and rotations are those of one thread; the record ends as the range with
// the last groups leaves it (the values of the last group in the odd
// passes' work areas, as on one thread). On several threads: once the groups
// fit a core's cache and every thread has two of them. On one thread: one
// task, once the groups fit the cache unit and there are at least two
// batches of them. Accurate plans qualify as they tabulate the factors of
// these passes at plan time (formed from the half table for every share, a
// batch of few groups formed them again for each batch, which at 2^24
// points cost more than the batches saved).
bool remaining_passes_pay(const TransformState& st, const PlanTables& tables, int threads) {
    const int64_t groups = st.total_extent / st.span;
    const int64_t group_elements = st.span / st.stride;
    if (threads > 1) {
        return group_elements <= threaded_group_units * block_tuning.cached_elements &&
               groups >= groups_per_thread_for_depth * threads;
    }
    if (group_elements > block_tuning.cached_elements) return false;
    // Accurate plans hold the factors of every pass of such groups
    // (accurate_rows4_offsets, member_table_pairs) unless the cache setting
    // is raised above them.
    if (tables.accurate && st.span / st.unit_step > 4 * accurate_rows4_offsets) return false;
    const int64_t elements = groups * group_elements;
    const bool one_row = st.total_extent == st.variable_extent && st.unit_step == st.stride;
    return elements > block_tuning.cached_elements && !(one_row && elements <= block_tuning.whole_last_pass_points);
}

void share_remaining_steps(const Crew& crew, const StepList& list, int32_t first_step, TransformState& st,
                           const PlanTables& tables, double* real_part, double* imag_part) {
    const TransformState prepared = st;  // enter_step done for the first of them
    const int32_t groups = st.total_extent / st.span;
    const int32_t group_elements = st.span / st.stride;
    const int32_t batch = block_tuning.cached_elements / group_elements > 1
                              ? block_tuning.cached_elements / group_elements
                              : 1;
    int64_t tasks = static_cast<int64_t>(crew.threads()) * (crew.pool == nullptr ? 1 : tasks_per_thread_for_depth);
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
            for (int32_t i = first_step; list.steps[i].kind != StepKind::reorder; ++i) {
                const PassStep& step = list.steps[i];
                if (i > first_step) enter_step(step, record);
                step.entry(step, record, tables, real_part, imag_part, share);
                // Groups per group of this step: the factor, or the product
                // of the fused passes' factors.
                const int32_t f = step.span / step.span_after;
                share.group_begin *= f;
                share.group_end *= f;
            }
            if (g_end == groups) st = record;
        }
    };
    crew.run(static_cast<int32_t>(tasks), task);
}

// Rows of `length` points (a unit-stride dimension) per call.
int32_t rows_per_call(int32_t length) {
    int32_t cached = block_tuning.cached_elements;
    if (cached > row_call_elements) cached = row_call_elements;
    if (length >= single_row_length || cached <= length) return 1;
    return cached / length;
}

// Whole blocks of span_count elements (the transforms of a multi-variable
// call) to the threads, or one after the other on one thread: each block is
// a call of its own on the same tables, reordering included. A task's
// blocks go in calls of at most cached_elements elements (one block at
// least), so that every pass of a call finds its data in the cache; a call
// of one larger block runs in ranges of columns or batches of groups.
void share_blocks(const Crew& crew, const StepList& list, const PlanTables& tables, double* real_part,
                  double* imag_part, int32_t blocks, int32_t span_count) {
    const int32_t length = list.length;
    const int16_t direction = list.steps[0].direction;
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    const int64_t block_doubles = stride * span_count;
    int32_t tasks = task_count(crew, blocks, 1);
    if (crew.pool != nullptr && static_cast<int64_t>(tasks) * tasks_per_thread_for_blocks <= blocks) {
        tasks *= tasks_per_thread_for_blocks;
    }
    const int32_t per_call = span_count == length ? rows_per_call(length)
                             : span_count >= block_tuning.cached_elements ? 1
                                                                          : block_tuning.cached_elements / span_count;
    auto task = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(static_cast<int64_t>(blocks) * t / tasks);
        const int32_t last = static_cast<int32_t>(static_cast<int64_t>(blocks) * (t + 1) / tasks);
        for (int32_t b = first; b < last; b += per_call) {
            const int32_t count = last - b < per_call ? last - b : per_call;
            transform_on_crew(calling_thread, tables, real_part + b * block_doubles, imag_part + b * block_doubles,
                              count * span_count, span_count, list.interleaved);
        }
    };
    crew.run(tasks, task);
}

// Calls with many columns (a dimension with others inside it) whose factors
// are all 2 and 4 (so the reordering has no square-free stage), on several
// threads: the columns are independent transforms, so each task takes a
// range of columns through every pass and the reordering, with no wait
// between passes and its data in the cache (calls of one block: a dimension
// with none outside it). Every butterfly and exchange is the one of one
// thread; the record ends as the last range leaves it. (The odd-factor
// passes and the rotation between passes run every column of their groups,
// so calls with odd factors run pass by pass.) One thread keeps to the
// passes across all columns: they read the rows in address order, while
// ranges of columns of rows a power of two apart meet in the cache's sets
// (the benchmark measured them no faster, and slower below 64 columns).
//
// Columns per range: about cached_elements elements, whole cache lines of
// columns, and at least a page of each row (a range's rows lie far apart,
// each in a page of its own). 0 when the call does not qualify or has too
// few columns to give every thread a range.
int64_t columns_per_range(const TransformState& prepared, int32_t length, int threads) {
    if (threads == 1) return 0;
    const int64_t columns = prepared.unit_step / prepared.stride;
    for (int32_t i = 0; i < prepared.factor_count; ++i) {
        if (prepared.factors[i] != 2 && prepared.factors[i] != 4) return 0;
    }
    if (2 * prepared.square_factor_count + 1 < prepared.factor_count) return 0;
    const int64_t line = block_tuning.columns_at_least;
    int64_t per_range = block_tuning.cached_elements / length;
    per_range = per_range <= line ? line : (per_range + line - 1) / line * line;
    const int64_t page_columns = page_bytes / (static_cast<int64_t>(sizeof(double)) * prepared.stride);
    if (per_range < page_columns) per_range = page_columns;
    while ((columns + per_range - 1) / per_range > ThreadPool::most_tasks) per_range *= 2;
    return columns >= per_range * threads ? per_range : 0;
}

void share_columns(const Crew& crew, const StepList& list, TransformState& st, const PlanTables& tables,
                   double* real_part, double* imag_part, int64_t per_range) {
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
        int32_t i = 0;
        for (; list.steps[i].kind != StepKind::reorder; ++i) {
            enter_step(list.steps[i], record);
            list.steps[i].entry(list.steps[i], record, tables, re, im, share);
        }
        // The exchanges of these columns alone (one block: a unit is a column).
        const auto only_these = [](void* range, int64_t, int64_t, void* body_context, ShareRunner::Body body) {
            const int64_t* bounds = static_cast<const int64_t*>(range);
            body(body_context, bounds[0], bounds[1]);
        };
        int64_t bounds[2] = {first, last};
        const ShareRunner runner{bounds, only_these};
        reorder_result(record, prepared.variable_extent / prepared.stride, list.length, re, im, &runner, &tables);
        if (last == columns) st = record;
    };
    crew.run(static_cast<int32_t>(ranges), task);
}

// The reordering's shares on the pool (see ShareRunner): contiguous ranges
// of units, as many tasks as the moves allow, at most one per unit.
void run_reorder_shares(void* context, int64_t units, int64_t unit_moves, void* body_context,
                        ShareRunner::Body body) {
    ThreadPool& pool = *static_cast<ThreadPool*>(context);
    int64_t tasks = task_count(Crew{&pool}, units * (unit_moves < 1 ? 1 : unit_moves), pool_tuning.moves_per_task);
    if (tasks > units) tasks = units;
    if (tasks <= 1) {
        body(body_context, 0, units);
        return;
    }
    auto task = [&](int32_t t) { body(body_context, units * t / tasks, units * (t + 1) / tasks); };
    pool.run(static_cast<int32_t>(tasks), task);
}

// The transform of one call in cache-sized units on the crew: on one thread
// the calls that fit the cache run as they are, larger ones in calls of
// whole blocks, ranges of columns or batches of groups; on several threads
// the same units shared out, or each pass shared when they are too few.
void transform_on_crew(const Crew& crew, const PlanTables& tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t span_count, bool interleaved) {
    const StepList& list = *tables.steps[interleaved ? 1 : 0];
    const int32_t threads = crew.threads();
    if (threads == 1 && total_count <= block_tuning.cached_elements) {
        run_steps(list, tables, real_part, imag_part, total_count);
        return;
    }
    const int32_t blocks = total_count / span_count;
    const bool blocks_split = threads == 1 ? blocks > 1
                                           : blocks >= threads && (blocks % threads == 0 ||
                                                                   blocks >= blocks_per_thread_for_any_split * threads);
    if (blocks_split) {
        share_blocks(crew, list, tables, real_part, imag_part, blocks, span_count);
        return;
    }
    TransformState st;
    prepare_record(st, &tables, total_count, list.length, span_count, list.steps[0].direction, interleaved);
    const int64_t per_range = blocks == 1 ? columns_per_range(st, list.length, threads) : 0;
    if (per_range > 0) {
        share_columns(crew, list, st, tables, real_part, imag_part, per_range);
        if (record_observer != nullptr) record_observer(st);
        return;
    }
    // On the calling thread alone every step but those batched by groups runs
    // whole (one task): interleaved data may stay in blocks until then.
    st.blocks_allowed = crew.pool == nullptr;
    for (int32_t i = 0; list.steps[i].kind != StepKind::reorder; ++i) {
        enter_step(list.steps[i], st);
        if (remaining_passes_pay(st, tables, threads)) {
            leave_blocks(st, real_part);
            share_remaining_steps(crew, list, i, st, tables, real_part, imag_part);
            break;
        }
        share_step(crew, list.steps[i], st, tables, real_part, imag_part);
    }
    const ShareRunner runner{crew.pool, run_reorder_shares, true};
    // Served: never refused.
    reorder_result(st, total_count, list.length, real_part, imag_part, crew.pool == nullptr ? nullptr : &runner,
                   &tables);
    if (record_observer != nullptr) record_observer(st);
}

}  // namespace

bool pool_pays(int32_t elements) { return elements >= pool_tuning.minimum_elements; }

void transform_on_pool(ThreadPool* pool, const PlanTables& tables, double* real_part, double* imag_part,
                       int32_t total_count, int32_t span_count, bool interleaved) {
    transform_on_crew(Crew{pool}, tables, real_part, imag_part, total_count, span_count, interleaved);
}

void real_series_on_pool(ThreadPool* pool, double* real_part, double* imag_part, int32_t step, int32_t n,
                         int16_t direction, const double* table_c, const double* table_s) {
    const int64_t positions = static_cast<int64_t>(n / 2) + 1;
    const int32_t tasks = task_count(Crew{pool}, positions, pool_tuning.positions_per_task);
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

// The plan record behind the opaque mixedradix_plan, plans of the lengths
// the passes serve (built, run, released), and the engine entries that
// plans run. The plan layer above (engine_plan.h) adds the convolutions and
// the threads; nothing here reaches up to it.
#ifndef MIXEDRADIX_PLAN_INTERNAL_H
#define MIXEDRADIX_PLAN_INTERNAL_H

#include <cstddef>

#include "mixedradix/mixedradix.h"
#include "transform/engine_internal.h"
#include "transform/kernels/short_columns.h"
#include "transform/kernels/short_kernels.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/loop/pass_loop.h"
#include "transform/loop/plan_steps.h"
#include "transform/threads/pool_transform.h"

namespace engine {

enum class plan_kind { complex, real };

struct layered_plan;  // a rank-n plan's program (plan_v2/layered_plan.h)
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

// Runs a plan whose passes serve its length (no chirp plan) on parts whose
// positions are `step` doubles apart (1: split arrays, 2: interleaved
// pairs), on the pool's threads (null: on the calling thread alone). The
// caller holds the pool. A complex plan may run on its first total_count
// elements only (a multiple of its span; 0: all of them), as its threads
// run shares of its blocks: the same bits.
void run_plan_on(ThreadPool* pool, const mixedradix_plan& plan, double* real_part, double* imag_part,
                 int16_t step, int32_t total_count = 0);

// Builds the record of an accurate complex plan of a length that only a
// short kernel serves (short_kernel_only): no tables. Returns MIXEDRADIX_OK
// or MIXEDRADIX_ERROR_MEMORY.
int build_short_kernel_plan(mixedradix_plan** plan, int32_t total_count, int32_t length, int32_t span_count,
                            int16_t direction, unsigned flags);

// Gives a plan record its short kernels (null: none) and their counts, and
// with column_kernels the column kernels of the accurate ones.
void set_short_kernel(mixedradix_plan& plan, const ShortKernelSet* kernels, bool column_kernels = true);

// The complex transforms of a plan with a short kernel over its first
// total_count elements ([outer][length][inner] at the plan's element stride,
// positions `step` doubles apart): every transform one kernel call, the
// outer blocks shared among the pool's threads (null: the calling thread)
// when they pay; the same bits either way.
void run_short_blocks(ThreadPool* pool, const mixedradix_plan& plan, double* real_part, double* imag_part,
                      int16_t step, int32_t total_count);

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
    engine::StepList step_lists[2];  // the complex transform's steps, split and interleaved (tables.steps)
    engine::PassStep* step_storage;  // both lists' steps, one allocation
    const double* real_c;        // real plans: the real-series step's pairs, positions 0 .. N/2
    const double* real_s;
    double* storage;             // every table above, one allocation
    std::size_t storage_doubles;
    int32_t* cycle_storage;      // the square-free reordering's cycles (tables.square_free_cycles); may be null
    engine::chirp_plan* chirp;  // lengths the passes do not serve; null otherwise
    engine::ThreadPool* pool;   // the plan's threads; null: every call on its caller alone
    engine::layered_plan* layered;  // a rank-n plan (mixedradix_plan_dft and its kin); null for the 1.x plans
    const engine::ShortKernelSet* short_kernel;  // plans of a short length: the kernels of every transform (faithful
                                                 // plans: their passes' butterflies, faithful_short.h);
                                                 // a rank-n record: its short path's (layered_plan.h); null otherwise
    int32_t short_columns;  // with a short kernel: transforms a block holds (span_count / length)
    int32_t short_units;    // and transforms in all (total_count / length)
    const engine::ShortColumnSet* short_column_kernel;  // with a short kernel: its column kernels when a block
                                                        // holds two columns or more at element stride 1; or null
};

#endif

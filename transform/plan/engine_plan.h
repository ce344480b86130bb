// The engine's plans as the library's C entries see them, built and run
// without those entries: admission, the choice between the passes and a
// convolution, execution on the plan's threads or the caller's work
// memory, and release. The calls run one way: the C entries
// (library_entries.cpp) wrap these; these build and run served plans
// (plan_internal.h) and any-length records (plan_any_length.h), whose
// convolutions (chirp_plan.h) own and run their inner served plans, which
// run the passes.
#ifndef MIXEDRADIX_ENGINE_PLAN_H
#define MIXEDRADIX_ENGINE_PLAN_H

#include <cstddef>
#include <cstdint>

#include "transform/served/plan_internal.h"

namespace engine {

// The status that plan creation returns for these arguments and flags
// (mixedradix_check).
int plan_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction,
                unsigned flags);

// Builds the plan of these arguments into *made: the passes' plan when they
// serve the length, otherwise (with MIXEDRADIX_ANY_LENGTH) the record around
// a convolution. Returns plan_status's refusal, MIXEDRADIX_ERROR_MEMORY, or
// MIXEDRADIX_OK; *made is null unless OK.
int create_plan(mixedradix_plan** made, plan_kind kind, int32_t total_count, int32_t length,
                int32_t span_count, int16_t direction, unsigned flags);

// The complex plan of run_transform(..., total_count, length, span_count,
// direction) for any stride |direction| (the 1.x entries take only a sign):
// the engine plans of the rank-n plans.
int create_strided_plan(mixedradix_plan** made, int32_t total_count, int32_t length, int32_t span_count,
                        int16_t direction, unsigned flags);

// Runs an engine plan (complex, real or any-length) on parts whose
// positions are `step` doubles apart, on `pool` (already held by the
// caller, or null: the calling thread alone) when the transform is large
// enough; work as for execute. A complex plan the passes serve may run on
// its first total_count elements only (0: all of them).
void run_planned(const mixedradix_plan& plan, double* real_part, double* imag_part, int step, ThreadPool* pool,
                 double* work, int32_t total_count = 0);

// Transforms the data in place: parts whose positions are `step` doubles
// apart (1: split arrays, 2: interleaved pairs, which the plan must serve).
// A convolution uses `work` (plan_work_doubles doubles, the caller's), or
// its own buffer under its lock when work is null; a served plan ignores
// work and runs on its threads when it has some, they are free and the
// transform is large enough.
void execute(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step, double* work);

// Arrays 0 .. count - 1 (count >= 1) of a batch, array i at real_part + i *
// distance and imag_part + i * distance, each one execute's bits, shared
// among the plan's threads (plan_batch.cpp); work as for execute, one
// plan_work_doubles share per thread.
void execute_batch(const mixedradix_plan& plan, double* real_part, double* imag_part, int16_t step, int64_t count,
                   int64_t distance, double* work);

// execute_batch on interleaved arrays (step 2, imag_part = real_part + 1)
// that are first copied from `source` (the same layout; null: none): each
// array's 2 * total_count doubles by the thread that transforms it, so a
// fresh output is first touched by the threads sharing the batch. Source
// and data must not overlap.
void execute_batch_from(const mixedradix_plan& plan, const double* source, double* real_part, double* imag_part,
                        int16_t step, int64_t count, int64_t distance, double* work);

// Fills array `index` of a batch before its transform (execute_batch_prepared).
using batch_array_preparation = void (*)(void* context, int64_t index);

// execute_batch whose array i is first written by prepare(context, i) on the
// thread about to transform it (in runs of arrays, as execute_batch_from's
// copies), so that filling the arrays is shared with their transforms and
// each is transformed while in cache; prepare must write array i alone.
void execute_batch_prepared(const mixedradix_plan& plan, batch_array_preparation prepare, void* context,
                            double* real_part, double* imag_part, int16_t step, int64_t count, int64_t distance,
                            double* work);

// Doubles of caller work one execute needs (0 for a served plan).
std::size_t plan_work_doubles(const mixedradix_plan& plan);

// Heap bytes the plan holds: its record and tables, its convolution's.
std::size_t plan_bytes(const mixedradix_plan& plan);

// Gives the plan `threads` participants (1 .. 256, the caller among them;
// 1: none of its own). Returns MIXEDRADIX_OK, MIXEDRADIX_ERROR_ARGUMENTS
// for a count out of range, or MIXEDRADIX_ERROR_MEMORY.
int set_plan_threads(mixedradix_plan& plan, int threads);

// Stops the plan's threads and frees everything it holds (null: nothing).
void destroy_plan(mixedradix_plan* plan);

}  // namespace engine

#endif

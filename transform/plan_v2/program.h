// The steps of a complex layout: which dimensions the engine transforms in
// place on the output array, which through gathered blocks, and running them.
#ifndef MIXEDRADIX_LAYERED_PROGRAM_H
#define MIXEDRADIX_LAYERED_PROGRAM_H

#include <cstdint>
#include <vector>

#include "transform/plan_v2/layered_plan.h"

namespace engine {

class ThreadPool;

namespace layered {

// The engine plans of a plan, shared between its steps: an existing one for
// the same call or a new one (made with run_transform's arguments at stride
// `stride`, kept in `owned`). Returns a status.
int engine_plan_for(std::vector<mixedradix_plan*>& owned, int64_t total, int64_t length, int64_t span,
                    int64_t stride, int sign, unsigned engine_flags, const mixedradix_plan** made);

// Sets up the calls for `blocks` blocks of `span` elements (a dimension of
// `length` points and span/length faster elements) at element stride
// `stride`, as many blocks a call as the engine's extent allows. Returns
// MIXEDRADIX_ERROR_TOO_LARGE when not even one block fits.
int make_block_run(BlockRun& run, std::vector<mixedradix_plan*>& owned, int64_t blocks, int64_t length,
                   int64_t span, int64_t stride, int sign, unsigned engine_flags);

// Transforms the first `blocks` blocks of the run (run.blocks when
// negative) from element 0 of `at` on (pool: already acquired, or null;
// work: the any-length lines' work, or null). A run never set up (lines of
// one point) does nothing.
void run_blocks(const BlockRun& run, Data at, ThreadPool* pool, double* work, int64_t blocks = -1);

// Doubles of work the engine plans among `owned` need (any-length lines).
std::size_t engine_work_doubles(const std::vector<mixedradix_plan*>& owned);

// Chooses the steps of the layout's transformed dimensions for its output
// strides, makes their engine plans and sets program.work_doubles (the
// buffered blocks only: the caller adds the engine plans' work). Returns a
// status.
int build_program(Program& program, const Layout& layout, int sign, unsigned engine_flags,
                  std::vector<mixedradix_plan*>& owned);

// Runs the program: in place on `out` (in_place; `in` unused), or out of
// place from `in`, its element offsets by the strides `in_strides` (one per
// dimension of the layout), into `out` at the layout's output strides.
// work: at least the plan's work_doubles; pool: acquired, or null.
void run_program(const Program& program, ConstData in, const int64_t* in_strides, Data out, bool in_place,
                 ThreadPool* pool, double* work);

// Copies every element of the layout from `in` (offsets by in_strides) to
// `out` (offsets by out_strides).
void copy_layout(const Layout& layout, ConstData in, const int64_t* in_strides, Data out,
                 const int64_t* out_strides);

}  // namespace layered

}  // namespace engine

#endif

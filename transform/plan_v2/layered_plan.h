// The rank-n plans (mixedradix_plan_dft and its kin): a layer over the
// engine's one-dimension plans. A rank-n plan is a program of steps, one per
// transformed dimension, each either engine calls straight on the output
// array (when its strides are ones the engine takes) or blocks of lines
// gathered into a work buffer, transformed there and scattered back; real
// transforms add their packing and the real-series step around it.
#ifndef MIXEDRADIX_LAYERED_PLAN_H
#define MIXEDRADIX_LAYERED_PLAN_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "transform/plan/engine_plan.h"

namespace engine {

namespace layered {

// Dimensions of a layout: the transform's and the batch's.
constexpr int most_dims = 2 * MIXEDRADIX_MAX_RANK;

// The engine's limits as the layer keeps to them: doubles one engine call
// may reach (stride * (total + span), interleaved: twice the elements) and
// the largest element stride of an interleaved call. Elements a gathered
// block holds (lines times length; at least one line), so that a block stays
// in a core's first-level cache between gather, transform and scatter (16
// KiB). Elements one engine call on the calling thread takes at most (whole
// blocks; a block at least): every pass of a call sweeps all its blocks, so
// a batch of short lines runs fastest a few lines at a time (64 KiB of
// interleaved data). Both measured with bench/rank_plans_timing. Tests lower them to
// reach the chunked and buffered paths on small arrays; set them before any
// plan is made (call_elements before any execute).
struct LayeredTuning {
    int64_t extent_limit;
    int64_t stride_limit;
    int64_t block_elements;
    int64_t call_elements;
};
extern LayeredTuning layered_tuning;

// The arrays of one execute: element e's parts at re[e * scale] and
// im[e * scale] (scale 2: interleaved pairs, im = re + 1; scale 1: split).
struct Data {
    double* re;
    double* im;
    int64_t scale;
    Data at(int64_t element) const { return {re + element * scale, im + element * scale, scale}; }
};
struct ConstData {
    const double* re;
    const double* im;
    int64_t scale;
};

// A layout of count dimensions, every length above 1: the first `rank` are
// transformed (in this order), the others are the batch. Strides in elements.
struct Layout {
    int rank = 0;
    int count = 0;
    int64_t n[most_dims] = {};
    int64_t is[most_dims] = {};
    int64_t os[most_dims] = {};
};

// Engine calls over `blocks` consecutive blocks of `span` elements at element
// stride `stride`, through `plan`, made for per_call blocks: the most one
// call may take (any fewer too; one for a plan of the convolution, which
// runs its blocks line by line anyway). Null plan: lines of one point,
// nothing to do.
struct BlockRun {
    int64_t blocks = 0;
    int64_t span = 0;
    int64_t stride = 1;
    int64_t per_call = 0;
    const mixedradix_plan* plan = nullptr;
};

// One transformed dimension of a program.
struct Step {
    int dim = 0;
    bool buffered = false;
    // Direct: the blocks of the nested dimensions around `dim` (run.span =
    // its length times the faster ones), once per index of the other
    // dimensions, the loop dimensions.
    // Buffered: lines_per_block lines of `dim` gathered one after another
    // into a block in the work buffer, transformed by run (lines_per_block
    // blocks of one line) and scattered back.
    BlockRun run;
    int loop_count = 0;
    int loop_dims[most_dims] = {};
    int64_t lines_per_block = 0;
};

// The steps of a complex layout, and the work they need.
struct Program {
    Layout layout;
    std::vector<Step> steps;
    std::size_t work_doubles = 0;  // buffered blocks, their line offsets, any-length lines
    bool same_strides = true;      // is == os in every dimension
};

enum class Kind { dft, r2c, c2r };

// The shape of a real transform: rows of `length` reals, the half spectrum
// of each `half` = length/2 + 1 complex values; `rows` rows in all
// (howmany times the other dimensions).
struct RealShape {
    int64_t length = 0;
    int64_t half = 0;
    int64_t rows = 0;
};

}  // namespace layered

namespace layered {

// A complex plan of one dimension whose length has a short kernel, alone or
// batched along one more dimension: an execute calls the kernel once per
// array straight from the entry (the program's path gives the same bits).
struct ShortPath {
    const ShortKernelSet* kernel = nullptr;  // null: the program's path (the record's short_kernel is this one)
    bool forward = true;
    bool same_strides = true;      // in place allowed
    int64_t length = 0;            // points of a transform
    int64_t n_stride_in = 0;       // element strides along the transform
    int64_t n_stride_out = 0;
    int64_t arrays = 1;            // and along the batch
    int64_t array_in = 0;
    int64_t array_out = 0;
    // Neighbouring arrays one element apart at the same strides in and out
    // (the columns of an array): their column kernels, run in place; or null.
    const ShortColumnSet* columns = nullptr;
};

}  // namespace layered

struct layered_plan {
    layered::Kind kind = layered::Kind::dft;
    layered::ShortPath short_path;
    int sign = -1;
    // dft: the whole transform. Real transforms: the other dimensions on the
    // half spectra, of every array (program) and of one (item_program, for
    // the inverse out of place, which works on a copy of one array at a time).
    layered::Program program;
    layered::Program item_program;
    // Real transforms: the rows' shape. An even length: the half-length
    // transforms of all rows (row_run, blocks = rows) and the real-series
    // pairs of positions 0 .. length/4 (cosines, then sines). An odd length:
    // the full-length transforms of a block of rows_per_block rows.
    layered::RealShape real;
    int64_t item_rows = 0;  // rows of one array
    layered::BlockRun row_run;
    int64_t rows_per_block = 0;
    std::unique_ptr<double[]> real_pairs;
    // The engine plans the steps use, owned here.
    std::vector<mixedradix_plan*> engine_plans;
    // Work memory, in this order: copies of half spectra (spectra_doubles),
    // blocks of rows (rows_doubles), the programs' blocks, the any-length
    // lines' work from line_offset on; work_doubles in all. One buffer is
    // the plan's own, taken by one execute at a time; others bring their own.
    std::size_t spectra_doubles = 0;
    std::size_t rows_doubles = 0;
    std::size_t line_offset = 0;
    std::size_t work_doubles = 0;
    std::unique_ptr<double[]> own_work;
    mutable std::mutex own_work_lock;

    ~layered_plan();
};

namespace layered {

// The layout statuses of guru dimensions (counts, lengths, pointers, the
// reach of the strides) and of a contiguous shape: MIXEDRADIX_OK or the
// refusal the rank-n plans return (the single-precision entries share them).
int dims_status(int rank, const mixedradix_iodim* dims, int howmany_rank, const mixedradix_iodim* howmany_dims);
int shape_status(int rank, const int64_t* n, int64_t howmany);

// Work memory for one execute: the plan's own buffer when free, otherwise a
// buffer of the caller's own, otherwise (none to be had) the plan's own after
// waiting for it.
class WorkLease {
public:
    explicit WorkLease(const layered_plan& plan);
    ~WorkLease();
    WorkLease(const WorkLease&) = delete;
    WorkLease& operator=(const WorkLease&) = delete;
    double* data() const { return data_; }

private:
    const layered_plan& plan_;
    double* data_ = nullptr;
    bool own_ = false;
};

}  // namespace layered

// Heap bytes of a rank-n plan's program, work and engine plans; its
// release (null: nothing). The C entries call them for the records that
// hold a rank-n plan.
std::size_t layered_bytes(const layered_plan& plan);
void layered_destroy(layered_plan* plan);

}  // namespace engine

#endif

// The local transforms of a stage: along each of its dimensions, either a
// few whole blocks per call or on narrow columns gathered into a small
// buffer. A piece is `piece` consecutive doubles of the faster dimensions (it
// divides their product, inner); a column is the n pieces at one inner
// position along the dimension. Gathered as an n x piece array, it is
// transformed by one plan whose passes stay in cache, then put back (or, when
// the stage moves the data, put in the other arrays). Neighbouring columns
// are gathered together (`pieces` of them, each its own n x piece array), so
// that each visit to a run reads a few cache lines.
#include <algorithm>
#include <cstring>

#include "mpi/plan_internal.h"
#include "mpi/worker_pool.h"

namespace mixedradix_mpi {

namespace {

// The engine's element numbers are 32-bit: a local transform is served when
// total_count + span_count stays within this. Each local call keeps to it;
// the array as a whole may be far larger.
constexpr int64_t extent_limit = 2147483647;
// The widest column of a dimension transformed on columns, in doubles: the
// engine's passes over columns up to this width stay in cache.
constexpr int64_t max_piece = 8;
// The neighbouring pieces of a run read at once, in doubles, each into its
// own column: reading 32 doubles of each of the n runs per visit instead of
// 8 took the first dimension at 256^3 on 4 processes from 0.070 s to 0.048 s.
constexpr int64_t max_gathered = 32;
// The elements of one call along a dimension on whole blocks: a few blocks,
// together in the first-level cache (one call per block when a block is
// larger). Short transforms gain most: at 256 points four per call take
// 3.3 ns a point, a whole 256 x 256 plane per call 8.3.
constexpr int64_t chunk_elements = 1024;
// A dimension runs on whole blocks (one engine call over blocks of its
// length times the faster elements) when a block holds at most this many
// elements, or when its length is a power of two; otherwise on gathered
// columns. Measured: one block of 300 x 1024 elements per call took 45 ns a
// point, gathered columns 8.5 ns; for 256 x 16384 (dimension 0 of 256^3 on 4
// processes) blocks took 7.8 ns, columns 10.8, and the whole 256^3 transform
// on 4 processes went from 0.19 s to 0.12 s.
constexpr int64_t whole_block_elements = 32768;

}  // namespace

// Piece: the largest divisor of inner up to max_piece that keeps one column
// within the engine's extent; pieces: the most, up to max_gathered doubles
// together, that divide inner.
column_shape columns_of(int64_t n, int64_t inner) {
    column_shape shape;
    shape.n = n;
    shape.inner = inner;
    const int64_t widest = std::min(max_piece, extent_limit / (2 * n));
    for (int64_t piece = widest; piece > 1; --piece) {
        if (inner % piece == 0) {
            shape.piece = piece;
            break;
        }
    }
    for (int64_t pieces = max_gathered / shape.piece; pieces > 1; --pieces) {
        if (inner % (shape.piece * pieces) == 0) {
            shape.pieces = pieces;
            break;
        }
    }
    return shape;
}

namespace {

bool power_of_two(int64_t n) { return (n & (n - 1)) == 0; }

// Whether a dimension runs on whole blocks rather than on gathered columns:
// when a block is at most max_piece wide, holds few elements or has a length
// that is a power of two (see whole_block_elements); always within the
// engine's extent.
bool on_whole_blocks(const step_shape& shape) {
    const int64_t span = shape.n * shape.inner;
    if (2 * span > extent_limit) return false;
    return shape.inner <= max_piece || span <= whole_block_elements || power_of_two(shape.n);
}

// One local plan. The stage's choices keep every call within the engine's
// extent; the check guards that.
int add_plan(mixedradix_plan** made, int64_t total, int64_t length, int64_t span, int16_t direction,
             unsigned flags) {
    if (total + span > extent_limit) return MIXEDRADIX_MPI_ERROR_SIZE;
    return mixedradix_plan_create(made, static_cast<int32_t>(total), static_cast<int32_t>(length),
                                  static_cast<int32_t>(span), direction, flags);
}

int build_step(dimension_step& made, const step_shape& shape, int64_t unit, int16_t direction, unsigned flags) {
    made.n = shape.n;
    made.inner = shape.inner;
    made.span = shape.n * shape.inner;
    if (!on_whole_blocks(shape)) {
        made.columns = columns_of(shape.n, shape.inner);
        const int64_t column = shape.n * made.columns.piece;
        return add_plan(&made.column_plan, column, shape.n, column, direction, flags);
    }
    const int64_t blocks = unit / made.span;
    const int64_t chunk_blocks = std::min(blocks, std::max<int64_t>(1, chunk_elements / made.span));
    made.chunk_doubles = chunk_blocks * made.span;
    int status = add_plan(&made.chunk, made.chunk_doubles, shape.n, made.span, direction, flags);
    if (status == MIXEDRADIX_OK && blocks % chunk_blocks != 0)
        status = add_plan(&made.tail, (blocks % chunk_blocks) * made.span, shape.n, made.span, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    // Blocks too large for the engine's interleaved entry run on columns.
    const bool interleaved = mixedradix_plan_serves_interleaved(made.chunk) &&
                             (made.tail == nullptr || mixedradix_plan_serves_interleaved(made.tail));
    if (interleaved) return MIXEDRADIX_OK;
    mixedradix_plan_destroy(made.chunk);
    mixedradix_plan_destroy(made.tail);
    made = dimension_step{};
    made.n = shape.n;
    made.inner = shape.inner;
    made.span = shape.n * shape.inner;
    made.columns = columns_of(shape.n, shape.inner);
    const int64_t column = shape.n * made.columns.piece;
    return add_plan(&made.column_plan, column, shape.n, column, direction, flags);
}

// The share [first, last) of count items that worker w of `workers` takes.
void share_of(int64_t count, int w, int workers, int64_t& first, int64_t& last) {
    const block mine = block_of(count, workers, w);
    first = mine.start;
    last = mine.start + mine.count;
}

// Copies `count` elements of one run between a view (at element `at`) and
// split arrays of the column buffer: memcpy for split arrays, element by
// element for interleaved pairs.
void gather_run(const elements_view& from, int64_t at, int64_t count, double* re, double* im) {
    if (from.step == 1) {
        std::memcpy(re, from.re + at, static_cast<std::size_t>(count) * sizeof(double));
        std::memcpy(im, from.im + at, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    for (int64_t e = 0; e < count; ++e) {
        re[e] = from.re[from.step * (at + e)];
        im[e] = from.im[from.step * (at + e)];
    }
}

void scatter_run(const double* re, const double* im, int64_t count, const elements_view& to, int64_t at) {
    if (to.step == 1) {
        std::memcpy(to.re + at, re, static_cast<std::size_t>(count) * sizeof(double));
        std::memcpy(to.im + at, im, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    for (int64_t e = 0; e < count; ++e) {
        to.re[to.step * (at + e)] = re[e];
        to.im[to.step * (at + e)] = im[e];
    }
}

// Column groups [first_group, last_group) of one unit's step at `base`:
// gathers each group's columns from `from`, transforms them, and puts them
// into `to`.
void transform_columns(const dimension_step& step, int64_t base, int64_t first_group, int64_t last_group,
                       const elements_view& from, const elements_view& to, column_space& space) {
    const column_shape& shape = step.columns;
    const int64_t n = shape.n;
    const int64_t piece = shape.piece;
    const int64_t pieces = shape.pieces;
    const int64_t column = n * piece;
    double* columns_re = space.column.data();
    double* columns_im = columns_re + pieces * column;
    for (int64_t group = first_group; group < last_group; ++group) {
        const int64_t r = base + group * piece * pieces;
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t b = 0; b < pieces; ++b) {
                gather_run(from, r + i * shape.inner + b * piece, piece, columns_re + b * column + i * piece,
                           columns_im + b * column + i * piece);
            }
        }
        for (int64_t b = 0; b < pieces; ++b)
            mixedradix_execute(step.column_plan, columns_re + b * column, columns_im + b * column);
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t b = 0; b < pieces; ++b) {
                scatter_run(columns_re + b * column + i * piece, columns_im + b * column + i * piece, piece, to,
                            r + i * shape.inner + b * piece);
            }
        }
    }
}

// Share `part` of `parts` of one step over the unit at `base`: its share of
// the unit's blocks (of their column groups), from `from` into `to` (whole
// blocks are copied over first when they differ).
void run_step_part(const dimension_step& step, int64_t unit, int64_t base, int part, int parts,
                   const elements_view& from, const elements_view& to, column_space& space) {
    const int64_t blocks = unit / step.span;
    if (step.columns.n > 0) {
        const int64_t groups = step.columns.inner / (step.columns.piece * step.columns.pieces);
        int64_t first = 0;
        int64_t last = 0;
        share_of(blocks * groups, part, parts, first, last);
        for (int64_t item = first; item < last;) {
            const int64_t b = item / groups;
            const int64_t group_end = std::min(last - b * groups, groups);
            transform_columns(step, base + b * step.span, item - b * groups, group_end, from, to, space);
            item = b * groups + group_end;
        }
        return;
    }
    // Whole blocks: this part's chunks (the tail's blocks are the last chunk).
    const int64_t chunk_blocks = step.chunk_doubles / step.span;
    const int64_t chunks = (blocks + chunk_blocks - 1) / chunk_blocks;
    int64_t first = 0;
    int64_t last = 0;
    share_of(chunks, part, parts, first, last);
    for (int64_t c = first; c < last; ++c) {
        const int64_t at = base + c * step.chunk_doubles;
        const int64_t count = std::min(step.chunk_doubles, base + unit - at);
        const mixedradix_plan* plan = count == step.chunk_doubles ? step.chunk : step.tail;
        const auto bytes = static_cast<std::size_t>(count) * sizeof(double);
        if (step.real != 0) {
            // Real rows lie as interleaved pairs only (the execute sees to that).
            double* rows = to.re + 2 * at;
            if (from.re != to.re) std::memcpy(rows, from.re + 2 * at, 2 * bytes);
            if (step.real < 0) {
                mixedradix_execute_r2c(plan, rows, rows);
            } else {
                mixedradix_execute_c2r(plan, rows, rows);
            }
        } else if (to.step == 1) {
            if (from.re != to.re) {
                std::memcpy(to.re + at, from.re + at, bytes);
                std::memcpy(to.im + at, from.im + at, bytes);
            }
            mixedradix_execute(plan, to.re + at, to.im + at);
        } else {
            if (from.re != to.re) std::memcpy(to.re + 2 * at, from.re + 2 * at, 2 * bytes);
            mixedradix_execute_interleaved(plan, to.re + 2 * at);
        }
    }
}

}  // namespace

int build_stage(local_stage& stage, const std::vector<step_shape>& steps, int64_t unit, int64_t units,
                int16_t direction, unsigned flags) {
    stage.unit = unit;
    stage.units = unit > 0 ? units : 0;
    if (stage.units == 0) return MIXEDRADIX_OK;
    for (const step_shape& shape : steps) {
        stage.steps.emplace_back();
        const int status = build_step(stage.steps.back(), shape, unit, direction, flags);
        if (status != MIXEDRADIX_OK) return status;
    }
    return MIXEDRADIX_OK;
}

int build_real_stage(local_stage& stage, int64_t length, int64_t rows, int sign, unsigned flags) {
    const int64_t half = length / 2 + 1;
    stage.unit = rows * half;
    stage.units = rows > 0 ? 1 : 0;
    if (stage.units == 0) return MIXEDRADIX_OK;
    // The rank-n plans' flags for the local plans' arithmetic (accurate
    // plans serve every length there).
    const unsigned real_flags = (flags & MIXEDRADIX_ACCURATE) != 0
                                    ? unsigned{MIXEDRADIX_ACCURATE}
                                    : MIXEDRADIX_FAITHFUL | (flags & MIXEDRADIX_ANY_LENGTH);
    stage.steps.emplace_back();
    dimension_step& made = stage.steps.back();
    made.real = sign;
    made.n = length;
    made.inner = 1;
    made.span = half;
    const int64_t chunk_rows = std::min(rows, std::max<int64_t>(1, chunk_elements / half));
    made.chunk_doubles = chunk_rows * half;
    auto real_plan = [&](mixedradix_plan** plan, int64_t count) {
        return sign < 0 ? mixedradix_plan_dft_r2c(plan, 1, &length, count, real_flags)
                        : mixedradix_plan_dft_c2r(plan, 1, &length, count, real_flags);
    };
    int status = real_plan(&made.chunk, chunk_rows);
    if (status == MIXEDRADIX_OK && rows % chunk_rows != 0) status = real_plan(&made.tail, rows % chunk_rows);
    return status;
}

int share_with_engine(local_stage& stage, int threads) {
    for (dimension_step& step : stage.steps) {
        if (step.columns.n > 0) continue;
        const int64_t chunk_blocks = step.chunk_doubles / step.span;
        const int64_t blocks = stage.unit / step.span;
        const int64_t calls = stage.units * ((blocks + chunk_blocks - 1) / chunk_blocks);
        const bool engine = threads > 1 && calls < threads;
        const int count = engine ? threads : 1;
        int status = mixedradix_plan_set_threads(step.chunk, count);
        if (status == MIXEDRADIX_OK && step.tail != nullptr) status = mixedradix_plan_set_threads(step.tail, count);
        if (status != MIXEDRADIX_OK) {
            mixedradix_plan_set_threads(step.chunk, 1);
            if (step.tail != nullptr) mixedradix_plan_set_threads(step.tail, 1);
            step.engine_threads = false;
            return status;
        }
        step.engine_threads = engine;
    }
    return MIXEDRADIX_OK;
}

void release_stage(local_stage& stage) {
    for (const dimension_step& step : stage.steps) {
        mixedradix_plan_destroy(step.chunk);
        mixedradix_plan_destroy(step.tail);
        mixedradix_plan_destroy(step.column_plan);
    }
    stage.steps.clear();
}

std::size_t stage_bytes(const local_stage& stage) {
    std::size_t bytes = stage.steps.capacity() * sizeof(dimension_step);
    for (const dimension_step& step : stage.steps) {
        bytes += mixedradix_plan_bytes(step.chunk) + mixedradix_plan_bytes(step.tail) +
                 mixedradix_plan_bytes(step.column_plan);
    }
    return bytes;
}

std::size_t column_doubles_of(const std::vector<local_stage>& stages) {
    std::size_t doubles = 0;
    for (const local_stage& stage : stages) {
        for (const dimension_step& step : stage.steps) {
            const column_shape& shape = step.columns;
            doubles = std::max(doubles, static_cast<std::size_t>(2 * shape.n * shape.piece * shape.pieces));
        }
    }
    return doubles;
}

// Units are shared among the workers when there are enough of them, each
// unit going through all steps at once (it stays in cache); otherwise each
// step's blocks and columns are shared, step after step, or a step of fewer
// whole-block calls than workers runs on the engine's threads.
void run_stage_units(const mixedradix_mpi_plan& plan, const local_stage& stage, int64_t first_unit,
                     int64_t last_unit, const elements_view& from, const elements_view& to) {
    if (stage.units == 0 || first_unit >= last_unit) return;
    const int64_t units = last_unit - first_unit;
    const int workers = plan.workers ? plan.workers->size() : 1;
    auto whole_units = [&](int w, int count) {
        column_space& space = plan.spaces[static_cast<std::size_t>(w)];
        int64_t first = 0;
        int64_t last = 0;
        share_of(units, w, count, first, last);
        for (int64_t u = first_unit + first; u < first_unit + last; ++u) {
            const int64_t base = u * stage.unit;
            for (std::size_t s = 0; s < stage.steps.size(); ++s)
                run_step_part(stage.steps[s], stage.unit, base, 0, 1, s == 0 ? from : to, to, space);
        }
    };
    if (workers == 1 || units >= workers) {
        if (workers == 1) {
            whole_units(0, 1);
        } else {
            plan.workers->run(whole_units);
        }
        return;
    }
    for (std::size_t s = 0; s < stage.steps.size(); ++s) {
        const elements_view& step_from = s == 0 ? from : to;
        if (stage.steps[s].engine_threads) {
            for (int64_t u = first_unit; u < last_unit; ++u)
                run_step_part(stage.steps[s], stage.unit, u * stage.unit, 0, 1, step_from, to, plan.spaces[0]);
            continue;
        }
        plan.workers->run([&](int w, int count) {
            column_space& space = plan.spaces[static_cast<std::size_t>(w)];
            for (int64_t u = first_unit; u < last_unit; ++u)
                run_step_part(stage.steps[s], stage.unit, u * stage.unit, w, count, step_from, to, space);
        });
    }
}

void run_stage(const mixedradix_mpi_plan& plan, const local_stage& stage, const elements_view& from,
               const elements_view& to) {
    run_stage_units(plan, stage, 0, stage.units, from, to);
}

}  // namespace mixedradix_mpi

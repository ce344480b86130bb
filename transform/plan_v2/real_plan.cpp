// Real transforms. The rows (the last dimension) first, then the other
// dimensions as complex transforms of the half spectra (forward), or the
// other way round (inverse).
//
// An even length L = 2N: the row read as N complex values x[2m] + i x[2m+1]
// transformed, then the real-series step turns that into 2 X[0 .. N], halved
// (exactly) to X. Backward, the step turns X[0 .. N] into 2 Z, whose inverse
// transform of N points is L times the row, as pairs. The rows are packed
// back to back for the engine's batched call and spread to their places.
//
// An odd length: blocks of rows as complex values with zero imaginary parts,
// transformed at full length, the first (L + 1)/2 coefficients kept;
// backward, the full spectrum from the half and its conjugates, transformed,
// the real parts kept.
#include "transform/plan_v2/real_plan.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "realseries/real_series_internal.h"
#include "transform/twiddles/exact_rotation.h"
#include "transform/plan_v2/program.h"

namespace engine {

namespace layered {

namespace {

constexpr double step_gain_undone = 0.5;  // the real-series step gives 2X: rows go in halved

// The half spectra as a complex layout: dimensions 0 .. rank-2 transformed,
// the half row and (with_batch) the arrays as batch; in place.
Layout half_spectra_layout(int rank, const int64_t* n, int64_t howmany, int64_t half_length, bool with_batch) {
    Layout l;
    int64_t stride = half_length;
    int64_t strides[MIXEDRADIX_MAX_RANK] = {};
    for (int d = rank - 2; d >= 0; --d) {
        strides[d] = stride;
        stride *= n[d];
    }
    const auto add = [&](int64_t length, int64_t s) {
        if (length < 2) return;
        l.n[l.count] = length;
        l.is[l.count] = s;
        l.os[l.count] = s;
        ++l.count;
    };
    for (int d = 0; d + 1 < rank; ++d) add(n[d], strides[d]);
    l.rank = l.count;
    add(half_length, 1);
    if (with_batch) add(howmany, stride);
    return l;
}

// The pairs of the real-series step of half-length n, positions 0 .. n/2.
void fill_pairs(int32_t n, int16_t direction, bool accurate, double* c, double* s) {
    const int32_t entries = n / 2 + 1;
    if (!accurate) {
        capture_real_series_pairs(n, direction, c, s);
        return;
    }
    // Position j turns by j/(2n) of a turn; the inverse starts from half a turn: (-cos, sin).
    exact_turn_table(entries, 2 * static_cast<int64_t>(n), c, s);
    if (direction >= 0) {
        for (int32_t j = 0; j < entries; ++j) c[j] = -c[j];
    }
}

Data interleaved(double* data) { return {data, data + 1, 2}; }

}  // namespace

int build_real(layered_plan& plan, int rank, const int64_t* n, int64_t howmany, unsigned engine_flags) {
    const int sign = plan.kind == Kind::r2c ? -1 : 1;
    const int64_t length = n[rank - 1];
    RealShape& shape = plan.real;
    shape.length = length;
    shape.half = length / 2 + 1;
    plan.item_rows = 1;
    for (int d = 0; d + 1 < rank; ++d) plan.item_rows *= n[d];
    shape.rows = plan.item_rows * howmany;
    std::vector<mixedradix_plan*>& owned = plan.engine_plans;

    int status = build_program(plan.program, half_spectra_layout(rank, n, howmany, shape.half, true), sign,
                               engine_flags, owned);
    if (status != MIXEDRADIX_OK) return status;
    // The inverse out of place works on a copy of one array's half spectra at
    // a time when there are other dimensions to transform.
    const bool copies_arrays = plan.kind == Kind::c2r && plan.item_rows > 1;
    if (copies_arrays) {
        status = build_program(plan.item_program, half_spectra_layout(rank, n, howmany, shape.half, false), sign,
                               engine_flags, owned);
        if (status != MIXEDRADIX_OK) return status;
        plan.spectra_doubles = 2 * static_cast<std::size_t>(plan.item_rows * shape.half);
    }
    const int64_t row_elements = length % 2 == 0 ? shape.half : length;
    plan.rows_per_block = std::clamp<int64_t>(layered_tuning.block_elements / row_elements, 1, shape.rows);
    if (length % 2 == 0) {
        const int64_t pairs_n = length / 2;
        if (pairs_n > 1) status = make_block_run(plan.row_run, owned, shape.rows, pairs_n, pairs_n, 1, sign, engine_flags);
        if (status != MIXEDRADIX_OK) return status;
        const std::size_t entries = static_cast<std::size_t>(pairs_n / 2 + 1);
        plan.real_pairs.reset(new (std::nothrow) double[2 * entries]);
        if (!plan.real_pairs) return MIXEDRADIX_ERROR_MEMORY;
        fill_pairs(static_cast<int32_t>(pairs_n), static_cast<int16_t>(sign), (engine_flags & MIXEDRADIX_ACCURATE) != 0,
                   plan.real_pairs.get(), plan.real_pairs.get() + entries);
        // The inverse out of place steps one block of rows of a copy at a time.
        if (plan.kind == Kind::c2r && !copies_arrays) {
            plan.spectra_doubles = 2 * static_cast<std::size_t>(plan.rows_per_block * shape.half);
        }
    } else {
        if (length > 1) {
            status = make_block_run(plan.row_run, owned, plan.rows_per_block, length, length, 1, sign, engine_flags);
            if (status != MIXEDRADIX_OK) return status;
        }
        plan.rows_doubles = 2 * static_cast<std::size_t>(plan.rows_per_block * length);
    }
    plan.line_offset = plan.spectra_doubles + plan.rows_doubles +
                       std::max(plan.program.work_doubles, plan.item_program.work_doubles);
    plan.work_doubles = plan.line_offset + engine_work_doubles(owned);
    return MIXEDRADIX_OK;
}

namespace {

struct Work {
    double* spectra;
    double* rows;
    double* programs;
    double* lines;
};

Work work_areas(const layered_plan& plan, double* work) {
    return {work, work + plan.spectra_doubles, work + plan.spectra_doubles + plan.rows_doubles,
            work + plan.line_offset};
}

// The pair tables of an even length's real-series step.
const double* pair_cosines(const layered_plan& plan) { return plan.real_pairs.get(); }
const double* pair_sines(const layered_plan& plan) {
    return plan.real_pairs.get() + plan.real.length / 4 + 1;
}

// The even length's step on rows of half spectra (pitch 2 * half doubles):
// forward, 2X from the packed transform of the halved row (see run_r2c);
// backward, the imaginary parts a real row's spectrum cannot have cleared,
// then 2Z.
void step_rows(const layered_plan& plan, double* rows, int64_t count, int16_t direction, ThreadPool* pool) {
    const int64_t half_points = plan.real.length / 2;
    const int64_t pitch = 2 * plan.real.half;
    for (int64_t r = 0; r < count; ++r) {
        double* row = rows + r * pitch;
        if (direction > 0) {
            row[1] = 0.0;
            row[2 * half_points + 1] = 0.0;
        }
        real_series_on_pool(pool, row, row + 1, 2, static_cast<int32_t>(half_points), direction, pair_cosines(plan),
                            pair_sines(plan));
    }
}

// Odd lengths forward: `count` real rows (pitch in_pitch doubles) to their
// half spectra (pitch 2 * half doubles), a block of rows at a time through
// the work. The rows of a block are all read before any is written, so the
// output may take the place of the input.
void odd_rows_forward(const layered_plan& plan, const double* in, int64_t in_pitch, double* out, ThreadPool* pool,
                      const Work& w) {
    const int64_t length = plan.real.length;
    const int64_t out_pitch = 2 * plan.real.half;
    const int64_t per_block = plan.rows_per_block;
    for (int64_t first = 0; first < plan.real.rows; first += per_block) {
        const int64_t count = std::min(per_block, plan.real.rows - first);
        for (int64_t b = 0; b < count; ++b) {
            double* to = w.rows + 2 * b * length;
            const double* from = in + (first + b) * in_pitch;
            for (int64_t j = 0; j < length; ++j) {
                to[2 * j] = from[j];
                to[2 * j + 1] = 0.0;
            }
        }
        run_blocks(plan.row_run, interleaved(w.rows), pool, w.lines, count);
        for (int64_t b = 0; b < count; ++b) {
            std::memcpy(out + (first + b) * out_pitch, w.rows + 2 * b * length,
                        sizeof(double) * static_cast<std::size_t>(out_pitch));
        }
    }
}

// Odd lengths backward: `count` half spectra (pitch 2 * half doubles) to
// real rows (pitch out_pitch doubles), in blocks as above.
void odd_rows_backward(const layered_plan& plan, const double* in, int64_t count_rows, double* out,
                       int64_t out_pitch, ThreadPool* pool, const Work& w) {
    const int64_t length = plan.real.length;
    const int64_t half_count = plan.real.half;
    const int64_t in_pitch = 2 * half_count;
    const int64_t per_block = plan.rows_per_block;
    for (int64_t first = 0; first < count_rows; first += per_block) {
        const int64_t count = std::min(per_block, count_rows - first);
        for (int64_t b = 0; b < count; ++b) {
            double* to = w.rows + 2 * b * length;
            const double* from = in + (first + b) * in_pitch;
            to[0] = from[0];
            to[1] = 0.0;
            for (int64_t k = 1; k < half_count; ++k) {
                to[2 * k] = from[2 * k];
                to[2 * k + 1] = from[2 * k + 1];
                to[2 * (length - k)] = from[2 * k];
                to[2 * (length - k) + 1] = -from[2 * k + 1];
            }
        }
        run_blocks(plan.row_run, interleaved(w.rows), pool, w.lines, count);
        for (int64_t b = 0; b < count; ++b) {
            double* row = out + (first + b) * out_pitch;
            const double* from = w.rows + 2 * b * length;
            for (int64_t j = 0; j < length; ++j) row[j] = from[2 * j];
        }
    }
}

// Even lengths backward out of place: `count` half spectra already stepped
// (pitch 2 * half doubles) give their first L doubles to the packed rows.
void pack_rows(const layered_plan& plan, const double* stepped, int64_t count, double* out) {
    const int64_t length = plan.real.length;
    for (int64_t r = 0; r < count; ++r) {
        std::memcpy(out + r * length, stepped + r * 2 * plan.real.half, sizeof(double) * static_cast<std::size_t>(length));
    }
}

}  // namespace

void run_r2c(const layered_plan& plan, const double* in, double* out, ThreadPool* pool, double* work) {
    const Work w = work_areas(plan, work);
    const RealShape& shape = plan.real;
    const bool in_place = in == out;
    const int64_t pitch = 2 * shape.half;
    if (shape.length % 2 == 0) {
        // The step gives 2X: the rows are halved on the way in instead, which
        // saves a pass out of place. The same bits as halving 2X (a power of
        // 2 scales every rounding with it), short of subnormal values.
        const std::size_t reals = static_cast<std::size_t>(shape.rows * shape.length);
        if (in_place) {
            repitch_rows(out, shape.rows, shape.length, pitch, shape.length);
            for (std::size_t k = 0; k < reals; ++k) out[k] *= step_gain_undone;
        } else {
            for (std::size_t k = 0; k < reals; ++k) out[k] = in[k] * step_gain_undone;
        }
        run_blocks(plan.row_run, interleaved(out), pool, w.lines);
        repitch_rows(out, shape.rows, shape.length, shape.length, pitch);
        step_rows(plan, out, shape.rows, -1, pool);
    } else {
        odd_rows_forward(plan, in, in_place ? pitch : shape.length, out, pool, w);
    }
    run_program(plan.program, ConstData{}, nullptr, interleaved(out), true, pool, w.programs);
}

void run_c2r(const layered_plan& plan, const double* in, double* out, ThreadPool* pool, double* work) {
    const Work w = work_areas(plan, work);
    const RealShape& shape = plan.real;
    const bool in_place = in == out;
    const int64_t pitch = 2 * shape.half;
    const bool even = shape.length % 2 == 0;
    if (in_place) {
        run_program(plan.program, ConstData{}, nullptr, interleaved(out), true, pool, w.programs);
        if (even) {
            step_rows(plan, out, shape.rows, 1, pool);
            repitch_rows(out, shape.rows, shape.length, pitch, shape.length);
            run_blocks(plan.row_run, interleaved(out), pool, w.lines);
            repitch_rows(out, shape.rows, shape.length, shape.length, pitch);
        } else {
            odd_rows_backward(plan, out, shape.rows, out, pitch, pool, w);
        }
        return;
    }
    const std::size_t item_doubles = static_cast<std::size_t>(plan.item_rows * pitch);
    if (plan.item_rows == 1) {
        // One dimension: the rows need no other transform.
        if (even) {
            for (int64_t first = 0; first < shape.rows; first += plan.rows_per_block) {
                const int64_t count = std::min(plan.rows_per_block, shape.rows - first);
                std::memcpy(w.spectra, in + first * pitch, sizeof(double) * static_cast<std::size_t>(count * pitch));
                step_rows(plan, w.spectra, count, 1, pool);
                pack_rows(plan, w.spectra, count, out + first * shape.length);
            }
        } else {
            odd_rows_backward(plan, in, shape.rows, out, shape.length, pool, w);
            return;
        }
    } else {
        // Several dimensions: one array at a time through a copy of its half spectra.
        const int64_t arrays = shape.rows / plan.item_rows;
        for (int64_t a = 0; a < arrays; ++a) {
            std::memcpy(w.spectra, in + a * static_cast<int64_t>(item_doubles), sizeof(double) * item_doubles);
            run_program(plan.item_program, ConstData{}, nullptr, interleaved(w.spectra), true, pool, w.programs);
            double* rows_out = out + a * plan.item_rows * shape.length;
            if (even) {
                step_rows(plan, w.spectra, plan.item_rows, 1, pool);
                pack_rows(plan, w.spectra, plan.item_rows, rows_out);
            } else {
                odd_rows_backward(plan, w.spectra, plan.item_rows, rows_out, shape.length, pool, w);
            }
        }
        if (!even) return;
    }
    run_blocks(plan.row_run, interleaved(out), pool, w.lines);
}

}  // namespace layered

}  // namespace engine

// The moves of the final reordering written once over the element type:
// the double entry and square_free_cycles in reorder_result.cpp, the float
// entry in reorder_result_float.cpp (a program that runs double transforms
// only links no float code).
#ifndef MIXEDRADIX_REORDER_MOVES_H
#define MIXEDRADIX_REORDER_MOVES_H

#include "transform/engine_internal.h"

#include <cstring>
#include <memory>
#include <new>

#include "transform/twiddles/plan_tables.h"

namespace engine {

// True (the default): the tiles of the square-digit exchanges go through
// buffers (exchange_buffered); false, in place (tests compare the two).
extern bool buffer_reorder_tiles;

namespace {

constexpr int32_t chunk_elements = largest_odd_factor;  // 23 per chunk

// The record's work table for double data; float data use their own.
inline double* scratch_of(double* record_table, double*) { return record_table; }
inline float* scratch_of(double*, float* own) { return own; }

template <typename T>
void exchange(T* real_part, T* imag_part, int32_t a, int32_t b) {
    T t = element(real_part, a);
    element(real_part, a) = element(real_part, b);
    element(real_part, b) = t;
    t = element(imag_part, a);
    element(imag_part, a) = element(imag_part, b);
    element(imag_part, b) = t;
}

// Exchanges the `count` values at `a` with those at `b` (runs that do not
// overlap), in a loop the compiler turns into vector loads and stores.
template <typename T>
void exchange_contiguous(T* __restrict a, T* __restrict b, int64_t count) {
    for (int64_t k = 0; k < count; ++k) {
        const T t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
}

// Exchanges `columns` elements from element a on (step `stride`) with as
// many from element b on: runs that do not overlap. The runs are contiguous
// in each part of split data at stride 1, and in both parts at once in
// interleaved data at stride 2 (the imaginary part one value above the
// real part): those move as whole blocks of memory. Only values move, so
// the order of the exchanges changes no bit.
template <typename T>
void exchange_column_runs(T* real_part, T* imag_part, int64_t a, int64_t b, int64_t columns, int64_t stride) {
    // element(part, k) is part[k - 1].
    if (imag_part == real_part + 1 && stride == 2) {
        exchange_contiguous(real_part + (a - 1), real_part + (b - 1), 2 * columns);
    } else if (stride == 1) {
        exchange_contiguous(real_part + (a - 1), real_part + (b - 1), columns);
        exchange_contiguous(imag_part + (a - 1), imag_part + (b - 1), columns);
    } else {
        for (int64_t c = 0; c < columns; ++c, a += stride, b += stride) {
            exchange(real_part, imag_part, static_cast<int32_t>(a), static_cast<int32_t>(b));
        }
    }
}

// The same, a single element (the runs of a one-column walk, the rows of a
// unit-stride dimension) exchanged in place of the call.
template <typename T>
inline void exchange_columns(T* real_part, T* imag_part, int64_t a, int64_t b, int64_t columns, int64_t stride) {
    if (columns == 1) {
        exchange(real_part, imag_part, static_cast<int32_t>(a), static_cast<int32_t>(b));
        return;
    }
    exchange_column_runs(real_part, imag_part, a, b, columns, stride);
}

using IntTable = OneBased<int32_t>;

// Passes an overflow of partner's digit-reversed counter from the weight at
// `level` to the next ones; leaves level at 1.
void carry(const IntTable& cycle_at, int32_t& partner, int32_t& level) {
    do {
        partner = partner - cycle_at(level);
        level = level + 1;
        partner = partner + cycle_at(level + 1);
    } while (partner > cycle_at(level));
    level = 1;
}

// After partner has run out of the transform's extent: carries partner's
// digit-reversed counter, then moves cursor on by `step` (and partner by
// span) past the points whose pair is already in order. True when the next
// exchange is due (cursor < partner); false when the walk is over.
inline bool next_exchange(TransformState& st, int32_t& partner, int32_t& level, int32_t step) {
    const IntTable cycle_at{st.cycle_table};
    for (;;) {
        carry(cycle_at, partner, level);
        do {
            if (st.cursor < partner) return true;
            st.cursor = st.cursor + step;
            partner = partner + st.span;
        } while (partner < st.variable_extent);
        if (st.cursor >= st.variable_extent) return false;
    }
}

// One-dimensional walk: cursor runs through the points in natural order,
// partner through the same points with the outer digit pairs reversed; each
// pair with cursor < partner is exchanged once.
template <typename T>
void single_variable_walk(TransformState& st, T* real_part, T* imag_part, int32_t partner) {
    const int32_t stride = st.stride;
    const int32_t span = st.span;
    const int32_t variable_extent = st.variable_extent;
    int32_t level = 1;
    do {
        // The run of exchanges until partner leaves the extent, on locals.
        int32_t cursor = st.cursor;
        do {
            exchange(real_part, imag_part, cursor, partner);
            cursor = cursor + stride;
            partner = partner + span;
        } while (partner < variable_extent);
        st.cursor = cursor;
    } while (next_exchange(st, partner, level, stride));
}

// Multi-dimensional walk: the same digit reversal for one dimension, each
// point being a run of unit_step / stride elements, repeated every
// variable_extent element numbers up to total_extent.
template <typename T>
void multi_variable_walk(TransformState& st, T* real_part, T* imag_part, int32_t partner) {
    int32_t level = 1;
    do {
        // Exchange the runs of this point pair throughout the data.
        for (;;) {
            // unit_step is a whole number of strides: the run's columns.
            exchange_columns(real_part, imag_part, st.cursor, partner, st.unit_step / st.stride, st.stride);
            st.cursor = st.cursor + st.unit_step;
            partner = partner + st.unit_step;
            // Grouped so that no sum passes the data extent plus one
            // transform's extent (the same values as left to right).
            st.cursor = st.cursor + (st.variable_extent - st.unit_step);
            partner = partner + (st.variable_extent - st.unit_step);
            if (st.cursor < st.total_extent) continue;
            partner = partner + (st.span - st.total_extent);
            st.cursor = st.cursor + (st.unit_step - st.total_extent);
            if (partner < st.variable_extent) continue;
            break;
        }
    } while (next_exchange(st, partner, level, st.unit_step));
}

// Calls f(first, last) over units 0 .. units - 1: at once without a runner,
// otherwise in ranges on the runner's threads.
template <typename F>
void share_units(const ShareRunner* runner, int64_t units, int64_t unit_moves, F& f) {
    if (runner == nullptr || units <= 1) {
        f(int64_t{0}, units);
        return;
    }
    runner->run(runner->context, units, unit_moves, &f,
                [](void* c, int64_t first, int64_t last) { (*static_cast<F*>(c))(first, last); });
}

// The multi-variable walk for a share of every point pair's elements: unit
// r*C + c is column c (C = unit_step / stride columns) of repeat r (every
// variable_extent up to total_extent). The walk's own steps are those of
// multi_variable_walk, so the record ends the same for every share.
template <typename T>
void multi_variable_walk_units(TransformState& st, T* real_part, T* imag_part, int32_t partner,
                               int64_t first_unit, int64_t last_unit) {
    const int64_t columns = st.unit_step / st.stride;
    const int64_t stride = st.stride;
    const int64_t variable_extent = st.variable_extent;
    int32_t level = 1;
    do {
        do {
            for (int64_t u = first_unit; u < last_unit;) {
                const int64_t repeat = u / columns;
                const int64_t column = u % columns;
                const int64_t end = column + (last_unit - u) < columns ? column + (last_unit - u) : columns;
                const int64_t offset = repeat * variable_extent;
                exchange_columns(real_part, imag_part, st.cursor + offset + column * stride,
                                 partner + offset + column * stride, end - column, stride);
                u += end - column;
            }
            st.cursor = st.cursor + st.unit_step;
            partner = partner + st.span;
        } while (partner < st.variable_extent);
    } while (next_exchange(st, partner, level, st.unit_step));
}

// The point pairs of the multi-variable walk, (first element of the point,
// first element of its partner), in the walk's order; the record ends as
// the walk leaves it, for the walk's steps do not depend on the data.
// Returns the pair count.
inline int64_t multi_variable_pairs(TransformState& st, int32_t partner, int32_t (*pairs)[2]) {
    int64_t count = 0;
    int32_t level = 1;
    do {
        do {
            pairs[count][0] = st.cursor;
            pairs[count][1] = partner;
            ++count;
            st.cursor = st.cursor + st.unit_step;
            partner = partner + st.span;
        } while (partner < st.variable_extent);
    } while (next_exchange(st, partner, level, st.unit_step));
    return count;
}

// Every run of the pairs first .. last - 1: each pair's elements in every
// column and every repeat, the exchanges multi_variable_walk makes for them.
template <typename T>
void exchange_pair_runs(const TransformState& st, T* real_part, T* imag_part, const int32_t (*pairs)[2],
                        int64_t first, int64_t last) {
    const int64_t columns = st.unit_step / st.stride;
    for (int64_t p = first; p < last; ++p) {
        for (int64_t offset = 0; offset < st.total_extent; offset += st.variable_extent) {
            exchange_columns(real_part, imag_part, pairs[p][0] + offset, pairs[p][1] + offset, columns, st.stride);
        }
    }
}

// Lengths from which the square digit pairs are exchanged tile by tile:
// below it the data sit in cache and the walk is faster.
constexpr int32_t blocked_walk_threshold = 1 << 15;
// Smallest tile side (points): 16 rows of 16 points of both parts, and
// their partners, fit the first-level cache.
constexpr int32_t smallest_tile_side = 16;
constexpr int32_t largest_tile_side = 64;
// A tile still narrower than the smallest takes one more digit pair up to
// this side (outer factors 9, 9 of accurate plans: 81 instead of the walk).
constexpr int32_t widest_tile_side = 81;
// Side of the sub-tiles a tile is exchanged in (the last ones in a row or
// column may be narrower).
constexpr int32_t sub_tile = 8;
// Tiles from this side on are exchanged in sub-tiles; smaller ones whole.
constexpr int32_t sub_tiled_side = 32;

// The permutation of the square-factor stage on point numbers 0 .. n - 1:
// the digit of weight W_i (front, radix s_i) and the digit of weight w_i
// (back, radix s_i) change places, for i = 1 .. kt.
struct SquareDigits {
    int32_t count;                       // kt
    int32_t radix[factor_capacity];      // s_1 .. s_kt
    int64_t front[factor_capacity];      // W_i = n / (s_1 ... s_i)
    int64_t back[factor_capacity];       // w_i = s_1 ... s_(i-1)

    int64_t partner(int64_t x) const {
        int64_t y = x;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t d = (x / front[i]) % radix[i];
            const int64_t e = (x / back[i]) % radix[i];
            y += (e - d) * front[i] + (d - e) * back[i];
        }
        return y;
    }
};

// The tile of block `base` exchanged with the transposed tile of block
// partner_base (the same block: each pair once), in sub-tiles of sub x sub
// points, so that the rows of both tiles that one sub-tile touches stay
// within the address cache.
template <typename T>
void exchange_tiles(T* real_part, T* imag_part, int64_t stride, int32_t side, int32_t sub,
                    int64_t row_step, int64_t base, int64_t partner_base, const int32_t* to_front,
                    const int32_t* to_back) {
    const bool same_block = partner_base == base;
    for (int32_t a0 = 0; a0 < side; a0 += sub) {
        for (int32_t c0 = 0; c0 < side; c0 += sub) {
            for (int32_t a = a0; a < a0 + sub && a < side; ++a) {
                const int64_t row = a * row_step + base;
                const int64_t partner_column = partner_base + to_back[a];
                for (int32_t c = c0; c < c0 + sub && c < side; ++c) {
                    const int64_t x = row + c;
                    const int64_t p = to_front[c] * row_step + partner_column;
                    if (same_block && p <= x) continue;
                    const int64_t i = x * stride;
                    const int64_t j = p * stride;
                    T v = real_part[i];
                    real_part[i] = real_part[j];
                    real_part[j] = v;
                    v = imag_part[i];
                    imag_part[i] = imag_part[j];
                    imag_part[j] = v;
                }
            }
        }
    }
}

// Tiles from this side on are exchanged through buffers (exchange_buffered)
// when the data are split parts at stride 1 or interleaved pairs.
constexpr int32_t buffered_tile_side = smallest_tile_side;

// One part's tile rows (side runs of side elements of `width` values, row a
// at a * row_step elements from the tile's start) copied into buf, row after
// row.
template <int32_t width, typename T>
void copy_tile_in(const T* __restrict part, int64_t row_step, int32_t side, T* __restrict buf) {
    const int64_t run = static_cast<int64_t>(side) * width;
    for (int32_t a = 0; a < side; ++a) {
        std::memcpy(buf + a * run, part + a * row_step * width, static_cast<std::size_t>(run) * sizeof(T));
    }
}

// The tile rows written from another tile's buffer: element c of row a
// takes element to_back[a] of the buffer's row to_front[c]. Rows go in the
// order of their buffer column (inv_back), so that neighbouring rows read
// neighbouring values of the buffer's lines.
template <int32_t width, typename T>
void copy_tile_out(T* __restrict part, int64_t row_step, int32_t side, const T* __restrict buf,
                   const int32_t* to_front, const int32_t* inv_back) {
    const int64_t run = static_cast<int64_t>(side) * width;
    for (int32_t k = 0; k < side; ++k) {
        T* row = part + inv_back[k] * row_step * width;
        const T* column = buf + k * width;
        for (int32_t c = 0; c < side; ++c) {
            const T* from = column + to_front[c] * run;
            for (int32_t v = 0; v < width; ++v) row[c * width + v] = from[v];
        }
    }
}

// The exchange of exchange_tiles through buffers: both tiles are read row by
// row into buffers, then each is written from the other's buffer, row by
// row. Every line of the data is then read once and written once; in place,
// the rows of a tile, a power of two apart, met in the cache's sets and were
// read again for every sub-tile. The moves are those of exchange_tiles
// (element (a, c) of a tile takes element (to_front[c], to_back[a]) of the
// other), so no bit changes. `buffer` holds 2 * side * side * 2 values;
// split parts (stride 1) or interleaved pairs (stride 2, the imaginary part
// one value above the real part).
template <typename T>
void exchange_buffered(T* real_part, T* imag_part, int64_t stride, int32_t side, int64_t row_step, int64_t base,
                       int64_t partner_base, const int32_t* to_front, const int32_t* inv_back, T* buffer) {
    const bool same_block = partner_base == base;
    const std::size_t tile_values = 2 * static_cast<std::size_t>(side) * side;
    T* mine = buffer;
    T* theirs = same_block ? buffer : buffer + tile_values;
    if (stride == 2) {  // interleaved: one part of pairs
        copy_tile_in<2>(real_part + 2 * base, row_step, side, mine);
        if (!same_block) copy_tile_in<2>(real_part + 2 * partner_base, row_step, side, theirs);
        copy_tile_out<2>(real_part + 2 * base, row_step, side, theirs, to_front, inv_back);
        if (!same_block) copy_tile_out<2>(real_part + 2 * partner_base, row_step, side, mine, to_front, inv_back);
        return;
    }
    const std::size_t part_values = tile_values / 2;
    T* const parts[2] = {real_part, imag_part};
    for (int32_t k = 0; k < 2; ++k) {
        T* const part = parts[k];
        T* const my_part = mine + k * part_values;
        T* const their_part = theirs + k * part_values;
        copy_tile_in<1>(part + base, row_step, side, my_part);
        if (!same_block) copy_tile_in<1>(part + partner_base, row_step, side, their_part);
        copy_tile_out<1>(part + base, row_step, side, their_part, to_front, inv_back);
        if (!same_block) copy_tile_out<1>(part + partner_base, row_step, side, my_part, to_front, inv_back);
    }
}

// The square-factor exchanges of a one-dimensional transform, tile by tile.
// Point x = a * W_t + y * S_t + c (a, c < S_t = s_1 ... s_t, the t outer
// digit pairs) goes to front(c) * W_t + P(y) * S_t + back(a), where P swaps
// the inner pairs of y: the S_t x S_t tile of block y is exchanged with the
// transposed tile of block P(y), both held in cache. True when done; false
// when the length has no tile of a useful size (the walk then runs).
template <typename T>
bool blocked_square_walk(const TransformState& st, int32_t n, T* real_part, T* imag_part,
                         const ShareRunner* runner) {
    const int32_t kt = st.square_factor_count;
    SquareDigits digits{kt, {}, {}, {}};
    int64_t w = 1;
    int64_t big_w = n;
    for (int32_t i = 0; i < kt; ++i) {
        digits.radix[i] = st.factors[i];
        big_w /= st.factors[i];
        digits.front[i] = big_w;
        digits.back[i] = w;
        w *= st.factors[i];
    }
    // The most outer digit pairs whose tile side stays within the largest.
    int32_t t = 0;
    int32_t side = 1;
    while (t < kt && (side * digits.radix[t] <= largest_tile_side ||
                      (side < smallest_tile_side && side * digits.radix[t] <= widest_tile_side))) {
        side *= digits.radix[t++];
    }
    if (side < smallest_tile_side) return false;

    // Tile coordinates: to_front maps a back-encoded c to its front value,
    // to_back a front-encoded a to its back value.
    int32_t to_front[widest_tile_side];
    int32_t to_back[widest_tile_side];
    for (int32_t v = 0; v < side; ++v) {
        int32_t front_value = 0;
        int32_t back_value = 0;
        int32_t rest_back = v;  // v read with e_1 least significant
        for (int32_t i = 0; i < t; ++i) {
            const int32_t e = rest_back % digits.radix[i];
            rest_back /= digits.radix[i];
            int32_t weight = 1;
            for (int32_t j = i + 1; j < t; ++j) weight *= digits.radix[j];
            front_value += e * weight;
            const int32_t d = (v / weight) % digits.radix[i];  // v read with d_1 most significant
            back_value += d * static_cast<int32_t>(digits.back[i]);
        }
        to_front[v] = front_value;
        to_back[v] = back_value;
    }

    const int64_t stride = st.stride;
    const int64_t row_step = static_cast<int64_t>(n / side);  // W_t
    const int32_t blocks = n / side / side;
    const int32_t sub = side >= sub_tiled_side ? sub_tile : side;
    // Blocks exchanged from the partner block are skipped; the others are
    // the units that threads share, numbered in block order.
    int64_t working = 0;
    for (int32_t y = 0; y < blocks; ++y) {
        const int64_t base = static_cast<int64_t>(y) * side;
        if (digits.partner(base) >= base) ++working;
    }
    int32_t inv_back[widest_tile_side];  // inv_back[to_back[a]] = a
    for (int32_t a = 0; a < side; ++a) inv_back[to_back[a]] = a;
    const bool buffers_serve = buffer_reorder_tiles && side >= buffered_tile_side &&
                               (stride == 1 || (stride == 2 && imag_part == real_part + 1));
    auto tiles = [&](int64_t first, int64_t last) {
        // Each share its own buffers for two tiles of both parts (the
        // exchange in place when they cannot be had).
        const std::size_t buffer_values = 4 * static_cast<std::size_t>(side) * side;
        const std::unique_ptr<T[]> buffer{buffers_serve ? new (std::nothrow) T[buffer_values] : nullptr};
        int64_t unit = 0;
        for (int32_t y = 0; y < blocks && unit < last; ++y) {
            const int64_t base = static_cast<int64_t>(y) * side;
            const int64_t partner_base = digits.partner(base);
            if (partner_base < base) continue;  // exchanged from the partner block
            if (unit++ < first) continue;
            if (buffer != nullptr) {
                exchange_buffered(real_part, imag_part, stride, side, row_step, base, partner_base, to_front,
                                  inv_back, buffer.get());
            } else {
                exchange_tiles(real_part, imag_part, stride, side, sub, row_step, base, partner_base, to_front,
                               to_back);
            }
        }
    };
    share_units(runner, working, static_cast<int64_t>(side) * side, tiles);
    return true;
}
// Reverses the outer (square) digit pairs of every point by exchanges; on
// return unit_step is the width of one block of the square-free stage.
template <typename T>
void reorder_square_factors(TransformState& st, int32_t total_count, int32_t length, T* real_part,
                            T* imag_part, const ShareRunner* runner) {
    const IntTable cycle_at{st.cycle_table};
    const IntTable factor_at{st.factors};
    const int32_t kt = st.square_factor_count;
    const int32_t m = st.factor_count;
    cycle_at(1) = st.variable_extent;
    if (kt == 0) return;

    // Digit weights: n, n/s1, n/(s1*s2), ... down the front, 1, s1, s1*s2, ...
    // up from the back, meeting in the middle.
    int32_t top = 2 * kt + 1;
    if (m < top) top = top - 1;
    cycle_at(top + 1) = st.unit_step;
    int32_t i = 1;
    do {
        cycle_at(i + 1) = cycle_at(i) / factor_at(i);
        cycle_at(top) = cycle_at(top + 1) * factor_at(i);
        i = i + 1;
        top = top - 1;
    } while (i < top);

    const int32_t inner_weight = cycle_at(top + 1);
    st.span = cycle_at(2);
    st.cursor = st.unit_step + 1;
    const int32_t partner = st.span + 1;
    if (st.square_digits_moved) {
        // Done by the last pass.
    } else if (total_count == length) {
        if (length < blocked_walk_threshold || !blocked_square_walk(st, length, real_part, imag_part, runner)) {
            single_variable_walk(st, real_part, imag_part, partner);
        }
    } else if (runner == nullptr) {
        multi_variable_walk(st, real_part, imag_part, partner);
    } else if (std::unique_ptr<int32_t[][2]> pairs{runner->shares_pairs ? new (std::nothrow) int32_t[length / 2][2]
                                                                          : nullptr}) {
        // Threads sharing columns would each visit every row of the data
        // (a page apiece) for a few cache lines; sharing the point pairs,
        // each exchanges whole runs of its own rows. Pairs are disjoint, so
        // the order of their exchanges does not change a bit.
        const TransformState prepared = st;
        const int64_t count = multi_variable_pairs(st, partner, pairs.get());
        auto exchanges = [&](int64_t first, int64_t last) {
            exchange_pair_runs(prepared, real_part, imag_part, pairs.get(), first, last);
        };
        const int64_t pair_moves = 2 * static_cast<int64_t>(prepared.total_extent / prepared.stride / length);
        share_units(runner, count, pair_moves, exchanges);
    } else {
        // Each share walks the point pairs on a copy of the record; the one
        // with the last units leaves its copy, which every share ends with.
        const TransformState prepared = st;
        const int64_t units = static_cast<int64_t>(st.total_extent / st.variable_extent) * (st.unit_step / st.stride);
        auto walk = [&](int64_t first, int64_t last) {
            TransformState record = prepared;
            multi_variable_walk_units(record, real_part, imag_part, partner, first, last);
            if (last == units) st = record;
        };
        share_units(runner, units, length / 2, walk);
    }
    st.unit_step = inner_weight;
}

// Moves the sub-blocks of `count` blocks along the marked cycles of the
// cycle table: the blocks at first_offset + i * block_extent, i = count - 1
// down to 0 (element offsets), from the top down. Within a block the cycles
// from the last start down; within a sub-block the chunks from the top down.
// The walk runs on locals; the record ends as it leaves them: total_extent
// one block below first_offset, span the last chunk's width, cursor below the
// last chunk.
template <typename T>
void move_blocks(TransformState& st, T* real_part, T* imag_part, int32_t first_offset, int32_t count,
                 int32_t block_extent, int32_t last_cycle_start) {
    auto re = [real_part](int32_t k) -> T& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> T& { return element(imag_part, k); };
    // Double data move through the record's work tables, float data
    // through their own.
    T float_scratch_re[chunk_elements];
    T float_scratch_im[chunk_elements];
    const OneBased<T> scratch_re{scratch_of(st.scratch_re, float_scratch_re)};
    const OneBased<T> scratch_im{scratch_of(st.scratch_im, float_scratch_im)};
    const IntTable cycle_at{st.cycle_table};
    const int32_t stride = st.stride;
    const int32_t unit_step = st.unit_step;  // positions in a sub-block
    const int32_t chunk_limit = chunk_elements * stride;
    int32_t block_offset = first_offset + count * block_extent;  // the block being moved
    int32_t chunk_width = st.span;                               // positions in the chunk being moved
    int32_t cursor = st.cursor;                                  // one stride below the chunk's bottom
    for (;;) {
        int32_t x = last_cycle_start + 1;
        block_offset = block_offset - block_extent;
        const int32_t base = block_offset - stride + 1;
        if (block_offset < first_offset) break;
        do {
            do {
                x = x - 1;
            } while (cycle_at(x) < 0);
            int32_t remaining = unit_step;
            do {
                chunk_width = remaining > chunk_limit ? chunk_limit : remaining;
                remaining = remaining - chunk_width;
                int32_t k = cycle_at(x);
                cursor = unit_step * k + base + remaining;

                int32_t dest = cursor + chunk_width;
                int32_t b = 0;
                do {
                    b = b + 1;
                    scratch_re(b) = re(dest);
                    scratch_im(b) = im(dest);
                    dest = dest - stride;
                } while (dest != cursor);

                int32_t source = 0;
                do {
                    dest = cursor + chunk_width;
                    source = dest - unit_step * (k + cycle_at(k));
                    k = -cycle_at(k);
                    do {
                        re(dest) = re(source);
                        im(dest) = im(source);
                        dest = dest - stride;
                        source = source - stride;
                    } while (dest != cursor);
                    cursor = source;
                } while (k != x);

                dest = cursor + chunk_width;
                b = 0;
                do {
                    b = b + 1;
                    re(dest) = scratch_re(b);
                    im(dest) = scratch_im(b);
                    dest = dest - stride;
                } while (dest != cursor);
            } while (remaining != 0);
        } while (x != 1);
    }
    st.total_extent = block_offset;
    st.span = chunk_width;
    st.cursor = cursor;
}

// Folds the square-free factors into running products P, q2*..*qm, ..., 1
// (square_factor_count then counts P among the square factors); returns q =
// P - 1, the highest sub-block number of a block.
int32_t fold_square_free_factors(TransformState& st) {
    const IntTable factor_at{st.factors};
    const int32_t kt = st.square_factor_count;
    int32_t i = st.factor_count - kt;
    factor_at(i + 1) = 1;
    do {
        factor_at(i) = factor_at(i) * factor_at(i + 1);
        i = i - 1;
    } while (i != kt);
    st.square_factor_count = kt + 1;
    // The record keeps q in last_start (its wrap-bound meaning is spent once
    // the passes have run); the callers take it from the return value.
    st.last_start = factor_at(st.square_factor_count) - 1;
    return st.last_start;
}

// The permutation of the sub-blocks 1 .. q of one block into the cycle
// table: W[x] = the sub-block number x with its square-free digits reversed.
// Then marks its cycles: fixed points get -x; in each longer cycle the
// smallest member keeps pi(x) and every other member k gets -pi(k). Returns
// the start of the last cycle (0: none).
int32_t mark_square_free_cycles(TransformState& st, int32_t q) {
    const IntTable cycle_at{st.cycle_table};
    const IntTable factor_at{st.factors};
    const int32_t ktp = st.square_factor_count;
    int32_t r = 0;
    for (int32_t x = 1; x <= q; ++x) {
        int32_t modulus = factor_at(ktp);
        int32_t k = ktp + 1;
        int32_t step = factor_at(k);
        r = r + step;
        while (r >= modulus) {
            r = r - modulus;
            modulus = step;
            k = k + 1;
            step = factor_at(k);
            r = r + step;
        }
        cycle_at(x) = r;
    }

    int32_t last_cycle_start = 0;
    int32_t x = 0;
    for (;;) {
        int32_t v = 0;
        do {
            x = x + 1;
            v = cycle_at(x);
        } while (v < 0);
        if (v != x) {
            do {
                const int32_t k = v;
                v = cycle_at(k);
                cycle_at(k) = -v;
            } while (v != x);
            last_cycle_start = x;
            continue;
        }
        cycle_at(x) = -x;
        if (x == q) break;
    }
    return last_cycle_start;
}

// Sub-block doubles a planned move carries at a time through its scratch
// (per part: 8 KiB).
constexpr int32_t planned_chunk_doubles = 1024;

// Copies `count` positions `stride` apart of both parts from `from` to `to`
// (0-based indices): one contiguous run when the parts are split at stride 1
// or interleaved at stride 2 (the run then holds both parts).
struct SubBlockCopy {
    int32_t stride;
    bool one_run;  // the positions of both parts are one contiguous run of the first part

    template <typename T>
    void operator()(T* to_re, T* to_im, const T* from_re, const T* from_im, int32_t count) const {
        if (one_run) {
            std::memcpy(to_re, from_re, sizeof(T) * static_cast<std::size_t>(count));
            if (stride == 1) std::memcpy(to_im, from_im, sizeof(T) * static_cast<std::size_t>(count));
            return;
        }
        for (int32_t e = 0; e < count; e += stride) {
            to_re[e] = from_re[e];
            to_im[e] = from_im[e];
        }
    }
};

// Moves the sub-blocks of `count` blocks along a plan's cycles (see
// square_free_cycles): the blocks at first_offset + i * block_extent (0-based
// element offsets), sub-block k at k * unit_step within its block. Every
// element lands where move_blocks puts it.
template <typename T>
void move_blocks_planned(const TransformState& st, const PlanTables& tables, T* real_part,
                         T* imag_part, int64_t first_offset, int32_t count, int32_t block_extent) {
    const int32_t stride = st.stride;
    const int32_t unit_step = st.unit_step;
    const bool interleaved_run = st.interleaved && stride == 2 && imag_part == real_part + 1;
    const SubBlockCopy copy{stride, (stride == 1 && !st.interleaved) || interleaved_run};
    // An interleaved run holds both parts: its imaginary copy is the real one.
    T scratch_re[planned_chunk_doubles];
    T scratch_im[planned_chunk_doubles];
    const int32_t chunk = planned_chunk_doubles / stride * stride;
    const int32_t* const entries = tables.square_free_cycles;
    const int32_t entry_count = tables.square_free_cycle_entries;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t block = first_offset + static_cast<int64_t>(i) * block_extent;
        T* const re = real_part + block;
        T* const im = imag_part + block;
        for (int32_t e = 0; e < entry_count;) {
            const int32_t length = entries[e];
            const int32_t* const members = entries + e + 1;
            e += length + 1;
            for (int32_t low = 0; low < unit_step; low += chunk) {
                const int32_t width = unit_step - low < chunk ? unit_step - low : chunk;
                const int64_t first = static_cast<int64_t>(members[0]) * unit_step + low;
                copy(scratch_re, scratch_im, re + first, im + first, width);
                int64_t to = first;
                for (int32_t m = 1; m < length; ++m) {
                    const int64_t from = static_cast<int64_t>(members[m]) * unit_step + low;
                    copy(re + to, im + to, re + from, im + from, width);
                    to = from;
                }
                copy(re + to, im + to, scratch_re, scratch_im, width);
            }
        }
    }
}

// Reverses the digits of the square-free factors among themselves: builds the
// permutation of the sub-blocks of one block in the cycle table, marks its
// cycles, and moves every block's sub-blocks along the cycles in chunks of at
// most 23 elements through the scratch tables (a plan's tables hold the
// cycles: its blocks move along them in larger chunks). False, with the data
// left as the square-factor stage left them, when the permutation exceeds the
// limit.
template <typename T>
bool reorder_square_free_factors(TransformState& st, const PlanTables* tables, T* real_part,
                                 T* imag_part, const ShareRunner* runner) {
    const int32_t kt = st.square_factor_count;
    const int32_t m = st.factor_count;
    if (2 * kt + 1 >= m) return true;  // fewer than two square-free factors

    const IntTable cycle_at{st.cycle_table};
    const int32_t block_extent = cycle_at(kt + 1);
    const int32_t q = fold_square_free_factors(st);
    if (q > square_free_entry_limit) return false;

    const bool planned = tables != nullptr && tables->square_free_cycles != nullptr;
    const int32_t last_cycle_start = planned ? 0 : mark_square_free_cycles(st, q);

    // Blocks from the top of the data down (on a runner's threads, each
    // share of blocks from its top down, on a copy of the record; the share
    // with block 0, the last on one thread, leaves its copy).
    const int32_t blocks = st.total_extent / block_extent;
    const int32_t lowest = st.total_extent - blocks * block_extent;  // offset of block 0
    if (planned) {
        auto share = [&](int64_t first, int64_t last) {
            move_blocks_planned(st, *tables, real_part, imag_part, lowest + first * block_extent,
                                static_cast<int32_t>(last - first), block_extent);
        };
        share_units(runner, blocks, block_extent / st.stride, share);
        return true;
    }
    if (runner == nullptr) {
        move_blocks(st, real_part, imag_part, lowest, blocks, block_extent, last_cycle_start);
        return true;
    }
    const TransformState prepared = st;
    auto share = [&](int64_t first, int64_t last) {
        TransformState record = prepared;
        move_blocks(record, real_part, imag_part, lowest + static_cast<int32_t>(first) * block_extent,
                    static_cast<int32_t>(last - first), block_extent, last_cycle_start);
        if (first == 0) st = record;
    };
    share_units(runner, blocks, block_extent / st.stride, share);
    return true;
}

}  // namespace

}  // namespace engine

#endif

// What the passes and the reordering share, and callers never see.
#ifndef MIXEDRADIX_ENGINE_INTERNAL_H
#define MIXEDRADIX_ENGINE_INTERNAL_H

#include <cstdint>

#include "mixedradix/mixedradix.h"

namespace engine {

// Capacities of the fixed tables of the engine.
constexpr int32_t factor_capacity = 23;     // entries of the factor list
constexpr int32_t largest_odd_factor = 23;  // entries of the odd-factor tables
constexpr int32_t cycle_capacity = 209;     // entries of the reordering's work table

// The limit of the square-free reordering: its permutation of the sub-blocks
// has one entry per sub-block but the first, and must fit the cycle table.
constexpr int32_t square_free_product_limit = cycle_capacity + 1;  // 210
constexpr int32_t square_free_entry_limit = cycle_capacity;        // 209

// Exit statuses of the engine.
constexpr int status_invalid_arguments = 1;
constexpr int status_limit_exceeded = 2;

// Messages of the engine's refusals and of its limit.
constexpr const char* message_square_free_limit =
    "product of square free factors exceeds allowed limit\n";
constexpr const char* message_invalid_arguments = "invalid transform arguments\n";
constexpr const char* message_prime_limit = "prime factor exceeds allowed limit\n";

// The working record of one transform, on the caller's stack. Every field
// marked "entry" is set afresh at the start of a call. Tables are numbered
// from 1 in the engine: entry k is at index k - 1 here.
struct TransformState {
    bool interleaved;        // entry: false; true when the parts are (re, im) pairs of one array
                             // (imag_part = real_part + 1, stride 2): the passes may read
                             // neighbouring elements as lanes
    bool square_digits_moved; // entry: false; true when the last pass has already put the square
                              // digit pairs in their reversed places (the reordering then only
                              // moves the square-free digits)
    bool blocks_allowed;     // entry: false; true where one thread runs every pass whole, so that
                             // interleaved data may stay in blocks between passes (BlockLayout)
    bool in_blocks;          // entry: false; true while the data lie in blocks: from the first
                             // to the last of a run of radix-4 passes
    int16_t stride;          // entry: |direction|; unchanged
    double full_turn;        // entry: 2*pi, negated for a forward transform
    double cos72;            // entry: cos(2*pi/5), never negated
    double sin72;            // entry: sin(2*pi/5), negated for a forward transform
    double sin120;           // entry: sqrt(0.75), negated for a forward transform
    int32_t total_extent;    // entry: stride * total_count; counted down by the square-free reordering
    int32_t variable_extent; // entry: stride * span_count; unchanged
    int32_t span;            // entry: variable_extent; divided by each pass, reset by the reordering
    int32_t unit_step;       // entry: variable_extent / length; reset by the square-factor reordering
    int32_t last_start;      // entry: total_extent - stride; left holding q by the square-free reordering
    int32_t factors[factor_capacity]; // factor list; square-free part folded by the reordering
    int32_t factor_count;        // entries in factors
    int32_t square_factor_count; // square factors at each end of the list; advanced by the reordering
    int32_t factor_index;        // entry: 0; position of the current pass's factor (from 1)
    bool passes_finished;        // entry: false; set by the pass of the last factor
    int32_t cursor;              // current element number (from 1); moved by every pass
    double base_angle;           // entry: unit_step * full_turn * 0.5
    double step_cos_defect;      // before each pass: 1 - cos(2*theta)
    double step_sin;             // before each pass: sin(2*theta)
    int32_t table_factor;        // entry: 0; factor for which the odd tables hold values
    double odd_cos_table[largest_odd_factor]; // cosines of the general odd pass
    double odd_sin_table[largest_odd_factor]; // sines of the general odd pass
    int32_t cycle_table[cycle_capacity];      // work table of the reordering
    double scratch_re[largest_odd_factor];    // work table, real parts
    double scratch_im[largest_odd_factor];    // work table, imaginary parts
};

// Element k of the engine (numbered from 1) lies at array position k - 1.
inline double& element(double* part, int32_t k) { return part[k - 1]; }
inline float& element(float* part, int32_t k) { return part[k - 1]; }

// Entry k (numbered from 1) of a table.
template <typename T>
struct OneBased {
    T* entries;
    T& operator()(int32_t k) const { return entries[k - 1]; }
};

// A factor list being built: its storage (23 entries), count and the
// number of square factors at each end.
struct FactorList {
    int32_t* factors;
    int32_t count;
    int32_t square_count;
};

struct PlanTables;  // rotation factors tabulated by a plan (plan_tables.h)

// The part of one pass that a call performs, so that a plan's threads can
// share a pass: the groups group_begin .. group_end - 1 and, in each of
// them, the butterflies of the inner units inner_begin .. inner_end - 1.
// An inner unit is one butterfly position of the group's first member,
// numbered in address order: unit c + C*j is column c (element start
// c*stride, C = unit_step/stride columns) at offset j, except that a unit of
// the radix-2 pass is the offset pair (j, L/2 - j). Every pass clips the ends
// to its own counts, so whole_work is the whole pass. Shares other than the
// whole need the plan's tables: the recurrence runs from the pass's first
// offset on. The radix-2 and radix-4 passes of calls with several columns
// (unit_step > stride) also keep to columns column_begin .. column_end - 1;
// the other passes ignore these two, so only calls whose factors are all 2
// and 4 may narrow them.
constexpr int32_t work_share_unbounded = 0x7fffffff;
struct WorkShare {
    int32_t group_begin;
    int32_t group_end;
    int32_t inner_begin;
    int32_t inner_end;
    int32_t column_begin = 0;
    int32_t column_end = work_share_unbounded;
};
constexpr WorkShare whole_work{0, work_share_unbounded, 0, work_share_unbounded};

// Number of table builds of the general odd pass on this thread; a
// statistic for tests, not part of the working state.
extern thread_local constinit long odd_table_builds;

// Called, when set, with the record at the end of every transform; tests
// observe the engine's decisions through it. Set it before any thread runs.
using RecordObserver = void (*)(const TransformState&);
extern RecordObserver record_observer;

void factorize_into(int32_t length, FactorList& list);
void factorize_length(TransformState& st, int32_t length);
// Accurate plans' factor list: factorize_length's with each pair of square
// factors 3 joined into a 9 (accurate_factors.cpp).
void join_factors_of_three(FactorList& list, int32_t length);
void factorize_accurate(TransformState& st, int32_t length);

// Entry steps that depend on the arguments only: extents, constants, angles.
void set_up_state(TransformState& st, int32_t total_count, int32_t length, int32_t span_count,
                  int16_t direction);

// The passes. `tables` is null for the direct entry (rotation factors from
// the recurrence) or a plan's tables (factors read from them).
// `share` is the part of the pass to perform (whole_work: all of it); the
// record ends the same whatever the share, except the general odd pass's
// work areas, which hold the values of the share's last group.
void pass_factor2(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                  const WorkShare& share = whole_work);
void pass_factor4(TransformState& st, const PlanTables* tables, int16_t direction, double* real_part,
                  double* imag_part, const WorkShare& share = whole_work);
void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              const WorkShare& share = whole_work);
// How an odd pass runs. Factors 7 to 23: the general sweep, or the plan's
// sweep of the factor fixed at compile time, then the rotation between
// passes, or that fixed sweep joined to the rotation (the plan's member
// table). Factors 3 and 5: their sweep then the rotation, that sweep joined
// to the rotation, or the plan's last pass across the groups.
enum class OddVariant : uint8_t { general, fixed, fixed_turned, sweep, joined_sweep, last_pass };
// The variant of the odd pass that begin_pass has prepared on the record,
// for shares of all its inner units (doubles: on double data; a plan reads
// use_last_odd_pass and use_fixed_odd_sweep here). Plans choose it when their steps are built, the
// direct entry pass by pass.
OddVariant odd_variant(const TransformState& st, const PlanTables* tables, bool doubles);
// pass_odd as the variant runs it; a share of some of the inner units runs
// the variant that needs no others (joined and last: the sweep; the fixed
// sweep joined: the fixed sweep).
void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              const WorkShare& share, OddVariant variant);
// Sorts interleaved data that the radix-4 passes left in blocks between
// them (st.in_blocks) back to (re, im) pairs, before passes that share out
// their groups, and keeps those passes from entering blocks again.
void leave_blocks(TransformState& st, double* real_part);
// The same radix-2 and radix-4 passes on float data, for a float plan's
// tables (exact_float_c, exact_float_s): the same operations in float.
void pass_factor2(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
                  const WorkShare& share = whole_work);
void pass_factor4(TransformState& st, const PlanTables* tables, int16_t direction, float* real_part,
                  float* imag_part, const WorkShare& share = whole_work);
// The odd-factor passes on float data, for a float plan's tables (its
// float half table, odd tables and constants).
void pass_odd(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
              const WorkShare& share = whole_work);
void pass_odd(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
              const WorkShare& share, OddVariant variant);
void pass_general_odd(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
                      int32_t group_span, const WorkShare& share = whole_work);
void rotate_between_passes(TransformState& st, const PlanTables* tables, float* real_part, float* imag_part,
                           int32_t group_span, const WorkShare& share = whole_work);
void pass_general_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                      int32_t group_span, const WorkShare& share = whole_work);
// The general odd pass by the plan's kernel of its factor fixed at compile
// time (tables->fixed_odd_sweep; the general sweep for a factor it has
// none of). With `turned` (a pass that joins its rotation: one column,
// neighbouring offsets neighbouring elements, every inner unit in the
// share; the plan holds the pass's member table), the members turned
// before they are stored, and true; otherwise the sweep alone, and false.
bool pass_fixed_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                    int32_t group_span, const WorkShare& share, bool turned);
void rotate_between_passes(TransformState& st, const PlanTables* tables, double* real_part,
                           double* imag_part, int32_t group_span, const WorkShare& share = whole_work);

// The offsets j of column c that lie in the inner units begin .. end - 1,
// when a column holds `per_column` units: *low .. *high - 1 (empty when
// *low >= *high).
inline void column_offsets(const WorkShare& share, int32_t columns, int32_t per_column, int32_t c,
                           int32_t& low, int32_t& high) {
    // The first offset j with c + columns*j >= x.
    const auto first_at = [&](int32_t x) -> int32_t {
        if (x <= c) return 0;
        const int64_t j = (static_cast<int64_t>(x) - c + columns - 1) / columns;
        return j < per_column ? static_cast<int32_t>(j) : per_column;
    };
    low = first_at(share.inner_begin);
    high = first_at(share.inner_end);
}

// The inner units of a share in a pass whose offsets j run across `columns`
// columns, unit c + columns * j being column c at offset j (per_column
// offsets per column): units u_begin .. u_end - 1, within columns
// column_begin .. column_end - 1.
struct ColumnUnits {
    int64_t columns;
    int64_t u_begin;
    int64_t u_end;
    int32_t column_begin;
    int32_t column_end;

    ColumnUnits(const WorkShare& share, int64_t column_count, int64_t per_column)
        : columns(column_count),
          u_begin(share.inner_begin < 0 ? 0 : share.inner_begin),
          u_end(share.inner_end < column_count * per_column ? share.inner_end : column_count * per_column),
          column_begin(share.column_begin),
          column_end(share.column_end) {}

    // The offsets the share touches: first_offset() .. end_offset() - 1 (one
    // column, the usual case, spares the divisions).
    int32_t first_offset() const { return static_cast<int32_t>(columns == 1 ? u_begin : u_begin / columns); }
    int32_t end_offset() const {
        return static_cast<int32_t>(columns == 1 ? u_end : (u_end + columns - 1) / columns);
    }
    bool empty() const { return u_begin >= u_end; }

    // The share's columns of offset j: low .. high - 1.
    void column_range(int64_t j, int32_t& low, int32_t& high) const {
        low = static_cast<int32_t>(u_begin - columns * j > 0 ? u_begin - columns * j : 0);
        high = static_cast<int32_t>(u_end - columns * j < columns ? u_end - columns * j : columns);
        if (low < column_begin) low = column_begin;
        if (high > column_end) high = column_end;
    }
};

// The groups of the share among `groups`: first .. last - 1.
inline void share_groups(const WorkShare& share, int32_t groups, int32_t& first, int32_t& last) {
    first = share.group_begin < groups ? share.group_begin : groups;
    last = share.group_end < groups ? share.group_end : groups;
}

// The general odd pass's tables for factor f, built as the pass builds them.
void build_odd_tables(TransformState& st, int32_t f);

// Spreads independent work over a plan's threads: body(body_context, first,
// last) is called on ranges that cover units 0 .. units - 1 once each, every
// unit moving about unit_moves elements; returns when all are done.
struct ShareRunner {
    using Body = void (*)(void* body_context, int64_t first, int64_t last);
    void* context;
    void (*run)(void* context, int64_t units, int64_t unit_moves, void* body_context, Body body);
    // The multi-variable exchanges' units: point pairs (each share
    // exchanges every column and repeat of its pairs, whole runs of
    // elements) when true; columns and repeats (each share its columns of
    // every pair) when false.
    bool shares_pairs = false;
};

// Moves the passes' digit-reversed result into natural order. Returns false
// (data left half reordered) when the square-free factors exceed the limit;
// plans never get there, the direct entry ends the process. With a runner,
// the tiles of the one-dimensional exchanges, the point pairs or the columns
// and repeats of the multi-variable exchanges and the blocks of the square-free stage are
// shared among its threads: every element makes the same moves, and the
// record ends as on one thread.
// A plan's tables (null for the direct entry) may hold the square-free
// stage's cycles (square_free_cycles): its blocks then move along them.
bool reorder_result(TransformState& st, int32_t total_count, int32_t length, double* real_part,
                    double* imag_part, const ShareRunner* runner = nullptr, const PlanTables* tables = nullptr);
// The same moves on float data.
bool reorder_result(TransformState& st, int32_t total_count, int32_t length, float* real_part,
                    float* imag_part, const ShareRunner* runner = nullptr, const PlanTables* tables = nullptr);

// Entries of the largest list square_free_cycles writes: every sub-block
// number 1 .. 209 in a cycle of at least two, and each cycle's length.
constexpr int32_t square_free_cycle_capacity = square_free_entry_limit + square_free_entry_limit / 2;

// The cycles of the square-free stage's permutation of a block's sub-blocks,
// for a served length: each cycle as its length and then its members x,
// pi(x), pi(pi(x)), ... (x the smallest; sub-block d receives sub-block
// pi(d)). Returns the entries written (0: the length has no such stage).
int32_t square_free_cycles(int32_t length, int32_t* entries);

// The whole transform of arguments already found served: set-up,
// factorization, passes and reordering on the given record.
// The rotation step of a pass over `span` elements (angle 2*theta, theta =
// base_angle / span): 1 - cos(2*theta) as 2 sin^2(theta), and sin(2*theta).
void pass_rotation_step(double base_angle, int32_t span, double& step_cos_defect, double& step_sin);

bool transform_with_record(TransformState& st, const PlanTables* tables, double* real_part,
                           double* imag_part, int32_t total_count, int32_t length, int32_t span_count,
                           int16_t direction, bool interleaved = false);

// Prints the message, if any, and ends the process with the status.
[[noreturn]] void end_process(int status, const char* message);

// The refusal that run_transform makes before touching anything: 0 when the
// arguments are served, otherwise the exit status; *message gets the text to
// print (null for none).
int refusal_before_passes(int32_t total_count, int32_t length, int32_t span_count,
                          int16_t direction, const char** message);

// True when the length's square-free factors, if two or more, multiply to at
// most 210.
bool square_free_product_within_limit(int32_t length);

}  // namespace engine

#endif

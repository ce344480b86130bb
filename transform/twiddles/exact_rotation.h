// Correctly rounded rotation factors: the cosine and sine of an exact
// fraction of a turn, each rounded once to the nearest double (ties to even),
// the same bits on every machine.
//
// The angle is reduced with integers before any floating point: the
// numerator modulo the denominator, then quadrant and octant symmetry by
// integer comparisons, so that what remains is a fraction g = p / (4 d) of a
// turn in [0, 1/8] and the signs and swaps are exact. Then:
//
//   - fast path: g = j / 2048 + h with a table of cos and sin of j / 2048 of
//     a turn in double-double, short Taylor series for the angle 2 pi h
//     (|2 pi h| <= pi / 2048) in double-double, the angle-addition formulas;
//     relative error below 2^fast_bound_exponent (see below). The result is
//     kept when the whole interval of that width around it rounds to one
//     double.
//   - precise path, for the rare results too close to a rounding boundary:
//     fixed-point arithmetic on 64-bit limbs (256, then 512, 1024, 2048
//     fraction bits) with pi from Machin's formula and full Taylor series,
//     absolute error below (8 N + 64) * 2^-F for F fraction bits and N
//     series terms; again kept only when the interval rounds to one double.
//
// No fused multiply-add, no long double, no C library sine: the double-double
// steps need IEEE double arithmetic with every operation rounded to double
// (FLT_EVAL_METHOD 0, -ffp-contract=off).
#ifndef MIXEDRADIX_EXACT_ROTATION_H
#define MIXEDRADIX_EXACT_ROTATION_H

#include <cstdint>

namespace engine {

// The largest denominator served: 2^62.
constexpr int64_t exact_turn_max_denominator = int64_t{1} << 62;

// c = cos(2 pi numerator / denominator), s = sin(2 pi numerator / denominator),
// each correctly rounded to double, for 1 <= denominator <= 2^62 and any
// numerator. Exact results are exact: 1, 0 (always +0, never -0) and -1 at
// quarter turns, 1/2 at sixths and twelfths. A denominator out of range
// gives quiet NaNs.
void exact_turn(int64_t numerator, int64_t denominator, double& c, double& s);

// c[k], s[k] = exact_turn(k, denominator) for k = 0 .. count - 1 (nothing
// for count <= 0; NaNs for a denominator out of range), bit for bit. Batches
// of angles share the arithmetic, and only the entries up to an eighth of a
// turn (a quarter for denominators 2 mod 4, half a turn for odd ones) are
// computed: the others are exact mirror images of earlier entries. About
// 60 ns an entry computed on a 2020s x86-64 core (Release build).
void exact_turn_table(int32_t count, int64_t denominator, double* c, double* s);

// The same rounded once to the nearest float, from the exact value (not
// through the double, which would round twice): exact_rotation_float.cpp.
// Same range and exact results; NaNs for a denominator out of range.
void exact_turn_float(int64_t numerator, int64_t denominator, float& c, float& s);
void exact_turn_table_float(int32_t count, int64_t denominator, float* c, float* s);

// The paths inside exact_turn, for the tests and the accuracy harness.
namespace exact_rotation_detail {

// The relative error bound of the fast path: 2^-90 (its analysis gives
// about 2^-98; the tests measure it against the precise path).
constexpr int fast_bound_exponent = -90;

// Which path decided a result.
enum class TurnPath { exact, fast, precise };

// exact_turn with the fast path's bound taken as 2^bound_exponent instead
// (a larger bound sends more results to the precise path); returns the
// slowest path that either component needed.
TurnPath exact_turn_traced(int64_t numerator, int64_t denominator, int bound_exponent, double& c,
                           double& s);

// The precise path alone at fraction_bits (a multiple of 64, 64 .. 2048):
// true when both components were decided at that precision.
bool precise_turn(int64_t numerator, int64_t denominator, int fraction_bits, double& c, double& s);

// The fast path's double-double values before rounding (c[0] + c[1],
// s[0] + s[1]) and the precise value to about 160 bits as three doubles
// (c[0] + c[1] + c[2]), for measuring the fast path's error.
void fast_turn_expansion(int64_t numerator, int64_t denominator, double c[2], double s[2]);
void precise_turn_expansion(int64_t numerator, int64_t denominator, double c[3], double s[3]);

// hi + lo (a double-double, |lo| at most half a unit of hi) rounded to the
// nearest float, ties to even.
float round_pair_to_float(double hi, double lo);

// The first 64 fraction bits of pi / 4 as the precise path computes it.
uint64_t quarter_pi_leading_bits();

}  // namespace exact_rotation_detail

}  // namespace engine

#endif

// What the passes and the reordering share, and callers never see.
#ifndef MIXEDRADIX_ENGINE_INTERNAL_H
#define MIXEDRADIX_ENGINE_INTERNAL_H

#include "transform/transform.h"

#include <cstdint>

namespace engine {

// The limit of the square-free reordering: its permutation of the sub-blocks
// has one entry per sub-block but the first, and must fit the cycle table.
constexpr int32_t square_free_product_limit = TRANSFORM_CYCLE_CAPACITY + 1;  // 210
constexpr int32_t square_free_entry_limit = TRANSFORM_CYCLE_CAPACITY;        // 209

// Exit statuses of the engine.
constexpr int status_invalid_arguments = 1;
constexpr int status_limit_exceeded = 2;

// Messages of the engine's refusals and of its limit.
constexpr const char* message_square_free_limit =
    "product of square free factors exceeds allowed limit\n";
constexpr const char* message_invalid_arguments = "invalid transform arguments\n";
constexpr const char* message_prime_limit = "prime factor exceeds allowed limit\n";

// Element k of the engine (numbered from 1) lies at array position k - 1.
inline double& element(double* part, int32_t k) { return part[k - 1]; }

// Entry k (numbered from 1) of a table, through a pointer taken once per
// call: the state is thread-local, and finding it on every access in an
// inner loop would cost more than the work.
template <typename T>
struct OneBased {
    T* entries;
    T& operator()(int32_t k) const { return entries[k - 1]; }
};

// Entry i (numbered from 1) of the factor list.
inline int32_t& factor_at(int32_t i) { return transform_state.factors[i - 1]; }

// A factor list being built: its storage (23 entries), count and the
// number of square factors at each end.
struct FactorList {
    int32_t* factors;
    int32_t count;
    int32_t square_count;
};

// Number of table builds of the general odd pass on this thread; a
// statistic for tests, not part of the working state.
extern thread_local constinit long odd_table_builds;

void factorize_into(int32_t length, FactorList& list);
void factorize_length(int32_t length);  // into transform_state
void pass_factor2(double* real_part, double* imag_part);
void pass_factor4(int16_t direction, double* real_part, double* imag_part);
void pass_odd(double* real_part, double* imag_part);

void pass_factor3(double* real_part, double* imag_part);
void pass_factor5(double* real_part, double* imag_part);
void pass_general_odd(double* real_part, double* imag_part, int32_t group_span);
void rotate_between_passes(double* real_part, double* imag_part, int32_t group_span);
void reorder_result(int32_t total_count, int32_t length, double* real_part, double* imag_part);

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

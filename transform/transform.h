/*
 * In-place mixed-radix fast Fourier transform of a complex series held in
 * two arrays of doubles (real parts, imaginary parts).
 *
 * Contract of run_transform:
 *   - With direction < 0 it computes X[k] = sum_j x[j] * exp(-2*pi*i*j*k/n),
 *     with direction > 0 the same with exp(+2*pi*i*j*k/n), n = length.
 *     Nothing is scaled: a forward and an inverse call return n times the input.
 *   - The result replaces the input, in natural order. Nothing is allocated.
 *   - |direction| is the stride between neighbouring elements (1 for
 *     contiguous data); the elements between the strides are not touched.
 *   - One dimension of a multi-dimensional array is transformed by passing
 *     total_count = all elements, span_count = length * (product of the
 *     faster-varying dimensions), so that span_count is a multiple of length
 *     and total_count a multiple of span_count.
 *   - Failures end the process (see check_transform for the statuses):
 *     length < 2 ends with status 1 and prints nothing.
 *
 * The engine keeps its working state in a record of each thread,
 * transform_state: transforms may run on several threads at once, one at a
 * time per thread. Tests may read the record; callers must not rely on its
 * contents.
 */
#ifndef MIXEDRADIX_TRANSFORM_H
#define MIXEDRADIX_TRANSFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Capacities of the fixed tables of the engine. */
enum {
    TRANSFORM_FACTOR_CAPACITY = 23, /* entries of the factor list */
    TRANSFORM_LARGEST_ODD_FACTOR = 23, /* entries of the odd-factor tables */
    TRANSFORM_CYCLE_CAPACITY = 209 /* entries of the reordering's work table */
};

/*
 * Working state of one transform. Every field marked "entry" is set afresh by
 * run_transform on every call; the work tables carry nothing between calls.
 * Tables are numbered from 1 in the engine: entry k is at index k - 1 here.
 */
typedef struct TransformState {
    int16_t stride;          /* entry: |direction|; unchanged */
    double full_turn;        /* entry: 2*pi, negated for a forward transform */
    double cos72;            /* entry: cos(2*pi/5), never negated */
    double sin72;            /* entry: sin(2*pi/5), negated for a forward transform */
    double sin120;           /* entry: sqrt(0.75), negated for a forward transform */
    int32_t total_extent;    /* entry: stride * total_count; counted down by the square-free reordering */
    int32_t variable_extent; /* entry: stride * span_count; unchanged */
    int32_t span;            /* entry: variable_extent; divided by each pass, reset by the reordering */
    int32_t unit_step;       /* entry: variable_extent / length; reset by the square-factor reordering */
    int32_t last_start;      /* entry: total_extent - stride; reused by the square-free reordering */
    int32_t factors[TRANSFORM_FACTOR_CAPACITY]; /* factor list; square-free part folded by the reordering */
    int32_t factor_count;        /* entries in factors */
    int32_t square_factor_count; /* square factors at each end of the list; advanced by the reordering */
    int32_t factor_index;        /* entry: 0; position of the current pass's factor (from 1) */
    int32_t passes_done;         /* entry: 0; set to 1 by the pass of the last factor */
    int32_t cursor;              /* current element number (from 1); moved by every pass */
    double base_angle;           /* entry: unit_step * full_turn * 0.5 */
    double step_cos_defect;      /* before each pass: 1 - cos(2*theta) */
    double step_sin;             /* before each pass: sin(2*theta) */
    int32_t table_factor;        /* entry: 0; factor for which the odd tables hold values */
    double odd_cos_table[TRANSFORM_LARGEST_ODD_FACTOR]; /* cosines of the general odd pass */
    double odd_sin_table[TRANSFORM_LARGEST_ODD_FACTOR]; /* sines of the general odd pass */
    int32_t cycle_table[TRANSFORM_CYCLE_CAPACITY];      /* work table of the reordering */
    double scratch_re[TRANSFORM_LARGEST_ODD_FACTOR];    /* work table, real parts */
    double scratch_im[TRANSFORM_LARGEST_ODD_FACTOR];    /* work table, imaginary parts */
} TransformState;

/* The engine's working record, one per thread: transforms on different
 * threads never disturb each other. */
#if defined(__cplusplus) && __cplusplus >= 202002L
extern thread_local constinit TransformState transform_state;
#elif defined(__cplusplus)
extern thread_local TransformState transform_state;
#else
extern _Thread_local TransformState transform_state;
#endif

/*
 * Transforms, in place, the complex series real_part[k], imag_part[k]
 * (positions 0 .. stride*total_count - 1) along one dimension of n = length
 * points. See the contract at the top of this header.
 */
void run_transform(double* real_part, double* imag_part, int32_t total_count,
                   int32_t length, int32_t span_count, int16_t direction);

/*
 * Tells, without printing, touching any array or ending the process, how
 * run_transform would treat these arguments: 0 when it transforms, otherwise
 * the exit status with which it ends the process.
 */
int check_transform(int32_t total_count, int32_t length, int32_t span_count,
                    int16_t direction);

/*
 * The smallest length >= n that a one-dimensional call serves (2 for any
 * n <= 2), or -1 when there is none (n above 1,073,664,774). The rule: every
 * prime factor at most 23, the square-free part (n divided by its largest
 * square divisor) at most 210, and n <= 2^30 - 1. Pad to it when the data
 * length is free.
 */
int32_t next_supported_length(int32_t n);

#ifdef __cplusplus
}
#endif

#endif

/*
 * mixedradix: an in-place mixed-radix fast Fourier transform, callable from C.
 *
 * Data: a complex series in two arrays of doubles (real parts, imaginary
 * parts), transformed in place, in natural order, with no second array.
 * Sign: direction < 0 computes X[k] = sum_j x[j] * exp(-2*pi*i*j*k/n),
 * direction > 0 the same with exp(+2*pi*i*j*k/n). Nothing is scaled: a
 * forward and an inverse transform return n times the input.
 *
 * Three kinds of entry:
 *   - Rank-n plans, the 2.0 calls (mixedradix_plan_dft, _guru, _dft_r2c,
 *     _dft_c2r and mixedradix_execute_dft, _split, _r2c, _c2r; see "Rank-n
 *     plans" below): any rank, any strides, in or out of place, real
 *     transforms in the common half-spectrum layout, every length, and the
 *     accurate arithmetic unless asked otherwise. The calls new code wants.
 *   - One-dimension plans, the 1.x calls (mixedradix_plan_create and
 *     mixedradix_execute*): everything that does
 *     not depend on the data is decided and tabulated once, at creation; a
 *     refusal is a status, never a message or an end of the process. A plan
 *     is immutable after creation but for its thread count
 *     (mixedradix_plan_set_threads): many threads may execute one plan at
 *     once on different arrays. execute allocates nothing and prints
 *     nothing. A faithful plan (the default) gives bit for bit what
 *     run_transform gives for the same arguments.
 *   - The direct entries run_transform, check_transform, real_series_step:
 *     no plan, no allocation; run_transform and real_series_step end the
 *     process with a status on a refusal (see check_transform).
 *
 * Supported lengths: every n >= 2 whose prime factors are at most 23 and whose
 * square-free part (n over its largest square divisor) is at most 210, with
 * stride * (total_count + span_count) <= 2^31 - 1 (one dimension: n <= 2^30 - 1).
 * With the plan flag MIXEDRADIX_ANY_LENGTH every length from 1 to 516,560,652
 * (same argument rules): the others run as a convolution with a chirp through
 * two transforms of a fast length m >= 2n - 1 (mixedradix_next_fast_length),
 * in the accurate mode, and need work memory (see mixedradix_plan_work_size).
 *
 * Infinities and NaN in the input: a length the passes serve gives what its
 * butterflies give (where infinities of opposite signs meet inside them, NaN).
 * A length run as a convolution sets a line's non-finite components aside
 * (up to 16 entries per line), transforms the rest, and adds their terms
 * x[j] w^(jk) directly: NaN and infinities land where a direct transform puts
 * them, none through a factor w^(jk) whose cosine or sine is exactly 0
 * (k = 0, quarter turns). A line with more such entries comes out mostly
 * NaN. Real plans then mix X[k] with X[N - k] in the real-series step, which
 * meets infinities of opposite signs at any length: mostly NaN.
 */
#ifndef MIXEDRADIX_MIXEDRADIX_H
#define MIXEDRADIX_MIXEDRADIX_H

#include <stddef.h>
#include <stdint.h>

#include "mixedradix/version.h"

/*
 * Marks the entries the shared library exports. The library is compiled
 * with hidden visibility, so everything else in it (the engine's internals)
 * stays out of its symbol table; MIXEDRADIX_BUILDING_LIBRARY is defined
 * only while the library itself is compiled.
 */
#ifndef MIXEDRADIX_API
#if defined(MIXEDRADIX_BUILDING_LIBRARY) && (defined(__GNUC__) || defined(__clang__))
#define MIXEDRADIX_API __attribute__((visibility("default")))
#else
#define MIXEDRADIX_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Plans ------------------------------------------------------------- */

/*
 * A plan, of either kind (one-dimension or rank-n): made by a plan call, used
 * by the execute calls of its kind, released by mixedradix_plan_destroy.
 * Opaque.
 */
typedef struct mixedradix_plan mixedradix_plan;

/* Statuses of plan creation (and of mixedradix_check). */
enum {
    MIXEDRADIX_OK = 0,
    MIXEDRADIX_ERROR_LENGTH = 1,       /* length below 2 */
    MIXEDRADIX_ERROR_ARGUMENTS = 2,    /* direction, counts, extents or flags not valid */
    MIXEDRADIX_ERROR_PRIME_FACTOR = 3, /* a prime factor above 23 */
    MIXEDRADIX_ERROR_SQUARE_FREE = 4,  /* square-free factors multiply to more than 210 */
    MIXEDRADIX_ERROR_MEMORY = 5,       /* the plan's tables could not be allocated */
    /* Statuses of the rank-n plans only: */
    MIXEDRADIX_ERROR_LAYOUT = 6,       /* rank, lengths, counts or pointers not valid */
    MIXEDRADIX_ERROR_SIGN = 7,         /* sign neither MIXEDRADIX_FORWARD nor MIXEDRADIX_BACKWARD */
    MIXEDRADIX_ERROR_FLAGS = 8,        /* an unknown flag, or MIXEDRADIX_FAITHFUL with MIXEDRADIX_ACCURATE */
    MIXEDRADIX_ERROR_TOO_LARGE = 9,    /* a length beyond the engine's, or an array beyond 2^62 elements */
    MIXEDRADIX_ERROR_PRECISION = 10    /* single-precision plans: MIXEDRADIX_FAITHFUL asked for */
};

/*
 * Flags of plan creation, or-ed together. 0 means different things to the
 * two kinds of plan: the 1.x calls (mixedradix_plan_create, _create_real,
 * mixedradix_check) keep their default, the faithful arithmetic; the rank-n
 * plans default to the accurate arithmetic and every length.
 */
enum {
    MIXEDRADIX_ACCURATE = 1u << 0,   /* every rotation factor correctly rounded (the rank-n default) */
    MIXEDRADIX_ANY_LENGTH = 1u << 1, /* every length >= 1, unsupported ones through a convolution */
    MIXEDRADIX_FAITHFUL = 1u << 2    /* rotation factors exactly as run_transform forms them (the 1.x
                                        default); a rank-n plan then serves the lengths run_transform
                                        serves, the others too with MIXEDRADIX_ANY_LENGTH */
};

/*
 * Plans the transform that run_transform(re, im, total_count, length,
 * span_count, direction) performs at stride 1: one dimension of length
 * points, span_count = length times the faster-varying dimensions,
 * total_count = all elements; direction is the sign, -1 or +1 (other values,
 * which run_transform reads as a stride, are refused with
 * MIXEDRADIX_ERROR_ARGUMENTS: strides are the rank-n plans' business). On
 * success *plan holds the plan and the status is MIXEDRADIX_OK; otherwise
 * *plan is NULL and the status one of MIXEDRADIX_ERROR_LENGTH, _ARGUMENTS
 * (also for a NULL plan pointer), _PRIME_FACTOR, _SQUARE_FREE (these two
 * not with MIXEDRADIX_ANY_LENGTH) and _MEMORY.
 */
MIXEDRADIX_API int mixedradix_plan_create(mixedradix_plan** plan, int32_t total_count, int32_t length,
                                          int32_t span_count, int16_t direction, unsigned flags);

/*
 * Plans the transform of a real series of 2N samples, N = half_length, packed
 * as z[n] = x[2n] + i*x[2n+1] in two arrays of N + 1 doubles each.
 * Forward (direction < 0): run_transform(..., N, N, N, -1) then
 * real_series_step(..., -1): positions 0 .. N get 2*X[k]. Inverse (direction
 * > 0): real_series_step(..., +1) then run_transform(..., +1): 4N times the
 * series comes back from 2*X.
 */
MIXEDRADIX_API int mixedradix_plan_create_real(mixedradix_plan** plan, int32_t half_length,
                                               int16_t direction, unsigned flags);

/* The status mixedradix_plan_create would return, without building a plan. */
MIXEDRADIX_API int mixedradix_check(int32_t total_count, int32_t length, int32_t span_count,
                                    int16_t direction, unsigned flags);

/*
 * Transforms the arrays in place as planned. Split data: real parts in
 * real_part, imaginary parts in imag_part, element k (stride-spaced
 * position) at index k of each. A NULL plan, or a rank-n plan, leaves the
 * arrays untouched (so for every 1.x execute below).
 */
MIXEDRADIX_API void mixedradix_execute(const mixedradix_plan* plan, double* real_part, double* imag_part);

/*
 * The same transform on interleaved data: element k's real part at
 * data[2k], its imaginary part at data[2k + 1] (a std::complex<double> or
 * numpy complex128 array). Bit-identical to mixedradix_execute on split
 * arrays. Served when 2 * stride * (total_count + span_count) <= 2^31 - 1
 * and stride <= 16383 (one dimension: n <= 536,870,911); for a larger plan
 * it leaves the data untouched: ask mixedradix_plan_serves_interleaved.
 */
MIXEDRADIX_API void mixedradix_execute_interleaved(const mixedradix_plan* plan, double* data);

/* 1 when mixedradix_execute_interleaved serves the plan, otherwise 0. */
MIXEDRADIX_API int mixedradix_plan_serves_interleaved(const mixedradix_plan* plan);
/*
 * Work memory of any-length 1.x plans (0 for rank-n plans, which hold their
 * own). A plan whose length runs as a convolution
 * needs 2m doubles of work per call (m = the padded length; 0 for other
 * plans and for length 1). It owns one such buffer: mixedradix_execute and
 * mixedradix_execute_interleaved use it under the plan's lock, so they never
 * fail, and concurrent calls on one such plan wait for each other. Threads
 * sharing one plan call the _with_work variants instead, each with a buffer
 * of its own of mixedradix_plan_work_size(plan) doubles: no lock, no
 * allocation, the same bits. work may be NULL (the plan's own buffer, locked)
 * and is ignored by plans that need none.
 */
MIXEDRADIX_API size_t mixedradix_plan_work_size(const mixedradix_plan* plan);
MIXEDRADIX_API void mixedradix_execute_with_work(const mixedradix_plan* plan, double* real_part,
                                                 double* imag_part, double* work);
MIXEDRADIX_API void mixedradix_execute_interleaved_with_work(const mixedradix_plan* plan, double* data,
                                                             double* work);

/*
 * Lets every later execute of the plan (either kind: a rank-n plan shares
 * its large engine calls, a transform of at least 32768 elements) share its
 * work among `threads` threads (1 to 256): the calling thread and threads - 1 workers the plan
 * starts now and keeps, parked between calls, until the next call of this
 * function or mixedradix_plan_destroy (no thread is started per call). 1
 * (the default) stops them. The results are bit for bit those of one
 * thread. In parallel: the butterflies and rotations of a pass, the later
 * passes group by group once the groups are small, the transforms of a
 * multi-variable plan, ranges of columns of a dimension with others inside
 * it, the reordering's exchanges, and the real-series step. Transforms
 * below 32768 elements, and any-length plans of lengths the passes do not
 * serve, stay on the calling thread. An execute that finds the threads busy
 * with another caller's execute runs on its own thread alone (same bits), so
 * many threads may still execute the plan at once. Not to be called while
 * the plan executes (like mixedradix_plan_destroy). Returns MIXEDRADIX_OK;
 * MIXEDRADIX_ERROR_ARGUMENTS for a NULL plan or threads out of range (the
 * plan unchanged); MIXEDRADIX_ERROR_MEMORY when the workers could not be
 * started (the plan is left on one thread).
 * After fork(), the child has none of the parent's workers: there the plan
 * executes on the calling thread alone (same bits) until this function
 * starts workers of the child's own (for any count, the parent's too), and
 * this function and mixedradix_plan_destroy leave the parent's workers'
 * bookkeeping untouched: about 300 bytes plus 8 per worker stay allocated
 * until the child ends, for locks those workers may have held at the fork
 * cannot be freed.
 */
MIXEDRADIX_API int mixedradix_plan_set_threads(mixedradix_plan* plan, int threads);

/*
 * Executes the plan on `count` arrays, array i at real_part + i * distance
 * and imag_part + i * distance (interleaved: data + i * distance; distance in
 * doubles), as count calls of mixedradix_execute_with_work (interleaved:
 * mixedradix_execute_interleaved_with_work) would, each array on one thread:
 * the same bits. With the plan's threads (mixedradix_plan_set_threads) the
 * arrays are shared among them, each thread taking the next array as it
 * finishes one, when the batch holds 32768 elements or more, the threads are
 * not busy with another execute, and, for a plan whose length runs as a
 * convolution, work holds mixedradix_plan_work_size(plan) doubles for each
 * of the plan's threads (NULL: the arrays one after the other on the
 * calling thread, with the plan's own buffer). One array is executed as
 * mixedradix_execute does it (its passes shared among the threads). The
 * arrays must not overlap; count < 1 does nothing. The interleaved form
 * leaves the data untouched for a plan it does not serve
 * (mixedradix_plan_serves_interleaved).
 */
MIXEDRADIX_API void mixedradix_execute_batch(const mixedradix_plan* plan, double* real_part, double* imag_part,
                                             int64_t count, int64_t distance, double* work);
MIXEDRADIX_API void mixedradix_execute_batch_interleaved(const mixedradix_plan* plan, double* data,
                                                         int64_t count, int64_t distance, double* work);

/* Heap bytes the plan holds (its tables and work memory); either kind; 0 for NULL. */
MIXEDRADIX_API size_t mixedradix_plan_bytes(const mixedradix_plan* plan);

/* Releases the plan, either kind (NULL is allowed). */
MIXEDRADIX_API void mixedradix_plan_destroy(mixedradix_plan* plan);

/* A fixed English sentence for a status; "unknown status" for other values. */
MIXEDRADIX_API const char* mixedradix_status_message(int status);

/* ---- Rank-n plans (the 2.0 calls) -------------------------------------- */

/*
 * One dimension of a layout: its length n and the distance between
 * consecutive elements along it in the input (is) and the output (os).
 * Strides count complex elements for interleaved data (mixedradix_execute_dft)
 * and doubles for split data (mixedradix_execute_split); any sign. An input
 * stride may be 0 (every element along the dimension the same value), an
 * output stride only for a length of 1.
 */
typedef struct {
    int64_t n, is, os;
} mixedradix_iodim;

/* The sign of the exponent: X[k] = sum_j x[j] exp(sign * 2 pi i j k / n). */
enum { MIXEDRADIX_FORWARD = -1, MIXEDRADIX_BACKWARD = +1 };

/* Dimensions a rank-n plan takes, of the transform and of the batch each. */
#define MIXEDRADIX_MAX_RANK 16

/*
 * Plans howmany transforms of rank dimensions n[0] x ... x n[rank - 1]:
 * contiguous row-major arrays, one after another (the i-th at element
 * i * n[0] * ... * n[rank - 1]). Unscaled. Every length >= 1 is served (a
 * length the passes do not serve runs through a convolution of ones they
 * do); 1 <= rank <= MIXEDRADIX_MAX_RANK, howmany >= 1.
 * Flags: 0 (or MIXEDRADIX_ACCURATE) for correctly rounded rotation factors;
 * MIXEDRADIX_FAITHFUL for run_transform's arithmetic, dimension by
 * dimension, first dimension first (bit for bit run_transform's results on
 * contiguous arrays), served lengths only unless MIXEDRADIX_ANY_LENGTH is
 * or-ed in.
 * Statuses: MIXEDRADIX_OK (*plan set) or a refusal (*plan NULL):
 * MIXEDRADIX_ERROR_LAYOUT, _SIGN, _FLAGS, _TOO_LARGE, _MEMORY, and with
 * MIXEDRADIX_FAITHFUL alone _PRIME_FACTOR and _SQUARE_FREE.
 */
MIXEDRADIX_API int mixedradix_plan_dft(mixedradix_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                       int sign, unsigned flags);

/*
 * The general layout: rank transform dimensions and howmany_rank batch
 * dimensions (0 to MIXEDRADIX_MAX_RANK), element (k, b) of the transform
 * dimensions' and batch dimensions' indices at sum k[d] * dims[d].is +
 * sum b[e] * howmany_dims[e].is in the input, the same with os in the
 * output. Output elements must not share a place; input and output arrays
 * must not overlap unless they are the same (in place; is and os may then
 * differ, at the cost of a copy of the array made by the execute).
 */
MIXEDRADIX_API int mixedradix_plan_guru(mixedradix_plan** plan, int rank, const mixedradix_iodim* dims,
                                        int howmany_rank, const mixedradix_iodim* howmany_dims, int sign,
                                        unsigned flags);

/*
 * Real transforms: n real values per array -> n[0] x ... x n[rank - 2] x
 * (n[rank - 1]/2 + 1) complex values (interleaved), the rest of the
 * spectrum being their conjugates; forward (sign -1), unscaled: every
 * coefficient as the complex transform gives it. Any n >= 1, odd included.
 * The arrays follow one another: a real array of n[0] x ... x n[rank - 1]
 * doubles and a complex one of n[0] x ... x (n[rank - 1]/2 + 1) values. In
 * place (out == in), each real row takes the room of its complex row:
 * 2 * (n[rank - 1]/2 + 1) doubles, the last one or two unused.
 */
MIXEDRADIX_API int mixedradix_plan_dft_r2c(mixedradix_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                           unsigned flags);
/*
 * The inverse (sign +1), unscaled: the product of the n's times the real
 * arrays come back from their half spectra. The imaginary parts that a real
 * array's spectrum cannot have (coefficient 0 of the last dimension, and
 * n[rank - 1]/2 for even lengths) are ignored. Out of place the input is
 * left as it was; in place the layout of mixedradix_plan_dft_r2c.
 */
MIXEDRADIX_API int mixedradix_plan_dft_c2r(mixedradix_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                           unsigned flags);

/*
 * Execute a rank-n plan: complex interleaved data (re, im pairs: a
 * double[2] or C99 double complex per element), split data (strides in
 * doubles), real to complex, complex to real. In place when out == in (for
 * split data out_re == in_re and out_im == in_im), out of place when the
 * arrays are distinct. A NULL pointer, a plan of another kind (a 1.x plan
 * included) or split parts of which one is in place and the other not leave
 * the data untouched; so do the 1.x execute calls given a rank-n plan. Many
 * threads may execute one plan at once on different arrays; a plan that
 * needs work memory owns one buffer, and a caller that finds it taken
 * allocates its own (or waits, when that fails).
 */
/* (In place with output strides other than the input's, the execute copies
   the array first; should that copy not be had, the data are left untouched.) */
MIXEDRADIX_API void mixedradix_execute_dft(const mixedradix_plan* plan, const double* in, double* out);
MIXEDRADIX_API void mixedradix_execute_split(const mixedradix_plan* plan, const double* in_re,
                                             const double* in_im, double* out_re, double* out_im);
MIXEDRADIX_API void mixedradix_execute_r2c(const mixedradix_plan* plan, const double* in, double* out);
MIXEDRADIX_API void mixedradix_execute_c2r(const mixedradix_plan* plan, const double* in, double* out);

/* ---- Single-precision rank-n plans (mixedradixf_) ---------------------- */

/*
 * The rank-n calls for float data: the same arguments, layouts, strides
 * (counting complex elements of two floats, or floats for split data),
 * batches, in and out of place, real transforms and threads as their double
 * counterparts above, on float arrays (interleaved: a float[2], C99 float
 * complex or std::complex<float> per element). Accurate arithmetic and every
 * length only. A complex plan whose transformed dimensions are all powers of
 * two of at least 256 points or products of powers of 5, 7 and 13 of more
 * than 64 points computes in float (rotation factors correctly rounded to
 * float from the exact angle; relative rms error 0.9-1.8e-7, at or below
 * FFTW's float transforms; no double buffer); so does a real plan of an even
 * last length whose half-length and other lengths are such (the rows'
 * half-length transform, the real-series step and the other dimensions in
 * float). Every other plan computes each output component with the double
 * plan of the same layout (correctly rounded rotation factors, error about
 * 1e-16 relative) on the float input and rounds it to the nearest float, so
 * its error is at most half a float unit above the double plan's (relative
 * rms error about 2.5e-8 at every length, any-length ones included).
 * docs/precision.md gives the errors and speeds.
 * Flags: 0 (accurate, every length), MIXEDRADIX_ACCURATE and
 * MIXEDRADIX_ANY_LENGTH (the same); MIXEDRADIX_FAITHFUL is refused with
 * MIXEDRADIX_ERROR_PRECISION (its bits are the double engine's contract), an
 * unknown flag or MIXEDRADIX_FAITHFUL with MIXEDRADIX_ACCURATE with
 * MIXEDRADIX_ERROR_FLAGS. Other statuses as for the double calls, and
 * MIXEDRADIX_ERROR_MEMORY when the plan's tables or buffer (the double
 * route's: two doubles per complex element, allocated with the plan; two
 * floats in float, for layouts not transformed on the output) cannot be had.
 * An execute of the double route converts the data into that buffer (a
 * caller that finds it taken allocates its own, or waits when that fails)
 * and rounds the result back. Split and interleaved data give the same bits,
 * so do any strides and any thread count. The output positions alone are written (out of place the input is
 * left as it was).
 */
typedef struct mixedradixf_plan mixedradixf_plan;
typedef mixedradix_iodim mixedradixf_iodim;

MIXEDRADIX_API int mixedradixf_plan_dft(mixedradixf_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                        int sign, unsigned flags);
MIXEDRADIX_API int mixedradixf_plan_guru(mixedradixf_plan** plan, int rank, const mixedradixf_iodim* dims,
                                         int howmany_rank, const mixedradixf_iodim* howmany_dims, int sign,
                                         unsigned flags);
MIXEDRADIX_API int mixedradixf_plan_dft_r2c(mixedradixf_plan** plan, int rank, const int64_t* n,
                                            int64_t howmany, unsigned flags);
MIXEDRADIX_API int mixedradixf_plan_dft_c2r(mixedradixf_plan** plan, int rank, const int64_t* n,
                                            int64_t howmany, unsigned flags);

/* The executes, as mixedradix_execute_dft and its kin (a NULL pointer or a
   plan of another kind leaves the data untouched). */
MIXEDRADIX_API void mixedradixf_execute_dft(const mixedradixf_plan* plan, const float* in, float* out);
MIXEDRADIX_API void mixedradixf_execute_split(const mixedradixf_plan* plan, const float* in_re,
                                              const float* in_im, float* out_re, float* out_im);
MIXEDRADIX_API void mixedradixf_execute_r2c(const mixedradixf_plan* plan, const float* in, float* out);
MIXEDRADIX_API void mixedradixf_execute_c2r(const mixedradixf_plan* plan, const float* in, float* out);

/* Threads of the transform (as mixedradix_plan_set_threads; the conversions
   stay on the calling thread); heap bytes, the double buffer included;
   release (NULL is allowed). */
MIXEDRADIX_API int mixedradixf_plan_set_threads(mixedradixf_plan* plan, int threads);
MIXEDRADIX_API size_t mixedradixf_plan_bytes(const mixedradixf_plan* plan);
MIXEDRADIX_API void mixedradixf_plan_destroy(mixedradixf_plan* plan);

/* ---- Direct entries ---------------------------------------------------- */

/*
 * Transforms real_part[k], imag_part[k] in place along one dimension (see the
 * plan for the arguments). Refusals end the process: length below 2 with
 * status 1 and no message; invalid arguments with "invalid transform
 * arguments" and status 1; a prime factor above 23 with "prime factor exceeds
 * allowed limit" and status 2, before anything is touched; square-free
 * factors above 210 with "product of square free factors exceeds allowed
 * limit" and status 2, after the passes have run.
 */
MIXEDRADIX_API void run_transform(double* real_part, double* imag_part, int32_t total_count, int32_t length,
                                  int32_t span_count, int16_t direction);

/* 0 when run_transform would transform, otherwise the status it ends with. */
MIXEDRADIX_API int check_transform(int32_t total_count, int32_t length, int32_t span_count,
                                   int16_t direction);

/*
 * Converts the N-point transform of 2N packed real samples into 2*X[0 .. N]
 * (direction < 0) and back to 4*Z (direction >= 0). Both arrays hold N + 1
 * doubles. half_length 0 or above 2^31 - 1 prints "invalid real series
 * arguments" and ends the process with status 1.
 */
MIXEDRADIX_API void real_series_step(double* real_part, double* imag_part, uint32_t half_length,
                                     int16_t direction);

/* The smallest supported length >= n (2 for n <= 2), or -1 above 1,073,664,774. */
MIXEDRADIX_API int32_t next_supported_length(int32_t n);

/*
 * The smallest length >= n of the form 2^a * 3^b (2 for n <= 2), or -1 above
 * 1,033,121,304: on this engine such a length transforms faster than, or
 * within 10 % of, the nearest supported lengths with factors up to 5 or 7,
 * and one lies within 9/8 of any n >= 1000 (4/3 below). For callers who can
 * pad; any-length plans pad to it.
 */
MIXEDRADIX_API int32_t mixedradix_next_fast_length(int32_t n);

#ifdef __cplusplus
}
#endif

#endif

/*
 * mixedradix_mpi: the multi-dimensional transform of an array spread over the
 * processes of an MPI communicator, every local transform done by this
 * engine's plans (mixedradix.h).
 *
 * The transform: X[k] = sum_j x[j] * exp(direction * 2*pi*i * sum_d j_d k_d / n_d)
 * of a row-major complex array of rank dimensions n0 x n1 x ..., unscaled
 * (forward then inverse returns n0 * n1 * ... times the input), in place, on
 * two arrays of doubles per process (real parts, imaginary parts), or on
 * interleaved pairs (mixedradix_mpi_execute_interleaved); real arrays to
 * their half spectrum and back (mixedradix_mpi_plan_dft_r2c, _c2r). The
 * array holds up to 2^59 elements; the engine's limit of 2^31 - 1 elements
 * holds for each local transform only (one dimension of a plane or row, or a
 * narrow column), so only a dimension longer than 2^30 - 1 is refused.
 *
 * Distribution. The P processes form a grid of p0 x p1 (p0 * p1 = P; process
 * rank r is (r0, r1) = (r / p1, r % p1)); p1 = 1 is the slab decomposition,
 * p1 > 1 pencils (three or more dimensions). Every process holds a box of
 * the array: for each dimension d the indices starts[d] .. starts[d] +
 * counts[d] - 1, stored row-major in the array's own order of dimensions
 * (no dimension is ever transposed in memory), counts[0] * counts[1] * ...
 * elements. n elements shared by q processes: the first (n mod q) take
 * floor(n / q) + 1, the others floor(n / q), in order (a process may hold
 * none). Two distributions:
 *   - natural: n0 shared by the p0 processes of a column (share r0), n1 by
 *     the p1 of a row (share r1), the others whole;
 *   - transposed: n0 whole, n1 shared by the p0 (share r0), n2 by the p1
 *     (share r1; whole for slabs), the others whole.
 * Input and output are natural; MIXEDRADIX_MPI_TRANSPOSED_OUT leaves the
 * output transposed and MIXEDRADIX_MPI_TRANSPOSED_IN takes a transposed
 * input (for the inverse of a transposed forward transform), each skipping
 * the exchanges that would bring the data back. mixedradix_mpi_local_box
 * reports each process's boxes, mixedradix_mpi_local_size the elements each
 * of its two arrays must hold (for slabs in natural layout, its box).
 *
 * Steps (forward and inverse alike): along dimensions rank-1 down to 2 on
 * the local rows (pencils) or planes (slabs, together with dimension 1);
 * pencils: an exchange inside each row of the grid that makes dimension 1
 * whole and splits dimension 2, then dimension 1; an exchange inside each
 * column of the grid that makes dimension 0 whole and splits dimension 1;
 * dimension 0; the exchanges back unless the output is transposed. A
 * transposed input runs it all in reverse (dimension 0 first, rank-1 last).
 * With an odd number of exchanges (slabs, or a grid 1 x p1) and a
 * transposed layout, the planes or rows are transformed between the
 * caller's arrays and the buffer.
 * Each exchange is one MPI_Alltoallw carrying both components. Along a
 * dimension, the engine's plans take whole blocks (the dimension's length
 * times the faster elements; a few per call, about 1024 elements, when they
 * are small), or, for a dimension whose blocks hold more than 32768 elements
 * and whose length is not a power of two, narrow columns (n x piece, piece
 * the largest divisor of the faster elements up to 8 doubles, neighbouring
 * columns up to 32 doubles gathered together). Every one-dimensional
 * transform gives the same bits in any layout, so the result is the same
 * bits for every process count and grid (a transposed input, whose
 * dimensions go in the reverse order, gives bits of its own, the same for
 * every process count and grid).
 *
 * Grid chosen by the plan (mixedradix_mpi_plan_create_grid with grid NULL
 * or {0, 0}): slabs for two dimensions; otherwise, of the grids p0 x p1 = P,
 * the one of the smallest estimated time: its largest box (over the
 * processes and the three distributions) times 1 + 0.3 x the exchanges it
 * runs (two for each grid dimension of more than one process, one with a
 * transposed layout), the larger p0 among equals. Slabs for 256^3 and
 * 512 x 512 x 128 on 1 to 6 processes; 1 x 6 (n1 and n2 split, one
 * exchange) for 16 x 256 x 256 and 4 x 512 x 512 on 6; 2 x 3 for
 * 2 x 3 x 64 on 6.
 *
 * Memory per process, beyond the caller's two arrays of
 * mixedradix_mpi_local_size elements each: the exchange buffer, both
 * components of the largest layout that lies there (slabs: the transposed
 * box, or the natural one with a transposed layout; pencils: the box of the
 * middle distribution, n0 shared by p0, n1 whole, n2 shared by p1, and the
 * natural one for a grid 1 x p1 with a transposed layout), 16 bytes an
 * element, allocated by the first execute and kept; the column buffer of 16 * n * width bytes for the
 * largest transform on columns (n its length, width the doubles gathered of
 * each run, at most 32) per thread; the local plans and MPI datatypes.
 * For 256 x 256 x 256 on 4 processes: 64 MiB of buffer beside 64 MiB of
 * data. mixedradix_mpi_plan_bytes reports all of it, the exchange buffer
 * included before it is allocated; creating a plan allocates no memory of
 * the data's size.
 *
 * MIXEDRADIX_MPI_LOW_MEMORY (slabs in the natural layout only) trades the
 * one collective for a buffer of about one peer's part. With L = local_n0 *
 * n1 * inner (the slab's elements, inner = n2 * n3 * ...) and T = n0 *
 * local_n1 * inner (the transposed box):
 *   - when every process's share of n0 is proportional to its share of n1
 *     (P divides n0 and n1, or n0 = n1, or one process): in P - 1 rounds
 *     each way, each process swaps with one partner the parts of the slab
 *     meant for each other, both components in one message, through a buffer
 *     of 16 * local_n0 * ceil(n1 / P) * inner bytes, laying the part it
 *     receives over the places of the part it sent; dimension 0 is
 *     transformed where the pieces lie;
 *   - otherwise one MPI_Alltoallw per component into a block laid
 *     n0 x local_n1 x inner: its real parts in the buffer, its imaginary
 *     parts in the caller's real array, free by then, when T <= L (buffer:
 *     8 * T bytes), else in the buffer too (16 * T bytes).
 * For 256 x 256 x 256 on 4 processes: 16 MiB beside 64 MiB of data.
 *
 * MIXEDRADIX_MPI_OVERLAP (off by default) cuts the first exchange into 4
 * chunks of the processes' indices of dimension 0 (fewer when a process
 * may hold fewer than 4): each chunk's exchange is posted (MPI_Ialltoallw,
 * both components) as soon as the transforms before it are done with the
 * chunk, while they go on with the next one. The same bits and the same
 * buffer; ignored where the first stage writes into the buffer ahead of an
 * exchange back into the caller's arrays (a complex plan with a transposed
 * output on slabs), with a transposed input and with the low-memory flag.
 * On one machine it was not steadily faster than the one blocking
 * collective (docs/mpi.md).
 *
 * Collective calls: plan creation, mixedradix_mpi_execute (and its
 * interleaved, r2c and c2r forms) and mixedradix_mpi_plan_destroy are
 * called by every process of the communicator, creation with the same
 * arguments (rank, sizes, direction, flags, grid, the same kind of plan) on
 * every process. Every process returns the same status: a
 * refusal found on any process is returned by all, before any data is
 * touched; arguments that differ between processes in any bit are
 * MIXEDRADIX_MPI_ERROR_DISAGREEMENT. Nothing is printed, the process is
 * never ended: the plan's communicators (duplicates of comm and its grid's
 * rows and columns) return MPI errors, which become
 * MIXEDRADIX_MPI_ERROR_COMMUNICATION. A plan holds its exchange buffer, so
 * one plan runs one transform at a time; destroy plans before MPI_Finalize.
 *
 * Not detected, and the job then waits for ever: a process that passes
 * another communicator than the others (even one of the same size), that
 * skips a call the others make (creation, execute, or execute with a null
 * plan), or that executes its plans in another order than the others. The
 * processes would have to exchange a message for every such check, and the
 * one that went astray is not there to answer.
 */
#ifndef MIXEDRADIX_MIXEDRADIX_MPI_H
#define MIXEDRADIX_MIXEDRADIX_MPI_H

#include <mpi.h>
#include <stddef.h>
#include <stdint.h>

#include "mixedradix/mixedradix.h"

/*
 * Marks the entries the shared library libmixedradix_mpi exports; it is
 * compiled with hidden visibility, and MIXEDRADIX_MPI_BUILDING_LIBRARY is
 * defined only while it is.
 */
#ifndef MIXEDRADIX_MPI_API
#if defined(MIXEDRADIX_MPI_BUILDING_LIBRARY) && (defined(__GNUC__) || defined(__clang__))
#define MIXEDRADIX_MPI_API __attribute__((visibility("default")))
#else
#define MIXEDRADIX_MPI_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * A distributed plan: made on every process by mixedradix_mpi_plan_create
 * or _create_grid, released by mixedradix_mpi_plan_destroy. Opaque.
 */
typedef struct mixedradix_mpi_plan mixedradix_mpi_plan;

/*
 * Statuses: those of mixedradix.h (MIXEDRADIX_OK, MIXEDRADIX_ERROR_LENGTH for
 * a dimension below 2, MIXEDRADIX_ERROR_ARGUMENTS for null pointers, a
 * direction other than -1 or +1, unknown flags, two of the transposed and
 * low-memory flags, a grid that is not P processes (or not p x 1 for two
 * dimensions or low memory), a null or
 * inter-communicator or MPI not running, MIXEDRADIX_ERROR_PRIME_FACTOR,
 * MIXEDRADIX_ERROR_SQUARE_FREE, MIXEDRADIX_ERROR_MEMORY) and these.
 */
enum {
    MIXEDRADIX_MPI_ERROR_COMMUNICATION = 16, /* an MPI call failed */
    MIXEDRADIX_MPI_ERROR_DISAGREEMENT = 17,  /* rank, sizes, direction, flags, grid or kind differ between processes */
    MIXEDRADIX_MPI_ERROR_SIZE = 18,          /* more than 2^59 elements, or a dimension above 2^30 - 1 */
    MIXEDRADIX_MPI_ERROR_RANK = 19           /* fewer than 2 or more than 30 dimensions */
};

/* Flags of the distributed plan, beside those of the local plans. */
enum {
    MIXEDRADIX_MPI_TRANSPOSED_OUT = 1u << 24, /* the output in the transposed distribution */
    MIXEDRADIX_MPI_TRANSPOSED_IN = 1u << 25,  /* the input in the transposed distribution */
    MIXEDRADIX_MPI_LOW_MEMORY = 1u << 26,     /* slabs, natural: exchanges in place (see above) */
    MIXEDRADIX_MPI_OVERLAP = 1u << 27         /* the first exchange in chunks, overlapped with the stage before it */
};

/* Which box mixedradix_mpi_local_box reports. */
enum { MIXEDRADIX_MPI_INPUT = 0, MIXEDRADIX_MPI_OUTPUT = 1 };

/*
 * Plans the transform of a rank-dimensional array of shape sizes[0 .. rank-1]
 * (rank >= 2, each size a length this engine serves), spread over comm on
 * the process grid grid[0] x grid[1] (grid[0] * grid[1] = the processes of
 * comm; grid[1] = 1 for two dimensions), or on the grid the plan chooses
 * when grid is NULL or {0, 0}; direction -1 (forward, exp(-...)) or +1
 * (inverse, exp(+...)). flags: those of the local plans
 * (MIXEDRADIX_FAITHFUL or MIXEDRADIX_ACCURATE, MIXEDRADIX_ANY_LENGTH) and at
 * most one of MIXEDRADIX_MPI_TRANSPOSED_OUT, _IN and _LOW_MEMORY (the last
 * on slabs: a grid p x 1, or the plan's choice, which is then slabs), and
 * MIXEDRADIX_MPI_OVERLAP (see above). The array holds at
 * most 2^59 elements, each dimension at most 2^30 - 1
 * (MIXEDRADIX_MPI_ERROR_SIZE beyond), in 2 to 30 dimensions
 * (MIXEDRADIX_MPI_ERROR_RANK otherwise). A process's own refusal (the
 * largest, when several processes refuse) comes before a disagreement
 * between processes, which comes before the checks of the shape: lengths,
 * size, factors. On success *plan holds the plan; otherwise *plan is NULL.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_create_grid(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                                       const int32_t* sizes, int16_t direction, unsigned flags,
                                                       const int* grid);

/*
 * The same plan on slabs (the grid P x 1); *local_n0 and *local_start0 get
 * the extent and first index of this process's share of dimension 0 in the
 * input (its slab of planes in the natural distribution), or 0 on a refusal.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_create(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                                  const int32_t* sizes, int16_t direction, unsigned flags,
                                                  int32_t* local_n0, int32_t* local_start0);

/*
 * This process's box of the input (MIXEDRADIX_MPI_INPUT) or the output
 * (MIXEDRADIX_MPI_OUTPUT): starts[d] and counts[d] for each of the rank
 * dimensions. Not collective. MIXEDRADIX_OK, or MIXEDRADIX_ERROR_ARGUMENTS
 * for a null pointer or another `which` (nothing written).
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_local_box(const mixedradix_mpi_plan* plan, int which, int64_t* starts,
                                                int64_t* counts);

/*
 * The elements each of the two arrays passed to mixedradix_mpi_execute must
 * hold on this process: the largest of the boxes that lie there during the
 * transform (the input's and the output's, and for pencils in natural
 * layout the transposed one); 0 for a null plan. Not collective.
 */
MIXEDRADIX_MPI_API int64_t mixedradix_mpi_local_size(const mixedradix_mpi_plan* plan);

/* The plan's grid in grid[0], grid[1]; MIXEDRADIX_ERROR_ARGUMENTS for null pointers. Not collective. */
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_grid(const mixedradix_mpi_plan* plan, int* grid);

/*
 * Transforms this process's part (real parts in re, imaginary parts in im,
 * mixedradix_mpi_local_size elements each, the input box row-major at their
 * start; NULL allowed where that size is 0) in place, as planned; the
 * output box is row-major at their start afterwards. MIXEDRADIX_OK, or
 * MIXEDRADIX_ERROR_ARGUMENTS on every process when a process passed a null
 * plan or null arrays (then no data are touched; a process with a null plan
 * cannot tell the others, which then wait), MIXEDRADIX_ERROR_MEMORY on every
 * process when a process could not allocate its exchange buffer (the first
 * execute does; no data are touched), or MIXEDRADIX_MPI_ERROR_COMMUNICATION.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_execute(const mixedradix_mpi_plan* plan, double* re, double* im);

/*
 * The same transform on interleaved pairs: element k's real part at
 * data[2k], its imaginary part at data[2k + 1] (a C double complex,
 * std::complex<double> or numpy complex128 array of mixedradix_mpi_local_size
 * elements; NULL where that size is 0). Bit for bit what
 * mixedradix_mpi_execute gives on split arrays of the same values; the same
 * statuses. The exchanges carry the pairs as they lie; with
 * MIXEDRADIX_MPI_LOW_MEMORY through a block (shares of n0 not proportional
 * to those of n1) the buffer holds the block's pairs, 16 * T bytes, and
 * grows to that on the first interleaved execute.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_execute_interleaved(const mixedradix_mpi_plan* plan, double* data);

/*
 * Real transforms, in the layout of mixedradix_plan_dft_r2c in place. The
 * real array of shape sizes[0 .. rank-1] (n = sizes[rank-1] its last
 * dimension, n >= 2, odd or even) has the half spectrum
 * sizes[0] x ... x sizes[rank-2] x (n/2 + 1) (interleaved complex values;
 * the rest of the spectrum are their conjugates), forward (exp(-...)),
 * unscaled. Both lie in one array of doubles per process, in place: the
 * real values row by row, each row of n doubles at the start of the room
 * of its complex row, 2 * (n/2 + 1) doubles (the last one or two unused).
 * The distribution is that of the complex plan of shape sizes[0] x ... x
 * (n/2 + 1) on the same grid: mixedradix_mpi_local_box reports its boxes,
 * the real side's last count being n (the input of r2c, the output of
 * c2r; always the natural distribution, where the last dimension is whole),
 * and mixedradix_mpi_local_size its complex elements: the array holds 2 *
 * mixedradix_mpi_local_size doubles. MIXEDRADIX_MPI_TRANSPOSED_OUT (r2c)
 * and MIXEDRADIX_MPI_TRANSPOSED_IN (c2r) leave or take the complex side
 * transposed (the other of the two is refused with
 * MIXEDRADIX_ERROR_ARGUMENTS); MIXEDRADIX_MPI_LOW_MEMORY as above. Steps:
 * the engine's real transforms along the last dimension on the natural
 * rows, a few rows per call, first (r2c) or last (c2r), the complex plan's
 * steps along the other dimensions. c2r returns n0 * ... * n times the
 * real array of which the input is the half spectrum; like
 * mixedradix_plan_dft_c2r, it ignores the imaginary parts of each row's
 * coefficients 0 and n/2 (even n) once the other dimensions are
 * transformed. The same bits for every process count and
 * grid, with the same exceptions as the complex plans. Memory as the
 * complex plan's, on its shape. Factors: each dimension but the last as
 * for the complex plans, the last through the length its rows transform
 * (n/2 for even n, n for odd n). Creation and execute are collective, with
 * the statuses of the complex plans; an execute of another kind than the
 * plan's (mixedradix_mpi_execute on a real plan, r2c on a c2r plan, ...)
 * is MIXEDRADIX_ERROR_ARGUMENTS on every process.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_dft_r2c(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                                   const int32_t* sizes, unsigned flags, const int* grid);
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_dft_c2r(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                                   const int32_t* sizes, unsigned flags, const int* grid);
/* data: 2 * mixedradix_mpi_local_size doubles (NULL where that is 0). */
MIXEDRADIX_MPI_API int mixedradix_mpi_execute_r2c(const mixedradix_mpi_plan* plan, double* data);
MIXEDRADIX_MPI_API int mixedradix_mpi_execute_c2r(const mixedradix_mpi_plan* plan, double* data);

/*
 * Lets the plan's local transforms (its planes, rows and columns) run on
 * `threads` threads (1 to 256) on this process: the calling thread and
 * threads - 1 workers started now and kept until the next call or
 * mixedradix_mpi_plan_destroy; only the calling thread calls MPI, so MPI
 * initialized with MPI_THREAD_FUNNELED (or above) suffices. The same bits as
 * one thread. Not collective: each process may take its own count. Not
 * while the plan executes. MIXEDRADIX_OK; MIXEDRADIX_ERROR_ARGUMENTS for a
 * null plan or a count out of range; MIXEDRADIX_ERROR_MEMORY when the
 * threads or their column buffers could not be had (the plan is left on
 * one thread).
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_set_threads(mixedradix_mpi_plan* plan, int threads);

/* Heap bytes the plan holds on this process once it has run: its exchange buffer and local plans. */
MIXEDRADIX_MPI_API size_t mixedradix_mpi_plan_bytes(const mixedradix_mpi_plan* plan);

/* Releases the plan (NULL is allowed); before MPI_Finalize. */
MIXEDRADIX_MPI_API void mixedradix_mpi_plan_destroy(mixedradix_mpi_plan* plan);

/*
 * A fixed English sentence for a status: the distributed transform's own
 * for the statuses above, MIXEDRADIX_ERROR_LENGTH and
 * MIXEDRADIX_ERROR_ARGUMENTS (whose rules differ here), mixedradix.h's for
 * the others.
 */
MIXEDRADIX_MPI_API const char* mixedradix_mpi_status_message(int status);

#ifdef __cplusplus
}
#endif

#endif

/*
 * mixedradix_mpi: the multi-dimensional transform of an array spread over the
 * processes of an MPI communicator, every local transform done by this
 * engine's plans (mixedradix.h).
 *
 * Layout: a row-major complex array of rank dimensions n0 x n1 x ... in two
 * arrays of doubles per process (real parts, imaginary parts), split in
 * slabs along the first dimension. With P processes, process p holds the
 * planes local_start0 .. local_start0 + local_n0 - 1, where the first
 * (n0 mod P) processes hold floor(n0 / P) + 1 planes and the others
 * floor(n0 / P) (a process may hold none when n0 < P). Its arrays hold
 * local_n0 * n1 * n2 * ... elements each, in the array's own row-major order.
 * The array may hold up to 2^59 elements; the engine's limit of 2^31 - 1
 * elements holds for each local transform only, and every local transform
 * is one dimension of a plane or a narrow column, so only a dimension longer
 * than 2^30 - 1 is refused.
 *
 * The transform: X[k] = sum_j x[j] * exp(direction * 2*pi*i * sum_d j_d k_d / n_d),
 * unscaled (forward then inverse returns n0 * n1 * ... times the input), in
 * place, the output in the same distribution as the input (natural layout,
 * never transposed). It runs: on each plane of the local slab, the
 * transforms along dimensions rank-1 down to 2 in place (a few of a
 * dimension's blocks per call, about 1024 elements; on narrow columns as
 * below when a block holds more than 32768 elements and the dimension's
 * length is not a power of two, or a call would pass the engine's limit),
 * then along the second dimension; an exchange that gives each process all n0 planes of a
 * block of the second dimension (the first (n1 mod P) processes hold
 * floor(n1 / P) + 1 indices of it, the others floor(n1 / P)); the transform
 * along the first dimension there; the exchange back. The second and first
 * dimensions are transformed on narrow columns: n x piece arrays gathered
 * into a small buffer, piece the largest divisor of inner = n2 * n3 * ...
 * (1 for a 2-D array) up to 8 doubles, so that the passes stay in cache;
 * the columns of width neighbouring pieces are gathered together, width
 * the largest multiple of piece up to 32 doubles that divides inner.
 * The result is the same bits whatever the number of processes.
 *
 * Two exchanges, chosen at creation. Write L = local_n0 * n1 * inner (the
 * local slab's elements; the caller's arrays take 16 * L bytes) and
 * T = n0 * local_n1 * inner (the process's block of the exchanged layout,
 * local_n1 its share of the second dimension).
 *   - In place, when every process's share of n0 is proportional to its
 *     share of n1 (always when P divides n0 and n1, when n0 = n1, and with
 *     one process): in rounds, each process swaps with one partner the
 *     parts of the slab meant for each other, one component at a time,
 *     through the exchange buffer, laying the part it receives over the
 *     places of the part it sent; the first dimension is transformed where
 *     the pieces lie. Exchange buffer: 8 * local_n0 * ceil(n1 / P) * inner
 *     bytes (one peer's part of one component; none with one process).
 *   - Otherwise, one all-to-all exchange per component into a buffer laid
 *     n0 x local_n1 x inner: its real parts in the buffer, its imaginary
 *     parts in the caller's real array, free by then, when T <= L, else in
 *     the buffer too. Exchange buffer: 8 * T bytes when T <= L, 16 * T
 *     bytes when T > L.
 * Beside the exchange buffer, the column buffer: 16 * n * width bytes for
 * the largest of the transforms on columns (n the dimension's length: n0
 * when T > 0, n1 when L > 0 and piece < inner, a later dimension's on
 * columns) and 8 * n bytes of run starts for the longest, at most
 * 520 * max(n0, n1, ...) bytes. For 256 x 256 x 256 on 4 processes:
 * 8 MiB + 130 KiB beside 64 MiB of data. The first execute allocates the
 * exchange buffer (and keeps it); creating a plan takes the column buffer,
 * the local plans and the datatypes only. mixedradix_mpi_plan_bytes reports
 * all of it, the exchange buffer included before it is allocated.
 *
 * Collective calls: mixedradix_mpi_plan_create, mixedradix_mpi_execute and
 * mixedradix_mpi_plan_destroy are called by every process of the
 * communicator, with the same arguments (rank, sizes, direction, flags) on
 * every process. Every process returns the same status: a refusal found on
 * any process is returned by all, before any data is touched; arguments that
 * differ between processes in any bit are MIXEDRADIX_MPI_ERROR_DISAGREEMENT.
 * Nothing is printed, the process is never ended: the plan's communicator (a
 * duplicate of comm) returns MPI errors, which become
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

typedef struct mixedradix_mpi_plan mixedradix_mpi_plan;

/*
 * Statuses: those of mixedradix.h (MIXEDRADIX_OK, MIXEDRADIX_ERROR_LENGTH for
 * a dimension below 2, MIXEDRADIX_ERROR_ARGUMENTS for null pointers, a
 * direction other than -1 or +1, unknown flags, a null or
 * inter-communicator or MPI not running, MIXEDRADIX_ERROR_PRIME_FACTOR,
 * MIXEDRADIX_ERROR_SQUARE_FREE, MIXEDRADIX_ERROR_MEMORY) and these.
 */
enum {
    MIXEDRADIX_MPI_ERROR_COMMUNICATION = 16, /* an MPI call failed */
    MIXEDRADIX_MPI_ERROR_DISAGREEMENT = 17,  /* rank, sizes, direction or flags differ between processes */
    MIXEDRADIX_MPI_ERROR_SIZE = 18,          /* more than 2^59 elements, or a dimension above 2^30 - 1 */
    MIXEDRADIX_MPI_ERROR_RANK = 19           /* fewer than 2 or more than 30 dimensions */
};

/*
 * Plans the transform of a rank-dimensional array of shape sizes[0 .. rank-1]
 * (rank >= 2, each size a length this engine serves), spread over comm,
 * direction -1 (forward, exp(-...)) or +1 (inverse, exp(+...)). flags are
 * those of the local plans (MIXEDRADIX_FAITHFUL or MIXEDRADIX_ACCURATE).
 * The array holds at most 2^59 elements, each dimension at most 2^30 - 1
 * (MIXEDRADIX_MPI_ERROR_SIZE beyond), in 2 to 30 dimensions
 * (MIXEDRADIX_MPI_ERROR_RANK otherwise). A
 * process's own refusal (the largest, when several processes refuse) comes
 * before a disagreement between processes, which comes before the checks of
 * the shape: lengths, size, factors. On success *plan holds the plan,
 * *local_n0 and *local_start0 the extent and first plane of this process's
 * slab; otherwise *plan is NULL and the two are 0.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_plan_create(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                                  const int32_t* sizes, int16_t direction, unsigned flags,
                                                  int32_t* local_n0, int32_t* local_start0);

/*
 * Transforms the local slab (real parts in re, imaginary parts in im,
 * local_n0 * n1 * n2 * ... doubles each; NULL allowed on a process that
 * holds no plane) in place, as planned. MIXEDRADIX_OK, or
 * MIXEDRADIX_ERROR_ARGUMENTS on every process when a process passed a null
 * plan or null arrays (then no data are touched; a process with a null plan
 * cannot tell the others, which then wait), MIXEDRADIX_ERROR_MEMORY on every
 * process when a process could not allocate its exchange buffer (the first
 * execute does; no data are touched), or MIXEDRADIX_MPI_ERROR_COMMUNICATION.
 */
MIXEDRADIX_MPI_API int mixedradix_mpi_execute(const mixedradix_mpi_plan* plan, double* re, double* im);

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

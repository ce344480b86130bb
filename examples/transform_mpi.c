/* A distributed 3-D transform from C: every process holds a box of an
 * n0 x n1 x n2 complex array, transforms it forward into the transposed
 * layout and back from it, and reports what it holds, the memory it took,
 * and the round trip's error.
 *
 *   mpirun -np 4 ./transform_mpi [n0 n1 n2]      (64 64 64 when not given)
 *
 * (Open MPI as root or with more processes than cores: add
 * --allow-run-as-root --oversubscribe.) */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "mixedradix/mixedradix_mpi.h"

/* The value this example puts at element (i0, i1, i2): smooth, distinct. */
static double value_at(int64_t i0, int64_t i1, int64_t i2) { return sin(0.1 * i0 + 0.2 * i1) + 0.01 * i2; }

/* The indices of the box's k-th element (row-major within the box). */
static void indices_of(int64_t k, const int64_t* starts, const int64_t* counts, int64_t* index) {
    index[2] = starts[2] + k % counts[2];
    index[1] = starts[1] + k / counts[2] % counts[1];
    index[0] = starts[0] + k / (counts[2] * counts[1]);
}

int main(int argc, char** argv) {
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    int self = 0, processes = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &self);
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    int32_t sizes[3] = {64, 64, 64};
    for (int d = 0; d < 3 && argc == 4; ++d) sizes[d] = (int32_t)atoi(argv[d + 1]);

    /* Plans: collective, the same arguments on every process; the grid of
     * processes is the plan's choice (NULL). The forward transform leaves
     * its output transposed, the inverse takes it so: no exchange back. */
    mixedradix_mpi_plan* forward = NULL;
    mixedradix_mpi_plan* inverse = NULL;
    int status = mixedradix_mpi_plan_create_grid(&forward, MPI_COMM_WORLD, 3, sizes, -1,
                                                 MIXEDRADIX_MPI_TRANSPOSED_OUT, NULL);
    if (status == MIXEDRADIX_OK)
        status = mixedradix_mpi_plan_create_grid(&inverse, MPI_COMM_WORLD, 3, sizes, +1,
                                                 MIXEDRADIX_MPI_TRANSPOSED_IN, NULL);
    if (status != MIXEDRADIX_OK) {
        /* Every process has the same status: each may stop on its own. */
        if (self == 0) fprintf(stderr, "transform_mpi: %s\n", mixedradix_mpi_status_message(status));
        mixedradix_mpi_plan_destroy(forward);
        MPI_Finalize();
        return 1;
    }

    /* This process's boxes; each array holds the larger of the two. */
    int grid[2];
    int64_t in_starts[3], in_counts[3], out_starts[3], out_counts[3];
    mixedradix_mpi_plan_grid(forward, grid);
    mixedradix_mpi_local_box(forward, MIXEDRADIX_MPI_INPUT, in_starts, in_counts);
    mixedradix_mpi_local_box(forward, MIXEDRADIX_MPI_OUTPUT, out_starts, out_counts);
    const int64_t room = mixedradix_mpi_local_size(forward);
    const int64_t local = in_counts[0] * in_counts[1] * in_counts[2];
    double* re = (double*)malloc((size_t)(room > 0 ? room : 1) * sizeof(double));
    double* im = (double*)malloc((size_t)(room > 0 ? room : 1) * sizeof(double));
    if (re == NULL || im == NULL) MPI_Abort(MPI_COMM_WORLD, 1);
    for (int64_t k = 0; k < local; ++k) {
        int64_t index[3];
        indices_of(k, in_starts, in_counts, index);
        re[k] = value_at(index[0], index[1], index[2]);
        im[k] = 0.0;
    }

    const double start = MPI_Wtime();
    status = mixedradix_mpi_execute(forward, re, im);
    const double seconds = MPI_Wtime() - start;
    if (status == MIXEDRADIX_OK) status = mixedradix_mpi_execute(inverse, re, im);

    /* The inverse returns n0 * n1 * n2 times the input, in the input box. */
    double worst = 0.0;
    const double scale = (double)sizes[0] * sizes[1] * sizes[2];
    for (int64_t k = 0; k < local; ++k) {
        int64_t index[3];
        indices_of(k, in_starts, in_counts, index);
        const double error = fabs(re[k] / scale - value_at(index[0], index[1], index[2])) + fabs(im[k] / scale);
        if (error > worst) worst = error;
    }
    double largest = 0.0;
    MPI_Reduce(&worst, &largest, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);

    const double mebibyte = 1024.0 * 1024.0;
    printf("process %d of %d (grid %dx%d): input [%lld+%lld, %lld+%lld, %lld+%lld], "
           "output [%lld+%lld, %lld+%lld, %lld+%lld]; arrays %.2f MiB, plan %.2f MiB\n",
           self, processes, grid[0], grid[1], (long long)in_starts[0], (long long)in_counts[0],
           (long long)in_starts[1], (long long)in_counts[1], (long long)in_starts[2], (long long)in_counts[2],
           (long long)out_starts[0], (long long)out_counts[0], (long long)out_starts[1], (long long)out_counts[1],
           (long long)out_starts[2], (long long)out_counts[2], 16.0 * (double)room / mebibyte,
           (double)mixedradix_mpi_plan_bytes(forward) / mebibyte);
    if (self == 0)
        printf("%dx%dx%d forward in %.4f s; round trip error %.2e: %s\n", (int)sizes[0], (int)sizes[1], (int)sizes[2],
               seconds, largest, status == MIXEDRADIX_OK && largest < 1e-12 ? "ok" : "FAILED");

    free(re);
    free(im);
    mixedradix_mpi_plan_destroy(forward);
    mixedradix_mpi_plan_destroy(inverse);
    MPI_Finalize();
    return status == MIXEDRADIX_OK && largest < 1e-12 ? 0 : 1;
}

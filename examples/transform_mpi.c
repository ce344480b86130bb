/* A distributed 3-D transform from C: every process holds a slab of planes
 * of an n x n x n complex array, transforms it forward and back, and reports
 * what it holds, the memory it took, and the round trip's error.
 *
 *   mpirun -np 4 ./transform_mpi [n]        (n = 64 when not given)
 *
 * (Open MPI as root or with more processes than cores: add
 * --allow-run-as-root --oversubscribe.) */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "mixedradix/mixedradix_mpi.h"

/* The value this example puts at element (i0, i1, i2): smooth, distinct. */
static double value_at(int32_t i0, int32_t i1, int32_t i2) { return sin(0.1 * i0 + 0.2 * i1) + 0.01 * i2; }

int main(int argc, char** argv) {
    MPI_Init(&argc, &argv);
    int self = 0, processes = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &self);
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    const int32_t n = argc > 1 ? (int32_t)atoi(argv[1]) : 64;
    const int32_t sizes[3] = {n, n, n};

    /* Plans: collective, the same arguments on every process. */
    mixedradix_mpi_plan* forward = NULL;
    mixedradix_mpi_plan* inverse = NULL;
    int32_t local_n0 = 0, local_start0 = 0;
    int status = mixedradix_mpi_plan_create(&forward, MPI_COMM_WORLD, 3, sizes, -1, MIXEDRADIX_FAITHFUL, &local_n0,
                                            &local_start0);
    if (status == MIXEDRADIX_OK)
        status = mixedradix_mpi_plan_create(&inverse, MPI_COMM_WORLD, 3, sizes, +1, MIXEDRADIX_FAITHFUL, &local_n0,
                                            &local_start0);
    if (status != MIXEDRADIX_OK) {
        /* Every process has the same status: each may stop on its own. */
        if (self == 0) fprintf(stderr, "transform_mpi: %s\n", mixedradix_mpi_status_message(status));
        mixedradix_mpi_plan_destroy(forward);
        MPI_Finalize();
        return 1;
    }

    /* This process's planes local_start0 .. local_start0 + local_n0 - 1, whole, row-major. */
    const size_t local = (size_t)local_n0 * (size_t)n * (size_t)n;
    double* re = (double*)malloc((local > 0 ? local : 1) * sizeof(double));
    double* im = (double*)malloc((local > 0 ? local : 1) * sizeof(double));
    if (re == NULL || im == NULL) MPI_Abort(MPI_COMM_WORLD, 1);
    for (size_t k = 0; k < local; ++k) {
        const int32_t i0 = local_start0 + (int32_t)(k / ((size_t)n * n));
        re[k] = value_at(i0, (int32_t)(k / n % n), (int32_t)(k % n));
        im[k] = 0.0;
    }

    const double start = MPI_Wtime();
    status = mixedradix_mpi_execute(forward, re, im);
    const double seconds = MPI_Wtime() - start;
    if (status == MIXEDRADIX_OK) status = mixedradix_mpi_execute(inverse, re, im);

    /* The inverse returns n^3 times the input. */
    double worst = 0.0;
    const double scale = (double)n * n * n;
    for (size_t k = 0; k < local; ++k) {
        const int32_t i0 = local_start0 + (int32_t)(k / ((size_t)n * n));
        const double error = fabs(re[k] / scale - value_at(i0, (int32_t)(k / n % n), (int32_t)(k % n))) +
                             fabs(im[k] / scale);
        if (error > worst) worst = error;
    }
    double largest = 0.0;
    MPI_Reduce(&worst, &largest, 1, MPI_DOUBLE, MPI_MAX, 0, MPI_COMM_WORLD);

    const double mebibyte = 1024.0 * 1024.0;
    printf("process %d of %d: planes %d .. %d of %d, %.1f MiB of data, the plan %.1f MiB\n", self, processes,
           (int)local_start0, (int)(local_start0 + local_n0 - 1), (int)n, 16.0 * (double)local / mebibyte,
           (double)mixedradix_mpi_plan_bytes(forward) / mebibyte);
    if (self == 0)
        printf("%d^3 forward in %.4f s; round trip error %.2e: %s\n", (int)n, seconds, largest,
               status == MIXEDRADIX_OK && largest < 1e-12 ? "ok" : "FAILED");

    free(re);
    free(im);
    mixedradix_mpi_plan_destroy(forward);
    mixedradix_mpi_plan_destroy(inverse);
    MPI_Finalize();
    return status == MIXEDRADIX_OK && largest < 1e-12 ? 0 : 1;
}

/* An MPI program on the installed mixedradix_mpi.h, built outside the tree
 * (valid C11 and C++17; mpi_api_cxx17.cpp compiles it as C++). Every process
 * plans a 6 x 4 x 5 transform over MPI_COMM_WORLD, puts a unit impulse at
 * (1, 2, 3) in its slab, and checks that its planes of the result are the
 * plane wave exp(-2 pi i (k0/6 + 2 k1/4 + 3 k2/5)), and the same bits from
 * interleaved pairs; the inverse returns 120
 * times the impulse; a real array through r2c and back through c2r returns
 * 120 times itself; a pencil plan reports its boxes; a refused shape gets
 * the same status on every process.
 * Process 0 prints the version and "ok" when every process found it so. */
#include <mixedradix/mixedradix_mpi.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { n0 = 6, n1 = 4, n2 = 5, elements = n0 * n1 * n2 };

static const double two_pi = 6.283185307179586476925286766559;

/* The impulse at (1, 2, 3), planes start0 .. start0 + count0 - 1. */
static void impulse(double* re, double* im, int32_t start0, int32_t count0) {
    for (int32_t a = 0; a < count0; ++a) {
        for (int32_t b = 0; b < n1 * n2; ++b) {
            const int32_t at = a * n1 * n2 + b;
            re[at] = (start0 + a == 1 && b == 2 * n2 + 3) ? 1.0 : 0.0;
            im[at] = 0.0;
        }
    }
}

/* The largest distance of the local planes from the plane wave. */
static double plane_wave_error(const double* re, const double* im, int32_t start0, int32_t count0) {
    double worst = 0.0;
    for (int32_t a = 0; a < count0; ++a) {
        for (int32_t k1 = 0; k1 < n1; ++k1) {
            for (int32_t k2 = 0; k2 < n2; ++k2) {
                const double turns = (double)(start0 + a) / n0 + 2.0 * k1 / n1 + 3.0 * k2 / n2;
                const int32_t at = (a * n1 + k1) * n2 + k2;
                const double error = fabs(re[at] - cos(two_pi * turns)) + fabs(im[at] + sin(two_pi * turns));
                if (error > worst) worst = error;
            }
        }
    }
    return worst;
}

static int transforms_right(void) {
    const int32_t sizes[3] = {n0, n1, n2};
    mixedradix_mpi_plan* forward = NULL;
    mixedradix_mpi_plan* inverse = NULL;
    int32_t count0 = 0, start0 = 0;
    if (mixedradix_mpi_plan_create(&forward, MPI_COMM_WORLD, 3, sizes, -1, MIXEDRADIX_FAITHFUL, &count0, &start0) !=
        MIXEDRADIX_OK)
        return 0;
    if (mixedradix_mpi_plan_create(&inverse, MPI_COMM_WORLD, 3, sizes, 1, MIXEDRADIX_FAITHFUL, &count0, &start0) !=
        MIXEDRADIX_OK)
        return 0;
    const size_t local = (size_t)count0 * n1 * n2;
    double* re = (double*)malloc((local + 1) * sizeof(double));
    double* im = (double*)malloc((local + 1) * sizeof(double));
    double* pairs = (double*)malloc((2 * local + 1) * sizeof(double));
    int right = re != NULL && im != NULL && pairs != NULL;
    if (right) {
        impulse(re, im, start0, count0);
        for (size_t k = 0; k < local; ++k) {
            pairs[2 * k] = re[k];
            pairs[2 * k + 1] = im[k];
        }
        right = mixedradix_mpi_execute(forward, re, im) == MIXEDRADIX_OK &&
                plane_wave_error(re, im, start0, count0) < 1e-12;
        /* The same values as interleaved pairs: the same bits. */
        right = right && mixedradix_mpi_execute_interleaved(forward, pairs) == MIXEDRADIX_OK;
        for (size_t k = 0; right && k < local; ++k) right = pairs[2 * k] == re[k] && pairs[2 * k + 1] == im[k];
        right = right && mixedradix_mpi_execute(inverse, re, im) == MIXEDRADIX_OK;
        for (size_t k = 0; right && k < local; ++k) {
            const double want = (start0 + (int32_t)(k / (n1 * n2)) == 1 && k % (n1 * n2) == 2 * n2 + 3) ? elements : 0;
            right = fabs(re[k] - want) < 1e-11 && fabs(im[k]) < 1e-11;
        }
    }
    free(re);
    free(im);
    free(pairs);
    mixedradix_mpi_plan_destroy(forward);
    mixedradix_mpi_plan_destroy(inverse);
    return right;
}

/* The real plans: a real 6 x 4 x 5 array (half spectrum 6 x 4 x 3) whose
 * values differ at every point, r2c then c2r on the plans' choice of grid:
 * each process gets back 120 times its box, row by row at the start of each
 * padded row of 2 * 3 doubles. */
static int real_round_trip(void) {
    enum { half = n2 / 2 + 1 };
    const int32_t sizes[3] = {n0, n1, n2};
    mixedradix_mpi_plan* forward = NULL;
    mixedradix_mpi_plan* inverse = NULL;
    if (mixedradix_mpi_plan_dft_r2c(&forward, MPI_COMM_WORLD, 3, sizes, MIXEDRADIX_FAITHFUL, NULL) != MIXEDRADIX_OK)
        return 0;
    if (mixedradix_mpi_plan_dft_c2r(&inverse, MPI_COMM_WORLD, 3, sizes, MIXEDRADIX_FAITHFUL, NULL) != MIXEDRADIX_OK) {
        mixedradix_mpi_plan_destroy(forward);
        return 0;
    }
    int64_t starts[3], counts[3], back_starts[3], back_counts[3];
    int right = mixedradix_mpi_local_box(forward, MIXEDRADIX_MPI_INPUT, starts, counts) == MIXEDRADIX_OK &&
                mixedradix_mpi_local_box(inverse, MIXEDRADIX_MPI_OUTPUT, back_starts, back_counts) == MIXEDRADIX_OK &&
                counts[2] == n2 && back_counts[2] == n2;
    for (int d = 0; right && d < 3; ++d) right = starts[d] == back_starts[d] && counts[d] == back_counts[d];
    const int64_t room = mixedradix_mpi_local_size(forward);
    right = right && mixedradix_mpi_local_size(inverse) == room;
    double* data = (double*)malloc((size_t)(2 * room + 1) * sizeof(double));
    right = right && data != NULL;
    const int64_t rows = counts[0] * counts[1];
    /* x(i0, i1, i2) = 1 + i0 / 7 + i1 / 11 - i2 / 13 + (i0 i1 i2) / 17. */
    for (int64_t r = 0; right && r < rows; ++r) {
        const int64_t i0 = starts[0] + r / counts[1];
        const int64_t i1 = starts[1] + r % counts[1];
        for (int64_t i2 = 0; i2 < n2; ++i2)
            data[r * 2 * half + i2] = 1.0 + i0 / 7.0 + i1 / 11.0 - i2 / 13.0 + (double)(i0 * i1 * i2) / 17.0;
    }
    right = right && mixedradix_mpi_execute_r2c(forward, data) == MIXEDRADIX_OK &&
            mixedradix_mpi_execute_c2r(inverse, data) == MIXEDRADIX_OK;
    for (int64_t r = 0; right && r < rows; ++r) {
        const int64_t i0 = starts[0] + r / counts[1];
        const int64_t i1 = starts[1] + r % counts[1];
        for (int64_t i2 = 0; right && i2 < n2; ++i2) {
            const double want = elements * (1.0 + i0 / 7.0 + i1 / 11.0 - i2 / 13.0 + (double)(i0 * i1 * i2) / 17.0);
            right = fabs(data[r * 2 * half + i2] - want) < 1e-11 * elements;
        }
    }
    /* A plan of the other kind is refused by its execute. */
    right = right && mixedradix_mpi_execute_c2r(forward, data) == MIXEDRADIX_ERROR_ARGUMENTS;
    free(data);
    mixedradix_mpi_plan_destroy(forward);
    mixedradix_mpi_plan_destroy(inverse);
    return right;
}

/* The grid entry and the queries: pencils of one row (1 x P, valid for any
 * P) with the output transposed, on two threads; the input box is this
 * process's share of n1, all of n0 and n2; the arrays hold the larger box. */
static int reports_boxes(void) {
    int processes = 1, self = 0;
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    MPI_Comm_rank(MPI_COMM_WORLD, &self);
    const int32_t sizes[3] = {n0, n1, n2};
    const int grid[2] = {1, processes};
    mixedradix_mpi_plan* plan = NULL;
    if (mixedradix_mpi_plan_create_grid(&plan, MPI_COMM_WORLD, 3, sizes, -1, MIXEDRADIX_MPI_TRANSPOSED_OUT, grid) !=
        MIXEDRADIX_OK)
        return 0;
    int64_t starts[3], counts[3];
    int got[2] = {0, 0};
    const int64_t share = n1 / processes + (self < n1 % processes ? 1 : 0);
    int right = mixedradix_mpi_local_box(plan, MIXEDRADIX_MPI_INPUT, starts, counts) == MIXEDRADIX_OK &&
                counts[0] == n0 && counts[1] == share && counts[2] == n2 && starts[0] == 0 && starts[2] == 0 &&
                mixedradix_mpi_plan_grid(plan, got) == MIXEDRADIX_OK && got[0] == 1 && got[1] == processes &&
                mixedradix_mpi_local_size(plan) >= counts[0] * counts[1] * counts[2] &&
                mixedradix_mpi_plan_set_threads(plan, 2) == MIXEDRADIX_OK;
    mixedradix_mpi_plan_destroy(plan);
    return right;
}

static int refuses_everywhere(void) {
    const int32_t sizes[2] = {29, 8}; /* 29: a prime factor above 23 */
    mixedradix_mpi_plan* plan = NULL;
    int32_t count0 = 0, start0 = 0;
    const int status = mixedradix_mpi_plan_create(&plan, MPI_COMM_WORLD, 2, sizes, -1, 0, &count0, &start0);
    return status == MIXEDRADIX_ERROR_PRIME_FACTOR && plan == NULL && mixedradix_mpi_status_message(status)[0] != 0;
}

int main(int argc, char** argv) {
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    int right = transforms_right() && real_round_trip() && reports_boxes() && refuses_everywhere();
    int everywhere = 0;
    MPI_Allreduce(&right, &everywhere, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    int self = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &self);
    if (self == 0) printf("mixedradix_mpi %s: %s\n", MIXEDRADIX_VERSION, everywhere ? "ok" : "FAILED");
    MPI_Finalize();
    return everywhere ? 0 : 1;
}

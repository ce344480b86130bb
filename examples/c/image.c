/* A low-pass filter on a 2-D image (48 rows of 64 real pixels): the real
 * transform to the half spectrum (48 x 33 complex values), the high
 * frequencies cleared, the inverse real transform, divided by the pixel
 * count. The smooth part of the image comes back, the checkerboard noise
 * on it does not. */
#include <complex.h>
#include <math.h>
#include <stdio.h>

#include <mixedradix/mixedradix.h>

static const double pi = 3.14159265358979323846;

enum { rows = 48, columns = 64, half = columns / 2 + 1 };

int main(void) {
    static double image[rows][columns], smooth[rows][columns], filtered[rows][columns];
    static double complex spectrum[rows][half];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            smooth[r][c] = cos(2.0 * pi * r / rows) * sin(2.0 * pi * 3.0 * c / columns);
            image[r][c] = smooth[r][c] + 0.1 * ((r + c) % 2 == 0 ? 1.0 : -1.0);
        }
    }
    const int64_t shape[] = {rows, columns};
    mixedradix_plan *forward = NULL, *backward = NULL;
    int status = mixedradix_plan_dft_r2c(&forward, 2, shape, 1, 0);
    if (status == MIXEDRADIX_OK) status = mixedradix_plan_dft_c2r(&backward, 2, shape, 1, 0);
    if (status != MIXEDRADIX_OK) {
        fprintf(stderr, "no plan: %s\n", mixedradix_status_message(status));
        return 1;
    }
    mixedradix_execute_r2c(forward, &image[0][0], (double*)&spectrum[0][0]);
    for (int r = 0; r < rows; ++r) {
        const int row_frequency = r <= rows / 2 ? r : rows - r;
        for (int c = 0; c < half; ++c) {
            if (row_frequency > rows / 4 || c > columns / 4) spectrum[r][c] = 0.0;
        }
    }
    mixedradix_execute_c2r(backward, (const double*)&spectrum[0][0], &filtered[0][0]);
    mixedradix_plan_destroy(forward);
    mixedradix_plan_destroy(backward);

    double worst = 0.0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) worst = fmax(worst, fabs(filtered[r][c] / (rows * columns) - smooth[r][c]));
    }
    printf("the filtered image differs from the smooth one by at most %.2g\n", worst);
    return worst < 1e-14 ? 0 : 1;
}

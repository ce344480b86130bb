// Transforms of any length n through a cyclic convolution of length m:
//   X[k] = c[k] * sum_j (x[j] c[j]) conj(c[k - j]),  c[t] = exp(sign * pi i t^2 / n),
// since 2jk = j^2 + k^2 - (k - j)^2. The convolution runs as a forward
// transform of the chirped line, a product with the transformed filter
// (the transform of conj(c) laid out cyclically, divided by m), and a second
// forward transform of the conjugate, whose conjugate is the inverse.
#include "transform/chirp_plan.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "mixedradix/mixedradix.h"

namespace engine {

struct chirp_plan {
    int32_t total_count;
    int32_t length;      // n
    int32_t span_count;
    int16_t direction;
    int32_t padded;      // m, a fast length >= 2n - 1
    mixedradix_plan* inner = nullptr;  // forward transform of length m, accurate
    std::unique_ptr<double[]> chirp;   // c[k], k < n: cosines, then sines
    std::unique_ptr<double[]> filter;  // the transformed filter, k <= m/2: real parts, then imaginary
    std::unique_ptr<double[]> own_work;  // 2m doubles for callers who bring none
    std::mutex own_work_lock;

    ~chirp_plan() { mixedradix_plan_destroy(inner); }
};

namespace {

// Doubles of work for one line in flight: the real and imaginary parts of m points.
std::size_t work_doubles(int32_t padded) { return 2 * static_cast<std::size_t>(padded); }

// The filter is the transform of a sequence symmetric about 0, so it is
// symmetric too (F[k] = F[m - k]): entries 0 .. m/2 are kept.
std::size_t filter_entries(int32_t padded) { return static_cast<std::size_t>(padded) / 2 + 1; }

std::unique_ptr<double[]> doubles(std::size_t count) {
    return std::unique_ptr<double[]>(new (std::nothrow) double[count]);
}

// Fills the chirp c[k] = exp(sign * pi i (k^2 mod 2n) / n), k < n; the square
// is reduced exactly in 64-bit integers (k < 2^30) before any rounding. Past
// the middle the chirp repeats: (n - k)^2 = k^2 + n^2 (mod 2n), and n^2 is
// n (mod 2n) for odd n, 0 for even n, so c[n - k] is -c[k] or c[k] exactly.
void fill_chirp(chirp_plan& plan) {
    const int64_t n = plan.length;
    double* cosines = plan.chirp.get();
    double* sines = cosines + n;
    const double sign = plan.direction < 0 ? -1.0 : 1.0;
    const double mirror_sign = n % 2 == 1 ? -1.0 : 1.0;
    for (int64_t k = 0; k < n; ++k) {
        if (2 * k > n) {
            cosines[k] = mirror_sign * cosines[n - k];
            sines[k] = mirror_sign * sines[n - k];
            continue;
        }
        double c = 0.0;
        double s = 0.0;
        chirp_pair((k * k) % (2 * n), n, &c, &s);
        cosines[k] = c;
        sines[k] = sign * s;
    }
}

// Builds the transformed filter: conj(c[t]) at t and m - t (|t| < n), zeros
// between, transformed forward and divided by m.
void fill_filter(chirp_plan& plan, double* work) {
    const int32_t n = plan.length;
    const int32_t m = plan.padded;
    const double* cosines = plan.chirp.get();
    const double* sines = cosines + n;
    double* wre = work;
    double* wim = work + m;
    for (int32_t t = 0; t < m; ++t) {
        wre[t] = 0.0;
        wim[t] = 0.0;
    }
    for (int32_t t = 0; t < n; ++t) {
        wre[t] = cosines[t];
        wim[t] = -sines[t];
    }
    for (int32_t t = 1; t < n; ++t) {
        wre[m - t] = cosines[t];
        wim[m - t] = -sines[t];
    }
    mixedradix_execute(plan.inner, wre, wim);
    const std::size_t entries = filter_entries(m);
    double* fre = plan.filter.get();
    double* fim = fre + entries;
    const double scale = static_cast<double>(m);
    for (std::size_t k = 0; k < entries; ++k) {
        fre[k] = wre[k] / scale;
        fim[k] = wim[k] / scale;
    }
}

// work[k] <- conj(work[k] * F[k]) for the m points of the line.
void multiply_by_filter(const chirp_plan& plan, double* wre, double* wim) {
    const int32_t m = plan.padded;
    const int32_t half = m / 2;
    const double* fre = plan.filter.get();
    const double* fim = fre + filter_entries(m);
    for (int32_t k = 0; k <= half; ++k) {
        const double re = wre[k] * fre[k] - wim[k] * fim[k];
        const double im = wre[k] * fim[k] + wim[k] * fre[k];
        wre[k] = re;
        wim[k] = -im;
    }
    for (int32_t k = half + 1; k < m; ++k) {
        const int32_t mirror = m - k;
        const double re = wre[k] * fre[mirror] - wim[k] * fim[mirror];
        const double im = wre[k] * fim[mirror] + wim[k] * fre[mirror];
        wre[k] = re;
        wim[k] = -im;
    }
}

// Transforms one line of n points, element j at index (base + j * step) *
// scale of both arrays, through the work buffer.
void transform_line(const chirp_plan& plan, double* real_part, double* imag_part, int64_t base,
                    int64_t step, double* work) {
    const int32_t n = plan.length;
    const int32_t m = plan.padded;
    const double* cosines = plan.chirp.get();
    const double* sines = cosines + n;
    double* wre = work;
    double* wim = work + m;
    int64_t at = base;
    for (int32_t j = 0; j < n; ++j, at += step) {
        const double xr = real_part[at];
        const double xi = imag_part[at];
        wre[j] = xr * cosines[j] - xi * sines[j];
        wim[j] = xr * sines[j] + xi * cosines[j];
    }
    for (int32_t j = n; j < m; ++j) {
        wre[j] = 0.0;
        wim[j] = 0.0;
    }
    mixedradix_execute(plan.inner, wre, wim);
    multiply_by_filter(plan, wre, wim);
    mixedradix_execute(plan.inner, wre, wim);
    // The convolution is conj(work); each output point is c[k] times it.
    at = base;
    for (int32_t k = 0; k < n; ++k, at += step) {
        real_part[at] = wre[k] * cosines[k] + wim[k] * sines[k];
        imag_part[at] = wre[k] * sines[k] - wim[k] * cosines[k];
    }
}

// Transforms every line with the given work buffer: lines of n points at
// stride (span/n) * |direction|, as run_transform addresses them.
void transform_lines(const chirp_plan& plan, double* real_part, double* imag_part, int element_scale,
                     double* work) {
    const int64_t n = plan.length;
    const int64_t stride = plan.direction < 0 ? -static_cast<int64_t>(plan.direction) : plan.direction;
    const int64_t inner_count = plan.span_count / n;  // elements of the faster dimensions
    const int64_t lines = plan.total_count / n;
    const int64_t step = inner_count * stride * element_scale;
    for (int64_t line = 0; line < lines; ++line) {
        const int64_t block = line / inner_count;
        const int64_t offset = line - block * inner_count;
        const int64_t base = (block * plan.span_count + offset) * stride * element_scale;
        transform_line(plan, real_part, imag_part, base, step, work);
    }
}

bool arguments_valid(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    return direction != 0 && direction != std::numeric_limits<int16_t>::min() && span_count > 0 &&
           span_count % length == 0 && total_count > 0 && total_count % span_count == 0 &&
           stride * total_count + stride * span_count <= std::numeric_limits<int32_t>::max();
}

// The padded length for n, or -1 when 2n - 1 has no fast length.
int32_t padded_length(int32_t length) {
    const int64_t least = 2 * static_cast<int64_t>(length) - 1;
    if (least > std::numeric_limits<int32_t>::max()) return -1;
    return mixedradix_next_fast_length(static_cast<int32_t>(least));
}

}  // namespace

int chirp_status(int32_t total_count, int32_t length, int32_t span_count, int16_t direction) {
    if (length < 1) return MIXEDRADIX_ERROR_LENGTH;
    if (!arguments_valid(total_count, length, span_count, direction)) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (length > 1 && padded_length(length) < 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    return MIXEDRADIX_OK;
}

int chirp_plan_create(chirp_plan** made, int32_t total_count, int32_t length, int32_t span_count,
                      int16_t direction) {
    *made = nullptr;
    std::unique_ptr<chirp_plan> plan(new (std::nothrow) chirp_plan{});
    if (!plan) return MIXEDRADIX_ERROR_MEMORY;
    plan->total_count = total_count;
    plan->length = length;
    plan->span_count = span_count;
    plan->direction = direction;
    plan->padded = length == 1 ? 1 : padded_length(length);
    if (length > 1) {
        const int32_t m = plan->padded;
        plan->chirp = doubles(2 * static_cast<std::size_t>(length));
        plan->filter = doubles(2 * filter_entries(m));
        plan->own_work = doubles(work_doubles(m));
        if (!plan->chirp || !plan->filter || !plan->own_work) return MIXEDRADIX_ERROR_MEMORY;
        const int status = mixedradix_plan_create(&plan->inner, m, m, m, -1, MIXEDRADIX_ACCURATE);
        if (status != MIXEDRADIX_OK) return status;
        fill_chirp(*plan);
        fill_filter(*plan, plan->own_work.get());
    }
    *made = plan.release();
    return MIXEDRADIX_OK;
}

void chirp_execute(chirp_plan* plan, double* real_part, double* imag_part, int element_scale, double* work) {
    if (plan->length == 1) return;  // the transform of one point is that point
    if (work != nullptr) {
        transform_lines(*plan, real_part, imag_part, element_scale, work);
        return;
    }
    std::lock_guard<std::mutex> hold(plan->own_work_lock);
    transform_lines(*plan, real_part, imag_part, element_scale, plan->own_work.get());
}

std::size_t chirp_work_size(const chirp_plan* plan) {
    return plan->length == 1 ? 0 : work_doubles(plan->padded);
}

std::size_t chirp_bytes(const chirp_plan* plan) {
    std::size_t bytes = sizeof(chirp_plan);
    if (plan->length > 1) {
        bytes += sizeof(double) * (2 * static_cast<std::size_t>(plan->length) + 2 * filter_entries(plan->padded) +
                                   work_doubles(plan->padded));
        bytes += mixedradix_plan_bytes(plan->inner);
    }
    return bytes;
}

void chirp_destroy(chirp_plan* plan) { delete plan; }

}  // namespace engine

// Transforms of any length n through a cyclic convolution of length m:
//   X[k] = c[k] * sum_j (x[j] c[j]) conj(c[k - j]),  c[t] = exp(sign * pi i t^2 / n),
// since 2jk = j^2 + k^2 - (k - j)^2. The convolution runs as a forward
// transform of the chirped line, a product with the transformed filter
// (the transform of conj(c) laid out cyclically, divided by m), and a second
// forward transform of the conjugate, whose conjugate is the inverse.
//
// A prime n whose n - 1 the passes serve takes a shorter convolution, of
// length n - 1 (the prime's multiplicative group is cyclic): with g a
// generator, a[q] = x[g^q] and b[t] = w^(g^-t), w = exp(sign * 2 pi i / n),
//   X[g^-p] = x[0] + sum_q a[q] b[p - q],   X[0] = x[0] + sum_q a[q],
// where the sum of a is the first point of a's transform.
//
// The convolution owns its inner transform: a plan of length m (n - 1 for
// the group) built and run through the served plans' own functions, on the
// calling thread.
#include "transform/convolution/chirp_plan.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "mixedradix/mixedradix.h"
#include "transform/convolution/chirp_nonfinite.h"
#include "transform/convolution/next_fast_length.h"
#include "transform/served/plan_internal.h"

namespace engine {

struct chirp_plan {
    int32_t total_count;
    int32_t length;      // n
    int32_t span_count;
    int16_t direction;
    int32_t padded;      // m, a fast length >= 2n - 1; n - 1 for a prime's group convolution
    bool prime_group = false;  // the group convolution of a prime length instead of the chirp
    std::unique_ptr<int32_t[]> powers;  // prime group: g^q mod n, q < n - 1
    mixedradix_plan* inner = nullptr;  // forward transform of length m, accurate, no threads
    std::unique_ptr<double[]> chirp;   // c[k], k < n: cosines, then sines
    std::unique_ptr<double[]> filter;  // the transformed filter, k <= m/2: real parts, then imaginary
    std::unique_ptr<double[]> own_work;  // 2m doubles for callers who bring none
    std::mutex own_work_lock;

    ~chirp_plan() { release_record(inner); }
};

namespace {

// The forward transform of the m points of the work, in place, on the
// calling thread (the inner plan has no threads of its own).
inline void inner_forward(const chirp_plan& plan, double* wre, double* wim) {
    run_plan_on(nullptr, *plan.inner, wre, wim, 1);
}

// Doubles of work for one line in flight: the real and imaginary parts of m points.
std::size_t work_doubles(int32_t padded) { return 2 * static_cast<std::size_t>(padded); }

// The filter is the transform of a sequence symmetric about 0, so it is
// symmetric too (F[k] = F[m - k]): entries 0 .. m/2 are kept.
std::size_t filter_entries(int32_t padded) { return static_cast<std::size_t>(padded) / 2 + 1; }

// The group convolution's filter has no symmetry: all n - 1 entries are kept.
std::size_t filter_doubles(const chirp_plan& plan) {
    return plan.prime_group ? 2 * static_cast<std::size_t>(plan.padded) : 2 * filter_entries(plan.padded);
}

// True when n is a prime (n >= 2).
bool is_prime(int32_t n) {
    if (n < 2) return false;
    for (int64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) return false;
    }
    return true;
}

int64_t power_modulo(int64_t base, int64_t exponent, int64_t modulus) {
    int64_t result = 1;
    base %= modulus;
    while (exponent > 0) {
        if ((exponent & 1) != 0) result = result * base % modulus;
        base = base * base % modulus;
        exponent >>= 1;
    }
    return result;
}

// The least generator of the multiplicative group modulo the prime n: g
// whose power (n - 1)/q is not 1 for any prime q dividing n - 1.
int64_t group_generator(int32_t n) {
    const int64_t order = n - 1;
    int64_t primes[32];
    int count = 0;
    int64_t rest = order;
    for (int64_t d = 2; d * d <= rest; ++d) {
        if (rest % d != 0) continue;
        primes[count++] = d;
        while (rest % d == 0) rest /= d;
    }
    if (rest > 1) primes[count++] = rest;
    for (int64_t g = 2;; ++g) {
        bool generates = true;
        for (int i = 0; i < count && generates; ++i) generates = power_modulo(g, order / primes[i], n) != 1;
        if (generates) return g;
    }
}

// True when the prime length n runs as a group convolution: n - 1 is a
// length the passes serve (n = 3 has the passes anyway).
bool runs_as_prime_group(int32_t n) {
    return n > 3 && is_prime(n) && served_status(n - 1, n - 1, n - 1, -1) == MIXEDRADIX_OK;
}

// Fills g^q mod n for q < n - 1.
void fill_powers(chirp_plan& plan) {
    const int64_t n = plan.length;
    const int64_t g = group_generator(plan.length);
    int64_t value = 1;
    for (int32_t q = 0; q < plan.padded; ++q) {
        plan.powers[q] = static_cast<int32_t>(value);
        value = value * g % n;
    }
}

// Builds the group convolution's filter: b[t] = w^(g^-t) = w^(g^(n-1-t)),
// transformed forward and divided by n - 1. w^k is the chirp pair of 2k/n
// half turns, so every entry is rounded once from its exact angle.
void fill_group_filter(chirp_plan& plan, double* work) {
    const int32_t order = plan.padded;
    const int64_t n = plan.length;
    const double sign = plan.direction < 0 ? -1.0 : 1.0;
    double* wre = work;
    double* wim = work + order;
    for (int32_t t = 0; t < order; ++t) {
        const int64_t k = plan.powers[t == 0 ? 0 : order - t];
        double c = 0.0;
        double s = 0.0;
        chirp_pair(2 * k, n, &c, &s);
        wre[t] = c;
        wim[t] = sign * s;
    }
    inner_forward(plan, wre, wim);
    double* fre = plan.filter.get();
    double* fim = fre + order;
    const double scale = static_cast<double>(order);
    for (int32_t k = 0; k < order; ++k) {
        fre[k] = wre[k] / scale;
        fim[k] = wim[k] / scale;
    }
}

// One point of a line times a filter entry, conjugated:
// (re, im) <- conj((re + i im) * (fr + i fi)).
inline void multiply_conjugated(double& re, double& im, double fr, double fi) {
    const double product_re = re * fr - im * fi;
    const double product_im = re * fi + im * fr;
    re = product_re;
    im = -product_im;
}

// work[k] <- conj(work[k] * F[k]) for the n - 1 points of the group convolution.
void multiply_by_group_filter(const chirp_plan& plan, double* wre, double* wim) {
    const int32_t order = plan.padded;
    const double* fre = plan.filter.get();
    const double* fim = fre + order;
    for (int32_t k = 0; k < order; ++k) multiply_conjugated(wre[k], wim[k], fre[k], fim[k]);
}

// The first point of a forward transform is the sum of its input, formed by
// additions and products with rotations by 1, none of which turns an
// infinity or a NaN into a finite number: it is non-finite when any input
// point is (or when the sum overflows). One test per line finds the rare
// lines with non-finite entries, at no cost to the others.
bool sum_nonfinite(const double* wre, const double* wim) { return is_nonfinite(wre[0]) | is_nonfinite(wim[0]); }

// Gathers x[g^q] (q < n - 1) of the line into the work; with finite_only,
// non-finite components as 0.
template <bool finite_only>
void gather_group(const chirp_plan& plan, const double* real_part, const double* imag_part, int64_t base,
                  int64_t step, double* wre, double* wim) {
    const int32_t* powers = plan.powers.get();
    for (int32_t q = 0; q < plan.padded; ++q) {
        const int64_t at = base + powers[q] * step;
        wre[q] = finite_only ? finite_part(real_part[at]) : real_part[at];
        wim[q] = finite_only ? finite_part(imag_part[at]) : imag_part[at];
    }
}

// Transforms one line of the prime length n, element j at index base + j *
// step of both arrays, through the group convolution in the work buffer;
// non-finite entries as in transform_line.
void transform_prime_line(const chirp_plan& plan, double* real_part, double* imag_part, int64_t base,
                          int64_t step, double* work) {
    const int32_t order = plan.padded;
    const int32_t* powers = plan.powers.get();
    double* wre = work;
    double* wim = work + order;
    double first_re = real_part[base];
    double first_im = imag_part[base];
    gather_group<false>(plan, real_part, imag_part, base, step, wre, wim);
    inner_forward(plan, wre, wim);
    nonfinite_entries found;
    if ((is_nonfinite(first_re) | is_nonfinite(first_im) | sum_nonfinite(wre, wim)) &&
        find_nonfinite(real_part, imag_part, base, step, plan.length, found)) {
        first_re = finite_part(first_re);
        first_im = finite_part(first_im);
        gather_group<true>(plan, real_part, imag_part, base, step, wre, wim);
        inner_forward(plan, wre, wim);
    }
    const double sum_re = wre[0];
    const double sum_im = wim[0];
    multiply_by_group_filter(plan, wre, wim);
    inner_forward(plan, wre, wim);
    // The convolution is conj(work): its point p is X[g^-p] - x[0].
    real_part[base] = first_re + sum_re;
    imag_part[base] = first_im + sum_im;
    for (int32_t p = 0; p < order; ++p) {
        const int64_t at = base + powers[p == 0 ? 0 : order - p] * step;
        real_part[at] = first_re + wre[p];
        imag_part[at] = first_im - wim[p];
    }
    add_nonfinite_terms(found, plan.length, plan.direction, real_part, imag_part, base, step);
}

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
    inner_forward(plan, wre, wim);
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
    for (int32_t k = 0; k <= half; ++k) multiply_conjugated(wre[k], wim[k], fre[k], fim[k]);
    for (int32_t k = half + 1; k < m; ++k) multiply_conjugated(wre[k], wim[k], fre[m - k], fim[m - k]);
}

// Fills the work with the chirped line, x[j] c[j] for j < n (with
// finite_only, x[j]'s non-finite components as 0), and zeros up to m.
template <bool finite_only>
void chirp_into_work(const chirp_plan& plan, const double* real_part, const double* imag_part, int64_t base,
                     int64_t step, double* wre, double* wim) {
    const int32_t n = plan.length;
    const double* cosines = plan.chirp.get();
    const double* sines = cosines + n;
    int64_t at = base;
    for (int32_t j = 0; j < n; ++j, at += step) {
        const double xr = finite_only ? finite_part(real_part[at]) : real_part[at];
        const double xi = finite_only ? finite_part(imag_part[at]) : imag_part[at];
        wre[j] = xr * cosines[j] - xi * sines[j];
        wim[j] = xr * sines[j] + xi * cosines[j];
    }
    for (int32_t j = n; j < plan.padded; ++j) {
        wre[j] = 0.0;
        wim[j] = 0.0;
    }
}

// Transforms one line of n points, element j at index (base + j * step) *
// scale of both arrays, through the work buffer. A line with non-finite
// entries is transformed again with them as 0, and they reach the result
// directly (chirp_nonfinite.h).
void transform_line(const chirp_plan& plan, double* real_part, double* imag_part, int64_t base,
                    int64_t step, double* work) {
    if (plan.prime_group) {
        transform_prime_line(plan, real_part, imag_part, base, step, work);
        return;
    }
    const int32_t n = plan.length;
    const int32_t m = plan.padded;
    const double* cosines = plan.chirp.get();
    const double* sines = cosines + n;
    double* wre = work;
    double* wim = work + m;
    chirp_into_work<false>(plan, real_part, imag_part, base, step, wre, wim);
    inner_forward(plan, wre, wim);
    nonfinite_entries found;
    if (sum_nonfinite(wre, wim) && find_nonfinite(real_part, imag_part, base, step, n, found)) {
        chirp_into_work<true>(plan, real_part, imag_part, base, step, wre, wim);
        inner_forward(plan, wre, wim);
    }
    multiply_by_filter(plan, wre, wim);
    inner_forward(plan, wre, wim);
    // The convolution is conj(work); each output point is c[k] times it.
    int64_t at = base;
    for (int32_t k = 0; k < n; ++k, at += step) {
        real_part[at] = wre[k] * cosines[k] + wim[k] * sines[k];
        imag_part[at] = wre[k] * sines[k] - wim[k] * cosines[k];
    }
    add_nonfinite_terms(found, n, plan.direction, real_part, imag_part, base, step);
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
    return next_fast_length(static_cast<int32_t>(least));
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
    plan->prime_group = runs_as_prime_group(length);
    plan->padded = length == 1 ? 1 : plan->prime_group ? length - 1 : padded_length(length);
    if (length > 1) {
        const int32_t m = plan->padded;
        if (plan->prime_group) {
            plan->powers.reset(new (std::nothrow) int32_t[static_cast<std::size_t>(m)]);
            if (!plan->powers) return MIXEDRADIX_ERROR_MEMORY;
        } else {
            plan->chirp = doubles(2 * static_cast<std::size_t>(length));
            if (!plan->chirp) return MIXEDRADIX_ERROR_MEMORY;
        }
        plan->filter = doubles(filter_doubles(*plan));
        plan->own_work = doubles(work_doubles(m));
        if (!plan->filter || !plan->own_work) return MIXEDRADIX_ERROR_MEMORY;
        const int status = build_served_plan(&plan->inner, plan_kind::complex, m, m, m, -1, MIXEDRADIX_ACCURATE);
        if (status != MIXEDRADIX_OK) return status;
        if (plan->prime_group) {
            fill_powers(*plan);
            fill_group_filter(*plan, plan->own_work.get());
        } else {
            fill_chirp(*plan);
            fill_filter(*plan, plan->own_work.get());
        }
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
        const std::size_t table = plan->prime_group ? sizeof(int32_t) * static_cast<std::size_t>(plan->padded)
                                                    : sizeof(double) * 2 * static_cast<std::size_t>(plan->length);
        bytes += table + sizeof(double) * (filter_doubles(*plan) + work_doubles(plan->padded));
        bytes += record_bytes(*plan->inner);
    }
    return bytes;
}

void chirp_destroy(chirp_plan* plan) { delete plan; }

}  // namespace engine

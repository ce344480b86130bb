/*
 * Computes slow reference results for checking a fast transform, and runs calls that may end the
 * process in a forked child. The reference sums use long double and one table of roots, and the
 * error measures compare a result with them relative to the size of the wanted data. An observer
 * set during static initialisation copies each reported record into a thread-local variable. The
 * child harness relies on that copy: an exit handler moves it into memory shared with the parent,
 * which reads it once the child has ended.
 */
#include "oracles.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

thread_local TransformState transform_state{};

namespace {

void keep_record(const TransformState& record) { transform_state = record; }

// Installed before any test runs, so every transform's record is observed.
[[maybe_unused]] const bool observer_installed = [] {
    engine::record_observer = keep_record;
    return true;
}();

}  // namespace

namespace oracle {

Series random_series(std::size_t n, uint32_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Series x{std::vector<double>(n), std::vector<double>(n)};
    for (std::size_t j = 0; j < n; ++j) {
        // Real and imaginary parts are drawn alternately, so reordering these draws changes the
        // data that every seed stands for.
        x.re[j] = uniform(generator);
        x.im[j] = uniform(generator);
    }
    return x;
}

namespace {

// exp(sign * 2 pi i m / n) for m = 0 .. n-1.
std::vector<Complex> roots(std::size_t n, int sign) {
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<Complex> w(n);
    for (std::size_t m = 0; m < n; ++m) {
        const long double angle = sign * 2.0L * pi * static_cast<long double>(m) / n;
        w[m] = Complex(std::cos(angle), std::sin(angle));
    }
    return w;
}

// Needs k < n. Stepping an index through the table avoids computing j * k: for n = 5 and k = 3, m
// runs 0, 3, 1, 4, 2.
Complex point(const Series& x, const std::vector<Complex>& w, std::size_t k) {
    const std::size_t n = x.re.size();
    long double sr = 0.0L;
    long double si = 0.0L;
    std::size_t m = 0;  // (j * k) mod n
    for (std::size_t j = 0; j < n; ++j) {
        const long double xr = x.re[j];
        const long double xi = x.im[j];
        sr += xr * w[m].real() - xi * w[m].imag();
        si += xr * w[m].imag() + xi * w[m].real();
        m += k;
        // One subtraction is enough, since m and k are both below n and their sum stays below 2n.
        if (m >= n) m -= n;
    }
    return Complex(sr, si);
}

}  // namespace

std::vector<Complex> direct_dft(const Series& x, int sign) {
    const std::size_t n = x.re.size();
    const std::vector<Complex> w = roots(n, sign);
    std::vector<Complex> result(n);
    for (std::size_t k = 0; k < n; ++k) result[k] = point(x, w, k % n);
    return result;
}

Complex direct_dft_point(const Series& x, int sign, std::size_t k) {
    // Builds the whole table for a single point, so each call costs O(n). x must not be empty,
    // because k is reduced modulo its length.
    return point(x, roots(x.re.size(), sign), k % x.re.size());
}

double relative_rms_error(const Series& got, const std::vector<Complex>& want) {
    long double error = 0.0L;
    long double norm = 0.0L;
    for (std::size_t k = 0; k < want.size(); ++k) {
        const long double dr = got.re[k] - want[k].real();
        const long double di = got.im[k] - want[k].imag();
        error += dr * dr + di * di;
        norm += std::norm(want[k]);
    }
    return static_cast<double>(std::sqrt(error / norm));
}

// The numerator is one real or imaginary component, while the rms is taken per complex element:
// wanting 3+4i and being off by 0.5 in the real part gives 0.5 / 5 = 0.1.
double relative_max_error(const Series& got, const Series& want) {
    long double worst = 0.0L;
    long double norm = 0.0L;
    for (std::size_t k = 0; k < want.re.size(); ++k) {
        worst = std::max(worst, std::fabs(static_cast<long double>(got.re[k]) - want.re[k]));
        worst = std::max(worst, std::fabs(static_cast<long double>(got.im[k]) - want.im[k]));
        norm += static_cast<long double>(want.re[k]) * want.re[k] +
                static_cast<long double>(want.im[k]) * want.im[k];
    }
    const long double rms = std::sqrt(norm / want.re.size());
    return static_cast<double>(worst / rms);
}

void transform(Series& x, int16_t direction) {
    const int32_t n = static_cast<int32_t>(x.re.size());
    run_transform(x.re.data(), x.im.data(), n, n, n, direction);
}

namespace {

// Shared with the child: the arrays and the state it leaves at its exit.
struct SharedBlock {
    TransformState state;
    std::size_t n;
};
SharedBlock* shared_block = nullptr;

// An exit handler takes no arguments, so the block is reached through the file-level pointer.
void copy_state_at_exit() { std::memcpy(&shared_block->state, &transform_state, sizeof(TransformState)); }

}  // namespace

ChildOutcome run_in_child(const Series& before,
                          const std::function<void(double* re, double* im)>& call) {
    const std::size_t n = before.re.size();
    // Layout: the block, n real parts, one spare double, n imaginary parts, one spare double.
    const std::size_t bytes = sizeof(SharedBlock) + 2 * n * sizeof(double) + 2 * sizeof(double);
    // The mapping must be shared: with a private one the child's writes would never reach the
    // parent.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
    auto* block = static_cast<SharedBlock*>(memory);
    block->n = n;
    double* re = reinterpret_cast<double*>(block + 1);
    double* im = re + n + 1;
    std::memcpy(re, before.re.data(), n * sizeof(double));
    std::memcpy(im, before.im.data(), n * sizeof(double));
    // If the child is killed by a signal, its exit handler does not run and the parent reads back
    // this earlier state.
    std::memcpy(&block->state, &transform_state, sizeof(TransformState));

    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    // Text still buffered here would be duplicated by fork and end up in the captured output.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDOUT_FILENO);
        shared_block = block;
        // Registered before the call, so that an exit from inside it still saves the state.
        std::atexit(copy_state_at_exit);
        call(re, im);
        std::exit(255);  // returned: reported as status -1 below
    }
    // Until the parent drops its own write end, the read loop would never see end of file.
    close(pipe_ends[1]);
    ChildOutcome outcome;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) outcome.output.append(buffer, got);
    close(pipe_ends[0]);
    int wait_status = 0;
    // Waiting comes after draining the pipe, since a child blocked on a full pipe would never
    // exit.
    waitpid(child, &wait_status, 0);
    // Exit codes stop at 255, so signals are kept apart by the offset: signal 9 gives 1009.
    outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 1000 + WTERMSIG(wait_status);
    if (outcome.status == 255) outcome.status = -1;
    outcome.after.re.assign(re, re + n);
    outcome.after.im.assign(im, im + n);
    std::memcpy(&outcome.state, &block->state, sizeof(TransformState));
    munmap(memory, bytes);
    return outcome;
}

}  // namespace oracle

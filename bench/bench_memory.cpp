// The memory probe: one forward transform of 2^24 points (data, planning and
// the transform) in a forked child; the child's peak resident memory above
// what it held when it started, over the bytes of the data.
#include "bench_memory.h"

#include <fftw3.h>
#include <gsl/gsl_fft_complex.h>
#include <kissfft/kissfft.hh>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "bench_rows.h"
#include "mixedradix/mixedradix.h"

namespace bench {

namespace {

// Both VmRSS and, on Linux, ru_maxrss count in units of 1024 bytes, so this one factor converts
// either reading.
constexpr double bytes_per_kib = 1024.0;
constexpr int16_t forward = -1;
// The exit code is for form only: the parent judges a probe by the bytes it receives through the
// pipe.
constexpr int child_failed = 1;

// Resident memory of this process now, from /proc/self/status, in bytes.
double resident_bytes() {
    // When the file cannot be opened or holds no matching line, the result is 0, and a ratio based
    // on it then counts the child's whole resident memory.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        // sscanf returns 1 only when the literal prefix matches and a number follows, so other
        // lines leave kib at 0.
        if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) break;
    }
    if (status != nullptr) std::fclose(status);
    return kib * bytes_per_kib;
}

// Two arrays of n random doubles each.
std::pair<std::vector<double>, std::vector<double>> split_data(int32_t n) {
    std::pair<std::vector<double>, std::vector<double>> data{std::vector<double>(n), std::vector<double>(n)};
    // Different seeds keep the two parts from being equal. Writing every element also makes the
    // pages resident, so the data count in the peak.
    fill_uniform(data.first.data(), n, 1);
    fill_uniform(data.second.data(), n, 2);
    return data;
}

// A plan of this library and its transform; false when the plan is refused.
bool plan_and_execute(unsigned flags) {
    const int32_t n = memory_probe_length;
    auto [re, im] = split_data(n);
    mixedradix_plan* plan = nullptr;
    if (mixedradix_plan_create(&plan, n, n, n, forward, flags) != MIXEDRADIX_OK) return false;
    mixedradix_execute(plan, re.data(), im.data());
    // The peak is a high-water mark, so releasing the plan here does not lower the figure read
    // afterwards.
    mixedradix_plan_destroy(plan);
    return true;
}

// The work each probe does in its child; false when it could not be done.
const std::vector<std::pair<const char*, std::function<bool()>>>& probes() {
    static const std::vector<std::pair<const char*, std::function<bool()>>> all = {
        {label::run_transform,
         [] {
             const int32_t n = memory_probe_length;
             auto [re, im] = split_data(n);
             run_transform(re.data(), im.data(), n, n, n, forward);
             return true;
         }},
        {label::plan_split, [] { return plan_and_execute(MIXEDRADIX_FAITHFUL); }},
        {label::plan_interleaved,
         [] {
             const int32_t n = memory_probe_length;
             // 2n doubles are 16 * 2^24 bytes, the same amount as the two split arrays, so one
             // divisor serves both layouts.
             std::vector<double> data(2 * static_cast<std::size_t>(n));
             fill_uniform(data.data(), data.size(), 1);
             mixedradix_plan* plan = nullptr;
             if (mixedradix_plan_create(&plan, n, n, n, forward, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK) return false;
             mixedradix_execute_interleaved(plan, data.data());
             mixedradix_plan_destroy(plan);
             return true;
         }},
        {label::accurate_split, [] { return plan_and_execute(MIXEDRADIX_ACCURATE); }},
        {label::fftw_split_estimate,
         [] {
             const int32_t n = memory_probe_length;
             auto [re, im] = split_data(n);
             // Length n with input and output stride 1; passing the same arrays twice below makes
             // the transform in place. Estimate planning leaves the arrays untouched, so they can
             // be filled first.
             fftw_iodim dim{n, 1, 1};
             fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re.data(), im.data(), re.data(),
                                                       im.data(), FFTW_ESTIMATE);
             if (plan == nullptr) return false;
             fftw_execute(plan);
             return true;
         }},
        {label::gsl,
         [] {
             const int32_t n = memory_probe_length;
             std::vector<double> data(2 * static_cast<std::size_t>(n));
             fill_uniform(data.data(), data.size(), 1);
             gsl_fft_complex_wavetable* wavetable = gsl_fft_complex_wavetable_alloc(n);
             gsl_fft_complex_workspace* workspace = gsl_fft_complex_workspace_alloc(n);
             if (wavetable == nullptr || workspace == nullptr) return false;
             gsl_fft_complex_forward(data.data(), 1, n, wavetable, workspace);
             return true;
         }},
        {label::kissfft,
         [] {
             const int32_t n = memory_probe_length;
             // This transform is out of place: in and out take 256 MiB each, so the ratio starts
             // at about 2 before any tables.
             std::vector<std::complex<double>> in(n), out(n);
             const kissfft<double> fft(n, false);
             fft.transform(in.data(), out.data());
             return true;
         }},
    };
    return all;
}

// Runs one probe in a child; its peak over the data, or a status.
MemoryResult probe_in_child(const char* label, const std::function<bool()>& work) {
    // Empties the buffer before the fork, so the child does not inherit pending text that could be
    // printed twice.
    std::fflush(stdout);
    int ratio_pipe[2];
    if (pipe(ratio_pipe) != 0) return {label, 0, "no pipe"};
    const pid_t child = fork();
    if (child < 0) {
        close(ratio_pipe[0]);
        close(ratio_pipe[1]);
        return {label, 0, "no child process"};
    }
    if (child == 0) {
        close(ratio_pipe[0]);
        // Taken after the fork, so pages inherited from the parent are subtracted from the peak.
        const double baseline = resident_bytes();
        // _Exit skips the exit handlers and static destructors copied from the parent. Nothing has
        // been written, so the parent's read meets end of file.
        if (!work()) std::_Exit(child_failed);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // For example, a peak of 520 MiB over a baseline of 8 MiB gives (520 - 8) / 256 = 2.0.
        const double ratio = (static_cast<double>(usage.ru_maxrss) * bytes_per_kib - baseline) /
                             memory_probe_data_bytes;
        const ssize_t written = write(ratio_pipe[1], &ratio, sizeof ratio);
        std::_Exit(written == sizeof ratio ? 0 : child_failed);
    }
    // The parent must drop its own write end before reading; otherwise a child that exits without
    // writing would leave the read waiting forever.
    close(ratio_pipe[1]);
    double ratio = 0;
    const ssize_t got = read(ratio_pipe[0], &ratio, sizeof ratio);
    close(ratio_pipe[0]);
    int status = 0;
    // Reaps the child, so no zombie remains and the next probe starts only after this one has
    // released its memory.
    waitpid(child, &status, 0);
    if (got != sizeof ratio) return {label, 0, "not measured (refused or failed)"};
    return {label, ratio, ""};
}

}  // namespace

std::vector<MemoryResult> measure_peak_memory() {
    std::vector<MemoryResult> results;
    // Probes run one at a time in list order, and a failed one still yields an entry, with its
    // reason in status.
    for (const auto& [label, work] : probes()) results.push_back(probe_in_child(label, work));
    return results;
}

}  // namespace bench

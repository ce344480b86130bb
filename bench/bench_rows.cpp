// The rows of the benchmark, each a Google Benchmark: the engine's direct
// entries, its plans and the peers (FFTW, GSL, KissFFT) on the same data.
//
// Every invocation of a row allocates and fills its arrays and makes its
// plan outside the timed loop; the loop then transforms the same arrays
// again and again, in place (KissFFT: out of place), like a caller who
// transforms one buffer repeatedly. The values grow by about sqrt(n) per
// forward transform and reach infinities after a few hundred; no subnormal
// numbers arise, and infinities and NaNs cost the vector units nothing.
//
// FFTW keeps what its planner learned ("wisdom"). Estimate plans are made
// after the wisdom is forgotten, so that they are the planner's estimate and
// not a measured plan found in the wisdom; the measure planning row makes
// the measured plan once, from nothing, and the measure row after it takes
// that plan from the wisdom instead of measuring again.
#include "bench_rows.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <gsl/gsl_fft_complex.h>
#include <kissfft/kissfft.hh>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "mixedradix/mixedradix.h"

namespace bench {

namespace {

// Seeds of the data: real parts, imaginary parts, real series.
constexpr uint64_t seed_real_parts = 1;
constexpr uint64_t seed_imag_parts = 2;
constexpr uint64_t seed_real_samples = 3;

constexpr int16_t forward = -1;
constexpr unsigned faithful = MIXEDRADIX_FAITHFUL;
constexpr unsigned accurate = MIXEDRADIX_ACCURATE;
constexpr unsigned any_length = MIXEDRADIX_ANY_LENGTH | MIXEDRADIX_ACCURATE;

// The smallest of the repetitions: the "best" aggregate.
double smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The benchmark-name prefix of a kind.
const char* kind_prefix(RowKind kind) {
    switch (kind) {
        case RowKind::complex:
            return "complex";
        case RowKind::real:
            return "real";
        case RowKind::any_length:
            return "any";
        case RowKind::planning_complex:
            return "plan-complex";
        case RowKind::planning_real:
            return "plan-real";
        case RowKind::planning_any_length:
            return "plan-any";
        case RowKind::shape:
            return "shape";
    }
    return "?";
}

// Registers a row timed once: a planning that learns as it goes cannot be
// repeated and still mean the same. The body times its work itself, once
// per run of the program, and reports that time to every call Google
// Benchmark makes (a warm-up asked for on the command line included).
Row& add_single(RowTable& table, RowKind kind, int64_t n, const char* label, const char* id,
                std::function<double()> seconds_of_work) {
    Row& row = table.add(kind, n, label, id);
    auto seconds = std::make_shared<double>(not_measured);
    auto body = [seconds, work = std::move(seconds_of_work)](benchmark::State& state) {
        if (!(*seconds == *seconds)) *seconds = work();
        for (auto _ : state) state.SetIterationTime(*seconds);
    };
    auto* benchmark = benchmark::RegisterBenchmark(row.name.c_str(), std::move(body));
    benchmark->Unit(benchmark::kNanosecond)->UseManualTime()->Iterations(1)->Repetitions(1);
    return row;
}

// Keeps the compiler from dropping or moving a call whose results nobody reads.
void keep(const void* data) {
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
}

// ---- arrays ---------------------------------------------------------------

// Two arrays of n doubles, filled with the same numbers in every row.
struct SplitData {
    std::vector<double> re, im;
    explicit SplitData(std::size_t n, std::size_t spare = 0) : re(n + spare), im(n + spare) {
        fill_uniform(re.data(), n, seed_real_parts);
        fill_uniform(im.data(), n, seed_imag_parts);
    }
};

// The same numbers interleaved: real part at 2k, imaginary part at 2k + 1.
std::vector<double> interleaved_data(std::size_t n) {
    const SplitData split(n);
    std::vector<double> data(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
        data[2 * k] = split.re[k];
        data[2 * k + 1] = split.im[k];
    }
    return data;
}

// FFTW's aligned arrays, released with fftw_free.
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
using FftwReals = std::unique_ptr<double[], FftwFree>;
using FftwComplexes = std::unique_ptr<fftw_complex[], FftwFree>;


// ---- plans ----------------------------------------------------------------

struct FftwDestroy {
    void operator()(fftw_plan plan) const { fftw_destroy_plan(plan); }
};
using FftwPlan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, FftwDestroy>;

struct MixedradixDestroy {
    void operator()(mixedradix_plan* plan) const { mixedradix_plan_destroy(plan); }
};
using MixedradixPlan = std::unique_ptr<mixedradix_plan, MixedradixDestroy>;

// A plan of this library; on a refusal the row is skipped with the status.
MixedradixPlan complex_plan(benchmark::State& state, int32_t n, unsigned flags) {
    mixedradix_plan* plan = nullptr;
    const int status = mixedradix_plan_create(&plan, n, n, n, forward, flags);
    if (status != MIXEDRADIX_OK) state.SkipWithError(mixedradix_status_message(status));
    return MixedradixPlan(plan);
}

MixedradixPlan real_plan(benchmark::State& state, int32_t half, unsigned flags) {
    mixedradix_plan* plan = nullptr;
    const int status = mixedradix_plan_create_real(&plan, half, forward, flags);
    if (status != MIXEDRADIX_OK) state.SkipWithError(mixedradix_status_message(status));
    return MixedradixPlan(plan);
}

// FFTW's plans for the three layouts, made on the given arrays.
fftw_plan fftw_split_plan(int32_t n, double* re, double* im, unsigned flags) {
    fftw_iodim dim{n, 1, 1};
    return fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, flags);
}

fftw_plan fftw_interleaved_plan(int32_t n, fftw_complex* data, unsigned flags) {
    return fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, flags);
}

fftw_plan fftw_r2c_plan(int32_t samples, double* in, fftw_complex* out, unsigned flags) {
    return fftw_plan_dft_r2c_1d(samples, in, out, flags);
}

// A plan made before the data are filled (measuring overwrites the arrays);
// estimate plans from forgotten wisdom.
FftwPlan fftw_plan_for(unsigned flags, const std::function<fftw_plan()>& make) {
    if (flags == FFTW_ESTIMATE) fftw_forget_wisdom();
    return FftwPlan(make());
}

// ---- row bodies -------------------------------------------------------------

// Times the calls of an FFTW plan.
void time_fftw(benchmark::State& state, fftw_plan plan, const void* result) {
    for (auto _ : state) {
        fftw_execute(plan);
        keep(result);
    }
}

// Times the creation and release of a plan of this library.
void time_mixedradix_planning(benchmark::State& state, const std::function<int(mixedradix_plan**)>& create) {
    mixedradix_plan* probe = nullptr;
    const int status = create(&probe);
    mixedradix_plan_destroy(probe);
    if (status != MIXEDRADIX_OK) {
        state.SkipWithError(mixedradix_status_message(status));
        return;
    }
    for (auto _ : state) {
        mixedradix_plan* plan = nullptr;
        create(&plan);
        keep(plan);
        mixedradix_plan_destroy(plan);
    }
}

// Times FFTW's estimate planning and the release of the plan, from
// forgotten wisdom every time (forgetting an empty wisdom costs next to
// nothing).
void time_fftw_estimate_planning(benchmark::State& state, const std::function<fftw_plan()>& make) {
    for (auto _ : state) {
        fftw_forget_wisdom();
        const fftw_plan plan = make();
        keep(plan);
        fftw_destroy_plan(plan);
    }
}

// Seconds of one measure planning and release from forgotten wisdom; the
// wisdom it gathered stays for the row that executes the plan.
double seconds_of_measure_planning(const std::function<fftw_plan()>& make) {
    fftw_forget_wisdom();
    const auto start = std::chrono::steady_clock::now();
    const fftw_plan plan = make();
    keep(plan);
    fftw_destroy_plan(plan);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* mode_id(unsigned flags) { return flags == FFTW_ESTIMATE ? "estimate" : "measure"; }

// The FFTW rows of the split and interleaved layouts for one planner mode:
// the planning, then the transforms.
void register_fftw_complex(RowTable& table, RowKind kind, RowKind planning_kind, int32_t n, unsigned flags,
                           bool split, const TimingSettings& settings) {
    const bool estimate = flags == FFTW_ESTIMATE;
    const char* label = split ? (estimate ? label::fftw_split_estimate : label::fftw_split_measure)
                              : (estimate ? label::fftw_interleaved_estimate : label::fftw_interleaved_measure);
    const std::string id = std::string(split ? "fftw_split_" : "fftw_interleaved_") + mode_id(flags);
    const auto make = [n, flags, split](double* re, double* im, fftw_complex* data) {
        return split ? fftw_split_plan(n, re, im, flags) : fftw_interleaved_plan(n, data, flags);
    };
    if (estimate) {
        add_repeated(table, planning_kind, n, label, id.c_str(), settings, [n, make](benchmark::State& state) {
            FftwReals re(fftw_alloc_real(n)), im(fftw_alloc_real(n));
            FftwComplexes data(fftw_alloc_complex(n));
            time_fftw_estimate_planning(state, [&] { return make(re.get(), im.get(), data.get()); });
        });
    } else {
        add_single(table, planning_kind, n, label, id.c_str(), [n, make] {
            FftwReals re(fftw_alloc_real(n)), im(fftw_alloc_real(n));
            FftwComplexes data(fftw_alloc_complex(n));
            return seconds_of_measure_planning([&] { return make(re.get(), im.get(), data.get()); });
        });
    }

    if (split) {
        add_repeated(table, kind, n, label, id.c_str(), settings, [n, flags](benchmark::State& state) {
            FftwReals re(fftw_alloc_real(n)), im(fftw_alloc_real(n));
            const FftwPlan plan = fftw_plan_for(flags, [&] { return fftw_split_plan(n, re.get(), im.get(), flags); });
            fill_uniform(re.get(), n, seed_real_parts);
            fill_uniform(im.get(), n, seed_imag_parts);
            time_fftw(state, plan.get(), re.get());
        });
    } else {
        add_repeated(table, kind, n, label, id.c_str(), settings, [n, flags](benchmark::State& state) {
            FftwComplexes data(fftw_alloc_complex(n));
            const FftwPlan plan = fftw_plan_for(flags, [&] { return fftw_interleaved_plan(n, data.get(), flags); });
            const std::vector<double> filled = interleaved_data(n);
            std::copy(filled.begin(), filled.end(), &data[0][0]);
            time_fftw(state, plan.get(), data.get());
        });
    }
}

// Complex forward transforms of n points and their planning.
void register_complex(RowTable& table, int32_t n, const TimingSettings& settings, const Baseline& baseline) {
    const RowKind kind = RowKind::complex;
    const RowKind planning = RowKind::planning_complex;
    const auto time_run_transform = [n](auto transform) {
        return [n, transform](benchmark::State& state) {
            SplitData data(n);
            for (auto _ : state) {
                transform(data.re.data(), data.im.data(), n, n, n, forward);
                keep(data.re.data());
            }
        };
    };
    add_repeated(table, kind, n, label::run_transform, "run_transform", settings, time_run_transform(run_transform));
    if (baseline.run_transform != nullptr) {
        add_repeated(table, kind, n, label::baseline_run_transform, "baseline_run_transform", settings,
                     time_run_transform(baseline.run_transform));
    }
    for (const auto& [flags, label, id] : {std::tuple{faithful, label::plan_split, "plan_split"},
                                           std::tuple{accurate, label::accurate_split, "accurate_split"}}) {
        add_repeated(table, kind, n, label, id, settings, [n, flags = flags](benchmark::State& state) {
            const MixedradixPlan plan = complex_plan(state, n, flags);
            if (plan == nullptr) return;
            SplitData data(n);
            for (auto _ : state) {
                mixedradix_execute(plan.get(), data.re.data(), data.im.data());
                keep(data.re.data());
            }
        });
        if (flags == faithful) {
            add_repeated(table, kind, n, label::plan_interleaved, "plan_interleaved", settings,
                         [n](benchmark::State& state) {
                             const MixedradixPlan plan = complex_plan(state, n, faithful);
                             if (plan == nullptr) return;
                             if (mixedradix_plan_serves_interleaved(plan.get()) == 0) {
                                 state.SkipWithError("the plan does not serve interleaved data");
                                 return;
                             }
                             std::vector<double> data = interleaved_data(n);
                             for (auto _ : state) {
                                 mixedradix_execute_interleaved(plan.get(), data.data());
                                 keep(data.data());
                             }
                         });
        }
    }
    for (const auto& [flags, label, id] : {std::tuple{faithful, label::faithful_planning, "faithful_plan"},
                                           std::tuple{accurate, label::accurate_planning, "accurate_plan"}}) {
        add_repeated(table, planning, n, label, id, settings, [n, flags = flags](benchmark::State& state) {
            time_mixedradix_planning(state, [n, flags](mixedradix_plan** plan) {
                return mixedradix_plan_create(plan, n, n, n, forward, flags);
            });
        });
    }
    register_fftw_complex(table, kind, planning, n, FFTW_ESTIMATE, true, settings);
    register_fftw_complex(table, kind, planning, n, FFTW_ESTIMATE, false, settings);
    register_fftw_complex(table, kind, planning, n, FFTW_MEASURE, true, settings);
    register_fftw_complex(table, kind, planning, n, FFTW_MEASURE, false, settings);
    add_repeated(table, kind, n, label::gsl, "gsl", settings, [n](benchmark::State& state) {
        std::vector<double> data = interleaved_data(n);
        gsl_fft_complex_wavetable* wavetable = gsl_fft_complex_wavetable_alloc(n);
        gsl_fft_complex_workspace* workspace = gsl_fft_complex_workspace_alloc(n);
        if (wavetable == nullptr || workspace == nullptr) state.SkipWithError("GSL could not allocate its tables");
        else {
            for (auto _ : state) {
                gsl_fft_complex_forward(data.data(), 1, n, wavetable, workspace);
                keep(data.data());
            }
        }
        gsl_fft_complex_workspace_free(workspace);
        gsl_fft_complex_wavetable_free(wavetable);
    });
    add_repeated(table, kind, n, label::kissfft, "kissfft", settings, [n](benchmark::State& state) {
        const SplitData split(n);
        std::vector<std::complex<double>> in(n), out(n);
        for (int32_t k = 0; k < n; ++k) in[k] = {split.re[k], split.im[k]};
        const kissfft<double> fft(n, false);
        for (auto _ : state) {
            fft.transform(in.data(), out.data());
            keep(out.data());
        }
    });
}

// The FFTW real-to-complex rows for one planner mode: planning, transforms.
void register_fftw_r2c(RowTable& table, int32_t half, unsigned flags, const TimingSettings& settings) {
    const int32_t samples = 2 * half;
    const char* label = flags == FFTW_ESTIMATE ? label::fftw_r2c_estimate : label::fftw_r2c_measure;
    const std::string id = std::string("fftw_r2c_") + mode_id(flags);
    const auto make = [samples, half, flags] {
        FftwReals in(fftw_alloc_real(samples));
        FftwComplexes out(fftw_alloc_complex(half + 1));
        return std::pair{std::move(in), std::move(out)};
    };
    if (flags == FFTW_ESTIMATE) {
        add_repeated(table, RowKind::planning_real, samples, label, id.c_str(), settings,
                     [samples, flags, make](benchmark::State& state) {
                         const auto [in, out] = make();
                         time_fftw_estimate_planning(
                             state, [&] { return fftw_r2c_plan(samples, in.get(), out.get(), flags); });
                     });
    } else {
        add_single(table, RowKind::planning_real, samples, label, id.c_str(), [samples, flags, make] {
            const auto [in, out] = make();
            return seconds_of_measure_planning([&] { return fftw_r2c_plan(samples, in.get(), out.get(), flags); });
        });
    }
    add_repeated(table, RowKind::real, samples, label, id.c_str(), settings,
                 [samples, half, flags](benchmark::State& state) {
                     FftwReals in(fftw_alloc_real(samples));
                     FftwComplexes out(fftw_alloc_complex(half + 1));
                     const FftwPlan plan =
                         fftw_plan_for(flags, [&] { return fftw_r2c_plan(samples, in.get(), out.get(), flags); });
                     fill_uniform(in.get(), samples, seed_real_samples);
                     time_fftw(state, plan.get(), out.get());
                 });
}

// The real series of 2N samples packed into N complex points, as the engine
// takes them: sample 2j in re[j], sample 2j + 1 in im[j]; N + 1 each.
SplitData packed_samples(int32_t half) {
    std::vector<double> samples(2 * static_cast<std::size_t>(half));
    fill_uniform(samples.data(), samples.size(), seed_real_samples);
    SplitData data(0, half + 1);
    for (int32_t j = 0; j < half; ++j) {
        data.re[j] = samples[2 * j];
        data.im[j] = samples[2 * j + 1];
    }
    return data;
}

// Transforms of real series of 2N samples and their planning.
void register_real(RowTable& table, int32_t half, const TimingSettings& settings, const Baseline& baseline) {
    const int32_t samples = 2 * half;
    const auto time_two_calls = [half](auto transform, auto step) {
        return [half, transform, step](benchmark::State& state) {
            SplitData data = packed_samples(half);
            for (auto _ : state) {
                transform(data.re.data(), data.im.data(), half, half, half, forward);
                step(data.re.data(), data.im.data(), static_cast<uint32_t>(half), forward);
                keep(data.re.data());
            }
        };
    };
    add_repeated(table, RowKind::real, samples, label::run_transform_step, "run_transform_step", settings,
                 time_two_calls(run_transform, real_series_step));
    if (baseline.run_transform != nullptr && baseline.real_series_step != nullptr) {
        add_repeated(table, RowKind::real, samples, label::baseline_run_transform_step, "baseline_run_transform_step",
                     settings, time_two_calls(baseline.run_transform, baseline.real_series_step));
    }
    add_repeated(table, RowKind::real, samples, label::real_plan, "real_plan", settings,
                 [half](benchmark::State& state) {
                     const MixedradixPlan plan = real_plan(state, half, faithful);
                     if (plan == nullptr) return;
                     SplitData data = packed_samples(half);
                     for (auto _ : state) {
                         mixedradix_execute(plan.get(), data.re.data(), data.im.data());
                         keep(data.re.data());
                     }
                 });
    add_repeated(table, RowKind::planning_real, samples, label::real_planning, "real_plan", settings,
                 [half](benchmark::State& state) {
                     time_mixedradix_planning(state, [half](mixedradix_plan** plan) {
                         return mixedradix_plan_create_real(plan, half, forward, faithful);
                     });
                 });
    register_fftw_r2c(table, half, FFTW_ESTIMATE, settings);
    register_fftw_r2c(table, half, FFTW_MEASURE, settings);
}

}  // namespace

const char* kind_name(RowKind kind) {
    switch (kind) {
        case RowKind::complex:
            return "complex";
        case RowKind::real:
            return "real";
        case RowKind::any_length:
            return "any-length";
        case RowKind::planning_complex:
            return "planning complex";
        case RowKind::planning_real:
            return "planning real";
        case RowKind::planning_any_length:
            return "planning any-length";
        case RowKind::shape:
            return "shape";
    }
    return "?";
}

Row& RowTable::add(RowKind kind, int64_t n, const std::string& label, const std::string& id,
                   const std::string& shape) {
    auto row = std::make_unique<Row>();
    row->kind = kind;
    row->n = n;
    row->shape = shape;
    row->label = label;
    row->name = std::string(kind_prefix(kind)) + "/" + (shape.empty() ? std::to_string(n) : shape) + "/" + id;
    Row& added = *row;
    by_name_[row->name] = row.get();
    rows_.push_back(std::move(row));
    return added;
}

Row* RowTable::by_name(const std::string& name) {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

const Row* RowTable::find(RowKind kind, int64_t n, const std::string& label) const {
    for (const auto& row : rows_) {
        if (row->kind == kind && row->n == n && row->label == label) return row.get();
    }
    return nullptr;
}

const Row* RowTable::find_shape(const std::string& shape, const std::string& label) const {
    for (const auto& row : rows_) {
        if (row->kind == RowKind::shape && row->shape == shape && row->label == label) return row.get();
    }
    return nullptr;
}

void register_served_length(RowTable& table, int32_t n, const TimingSettings& settings, const Baseline& baseline) {
    register_complex(table, n, settings, baseline);
    register_real(table, n, settings, baseline);
}

void register_unserved_length(RowTable& table, int32_t n, const TimingSettings& settings) {
    mixedradix_plan* probe = nullptr;
    const int status = mixedradix_plan_create(&probe, n, n, n, forward, any_length);
    mixedradix_plan_destroy(probe);
    if (status != MIXEDRADIX_OK) {
        std::printf("any-length plan, n = %d: not served (status %d: %s)\n", n, status,
                    mixedradix_status_message(status));
        table.add(RowKind::any_length, n, label::any_length_plan, "plan_split").status = "not served";
        table.add(RowKind::any_length, n, label::any_length_interleaved, "plan_interleaved").status = "not served";
        table.add(RowKind::planning_any_length, n, label::any_length_planning, "plan").status = "not served";
    } else {
        // The caller's own work buffer: the plan's buffer would take its lock
        // on every call.
        add_repeated(table, RowKind::any_length, n, label::any_length_plan, "plan_split", settings,
                     [n](benchmark::State& state) {
                         const MixedradixPlan plan = complex_plan(state, n, any_length);
                         if (plan == nullptr) return;
                         SplitData data(n);
                         std::vector<double> work(mixedradix_plan_work_size(plan.get()));
                         for (auto _ : state) {
                             mixedradix_execute_with_work(plan.get(), data.re.data(), data.im.data(), work.data());
                             keep(data.re.data());
                         }
                     });
        add_repeated(table, RowKind::any_length, n, label::any_length_interleaved, "plan_interleaved", settings,
                     [n](benchmark::State& state) {
                         const MixedradixPlan plan = complex_plan(state, n, any_length);
                         if (plan == nullptr) return;
                         std::vector<double> data = interleaved_data(n);
                         std::vector<double> work(mixedradix_plan_work_size(plan.get()));
                         for (auto _ : state) {
                             mixedradix_execute_interleaved_with_work(plan.get(), data.data(), work.data());
                             keep(data.data());
                         }
                     });
        add_repeated(table, RowKind::planning_any_length, n, label::any_length_planning, "plan", settings,
                     [n](benchmark::State& state) {
                         time_mixedradix_planning(state, [n](mixedradix_plan** plan) {
                             return mixedradix_plan_create(plan, n, n, n, forward, any_length);
                         });
                     });
    }
    register_fftw_complex(table, RowKind::any_length, RowKind::planning_any_length, n, FFTW_ESTIMATE, false,
                          settings);
}

Row& add_repeated(RowTable& table, RowKind kind, int64_t n, const char* label, const char* id,
                  const TimingSettings& settings, Body body, const std::string& shape) {
    Row& row = table.add(kind, n, label, id, shape);
    auto* benchmark = benchmark::RegisterBenchmark(row.name.c_str(), std::move(body));
    benchmark->Unit(benchmark::kNanosecond)->UseRealTime()->DisplayAggregatesOnly(true);
    benchmark->ComputeStatistics("best", smallest);
    if (settings.set_repetitions) benchmark->Repetitions(settings.repetitions);
    if (settings.set_min_time) benchmark->MinTime(settings.min_time_seconds);
    if (settings.set_warm_up && settings.warm_up_seconds > 0) benchmark->MinWarmUpTime(settings.warm_up_seconds);
    return row;
}

void fill_uniform(double* values, std::size_t count, uint64_t seed) {
    // A splitmix64 sequence; the top 53 bits of each number scaled to [0, 2).
    constexpr uint64_t golden_gamma = 0x9E3779B97F4A7C15u;
    constexpr uint64_t mix1 = 0xBF58476D1CE4E5B9u;
    constexpr uint64_t mix2 = 0x94D049BB133111EBu;
    constexpr int mantissa_shift = 11;
    constexpr double two_to_minus_52 = 0x1.0p-52;
    uint64_t state = seed * golden_gamma;
    for (std::size_t k = 0; k < count; ++k) {
        state += golden_gamma;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * mix1;
        z = (z ^ (z >> 27)) * mix2;
        z ^= z >> 31;
        values[k] = static_cast<double>(z >> mantissa_shift) * two_to_minus_52 - 1.0;
    }
}

}  // namespace bench

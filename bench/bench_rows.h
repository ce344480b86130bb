// The rows of the benchmark: one Google Benchmark per row (an engine entry,
// a plan or a peer library at one length), and what the run measured.
#ifndef BENCH_BENCH_ROWS_H
#define BENCH_BENCH_ROWS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace benchmark {
class State;
}

namespace bench {

// What a row times. The planning kinds time the creation (and release) of a
// plan for the transforms of the kind they name.
// shape: a multi-dimensional array or a batch (bench_shapes.h).
enum class RowKind { complex, real, any_length, planning_complex, planning_real, planning_any_length, shape };

// The kind as written in the CSV and the full table.
const char* kind_name(RowKind kind);

// The row labels, shared by the registration and the tables.
namespace label {
inline constexpr const char* run_transform = "run_transform";
inline constexpr const char* run_transform_step = "run_transform + real_series_step";
inline constexpr const char* baseline_run_transform = "run_transform (baseline build)";
inline constexpr const char* baseline_run_transform_step = "run_transform + real_series_step (baseline build)";
inline constexpr const char* plan_split = "faithful plan split";
inline constexpr const char* plan_interleaved = "faithful plan interleaved";
inline constexpr const char* accurate_split = "accurate plan split";
inline constexpr const char* accurate_interleaved = "accurate plan interleaved";
inline constexpr const char* real_plan = "real plan";
inline constexpr const char* any_length_plan = "any-length plan split";
inline constexpr const char* any_length_interleaved = "any-length plan interleaved";
inline constexpr const char* fftw_split_estimate = "FFTW split estimate";
inline constexpr const char* fftw_split_measure = "FFTW split measure";
inline constexpr const char* fftw_interleaved_estimate = "FFTW interleaved estimate";
inline constexpr const char* fftw_interleaved_measure = "FFTW interleaved measure";
inline constexpr const char* fftw_r2c_estimate = "FFTW r2c estimate";
inline constexpr const char* fftw_r2c_measure = "FFTW r2c measure";
inline constexpr const char* gsl = "GSL interleaved";
inline constexpr const char* kissfft = "KissFFT interleaved (out of place)";
// Planning rows.
inline constexpr const char* faithful_planning = "faithful plan";
inline constexpr const char* accurate_planning = "accurate plan";
inline constexpr const char* real_planning = "real plan";
inline constexpr const char* any_length_planning = "any-length plan";
}  // namespace label

inline constexpr double not_measured = std::numeric_limits<double>::quiet_NaN();

// One row and its measurements (nanoseconds per call).
struct Row {
    RowKind kind;
    int64_t n;           // complex points; real samples (2N) for the real kinds
    std::string shape;   // the shape kind: the case's name (bench_shapes.h); empty otherwise
    std::string label;   // one of bench::label
    std::string name;    // its Google Benchmark name
    std::string status;  // empty when served; "not served" or the error otherwise
    double best_ns = not_measured;
    double median_ns = not_measured;
    std::vector<double> sample_ns;  // single repetitions, used when no aggregates come

    // True when the run gave this row a time.
    bool timed() const { return best_ns == best_ns; }
};

// Every row, in registration order, found by benchmark name or by kind,
// length and label.
class RowTable {
public:
    // Named kind/n/id, or kind/shape/id when a shape is given.
    Row& add(RowKind kind, int64_t n, const std::string& label, const std::string& id,
             const std::string& shape = "");
    Row* by_name(const std::string& name);
    const Row* find(RowKind kind, int64_t n, const std::string& label) const;
    const Row* find_shape(const std::string& shape, const std::string& label) const;
    const std::vector<std::unique_ptr<Row>>& rows() const { return rows_; }

private:
    std::vector<std::unique_ptr<Row>> rows_;
    std::unordered_map<std::string, Row*> by_name_;
};

// How every repeated row is timed. The set_ flags are false for what the
// command line set itself (its Google Benchmark flag then rules).
struct TimingSettings {
    int repetitions = 7;
    double min_time_seconds = 0.010;  // per repetition
    double warm_up_seconds = 0.010;
    bool set_repetitions = true;
    bool set_min_time = true;
    bool set_warm_up = true;
};

// The settings of --quick: a smoke test that runs in about a second.
inline constexpr TimingSettings quick_timing{3, 0.002, 0.0, true, true, true};

// run_transform and real_series_step of another build of the library (an
// earlier commit's shared library, loaded with --baseline), timed beside
// today's. Both null when no baseline was loaded.
struct Baseline {
    void (*run_transform)(double*, double*, int32_t, int32_t, int32_t, int16_t) = nullptr;
    void (*real_series_step)(double*, double*, uint32_t, int16_t) = nullptr;
    std::string path;
};

// Registers every row of a length the engine serves: complex transforms of
// n points, real series of 2n samples, their planning.
void register_served_length(RowTable& table, int32_t n, const TimingSettings& settings, const Baseline& baseline);

// Registers the rows of a length the engine does not serve: the any-length
// plan (or a "not served" row when plan creation refuses it) and FFTW.
void register_unserved_length(RowTable& table, int32_t n, const TimingSettings& settings);

// Registers a repeated row (a Google Benchmark of its own): warm-up,
// repetitions of at least the minimum time each, best and median over the
// repetitions, wall-clock time.
using Body = std::function<void(benchmark::State&)>;
Row& add_repeated(RowTable& table, RowKind kind, int64_t n, const char* label, const char* id,
                  const TimingSettings& settings, Body body, const std::string& shape = "");

// Fills values with pseudo-random numbers in [-1, 1), the same for a seed.
void fill_uniform(double* values, std::size_t count, uint64_t seed);

}  // namespace bench

#endif

// The multi-dimensional and batch rows: this library runs one
// multi-variable plan per dimension of a row-major array (a batch: one plan
// of many transforms), FFTW one measure plan of the whole array or batch,
// both in place, forward, on the same numbers; split arrays and interleaved
// pairs alike.
#include "bench_shapes.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>

#include "mixedradix/mixedradix.h"

namespace bench {

namespace {

// Every row fills its data with these two seeds, so this library and FFTW transform identical
// input. The seeds differ from each other so that the imaginary parts are not a copy of the real
// parts.
constexpr uint64_t seed_real_parts = 11;
constexpr uint64_t seed_imag_parts = 12;
constexpr int16_t forward = -1;
constexpr double nanoseconds_per_microsecond = 1000.0;

// One dimension of the case: the transform length and the elements between
// its neighbouring points (the product of the dimensions inside it).
struct Axis {
    int32_t length, inner;
};

// Lists the axes outermost first. The inner product starts at the points of one transform and is
// divided by each dimension before it is stored, so the last axis gets 1. For 128x128x128 it
// starts at 2097152 and yields 16384, 128 and 1. The divisions are exact because points() is the
// product of the batch and these same dimensions.
std::vector<Axis> axes_of(const ShapeCase& shape) {
    std::vector<Axis> axes;
    int64_t inner = shape.points() / shape.batch;
    for (int32_t d : shape.dims) {
        inner /= d;
        axes.push_back({d, static_cast<int32_t>(inner)});
    }
    return axes;
}

// Owns the plans of one row and destroys them when the benchmark body returns, on a refusal as
// well as after the timed loop. Copying is deleted because two lists holding the same pointers
// would destroy each plan twice.
struct PlanList {
    std::vector<mixedradix_plan*> plans;
    PlanList() = default;
    PlanList(const PlanList&) = delete;
    PlanList& operator=(const PlanList&) = delete;
    ~PlanList() {
        for (mixedradix_plan* plan : plans) mixedradix_plan_destroy(plan);
    }
};

// Our plans of the case, one per dimension (or one for the batch); false,
// with the row skipped, on a refusal.
bool make_plans(benchmark::State& state, const ShapeCase& shape, unsigned flags, PlanList& list) {
    // The narrowing needs a case of fewer than 2^31 points. The largest in shape_cases() have
    // 4194304.
    const int32_t total = static_cast<int32_t>(shape.points());
    for (const Axis& axis : axes_of(shape)) {
        mixedradix_plan* plan = nullptr;
        // The third and fourth arguments are the axis length and that length times its inner
        // stride. For 64x64 the two calls pass 4096, 64, 4096 and then 4096, 64, 64. A batch has a
        // single axis with inner 1, so 256of64 passes 16384, 64, 64 and the total alone carries
        // the batch.
        const int status = mixedradix_plan_create(&plan, total, axis.length, axis.length * axis.inner, forward, flags);
        if (status != MIXEDRADIX_OK) {
            state.SkipWithError(mixedradix_status_message(status));
            return false;
        }
        // Stored before the next check, so that the list releases this plan too if that check
        // returns early.
        list.plans.push_back(plan);
        if (mixedradix_plan_serves_interleaved(plan) == 0) {
            state.SkipWithError("a plan does not serve interleaved data");
            return false;
        }
    }
    return true;
}

// Memory from fftw_alloc_real and fftw_alloc_complex has to go back through fftw_free, not delete.
// Taking void* lets one deleter serve both element types.
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct FftwDestroy {
    void operator()(fftw_plan plan) const { fftw_destroy_plan(plan); }
};
using FftwPlan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, FftwDestroy>;

// FFTW's dimensions of the case (strides in elements of the layout: doubles
// of a split part, complex numbers of interleaved data) and its batch.
void fftw_dims(const ShapeCase& shape, std::vector<fftw_iodim>& dims, fftw_iodim& batch) {
    // Input and output strides are equal because the transforms run in place. For 64x64 this gives
    // {64, 64, 64} and {64, 1, 1}.
    for (const Axis& axis : axes_of(shape)) dims.push_back({axis.length, axis.inner, axis.inner});
    // Consecutive transforms of a batch lie one whole transform apart: 4096of1024 gives {4096,
    // 1024, 1024}.
    batch = {shape.batch, static_cast<int>(shape.points() / shape.batch), static_cast<int>(shape.points() / shape.batch)};
}

// Makes the compiler treat the results as used and memory as changed, so it cannot drop or merge
// the transforms of successive iterations.
void keep(const void* data) {
    benchmark::DoNotOptimize(data);
    benchmark::ClobberMemory();
}

// Split parts and interleaved pairs filled with the same numbers.
void fill_split(double* re, double* im, std::size_t n) {
    fill_uniform(re, n, seed_real_parts);
    fill_uniform(im, n, seed_imag_parts);
}

// Here n counts complex points, so data must hold 2n doubles. Point 3, for example, goes to
// data[6] and data[7].
void fill_interleaved(double* data, std::size_t n) {
    std::vector<double> re(n), im(n);
    fill_split(re.data(), im.data(), n);
    for (std::size_t k = 0; k < n; ++k) {
        data[2 * k] = re[k];
        data[2 * k + 1] = im[k];
    }
}

// Our plans of the case, every dimension in turn, on split or interleaved data.
Body ours(const ShapeCase& shape, unsigned flags, bool interleaved) {
    // Captures the case by value because the body runs after registration has returned. Planning
    // and filling come before the state loop and so stay out of the measured time.
    return [shape, flags, interleaved](benchmark::State& state) {
        PlanList list;
        if (!make_plans(state, shape, flags, list)) return;
        const std::size_t n = static_cast<std::size_t>(shape.points());
        if (interleaved) {
            std::vector<double> data(2 * n);
            fill_interleaved(data.data(), n);
            for (auto _ : state) {
                // One iteration is the whole multi-dimensional transform: the plans run one after
                // the other on the same array, outermost dimension first.
                for (mixedradix_plan* plan : list.plans) mixedradix_execute_interleaved(plan, data.data());
                keep(data.data());
            }
            return;
        }
        std::vector<double> re(n), im(n);
        fill_split(re.data(), im.data(), n);
        for (auto _ : state) {
            for (mixedradix_plan* plan : list.plans) mixedradix_execute(plan, re.data(), im.data());
            keep(re.data());
        }
    };
}

// FFTW's measure plan of the whole case, made before the data are filled
// (measuring overwrites the arrays).
Body fftw(const ShapeCase& shape, bool interleaved) {
    return [shape, interleaved](benchmark::State& state) {
        std::vector<fftw_iodim> dims;
        fftw_iodim batch{};
        fftw_dims(shape, dims, batch);
        const int rank = static_cast<int>(dims.size());
        // With rank 0 FFTW ignores the batch entry, so a single array is planned without a loop
        // over transforms.
        const int batch_rank = shape.batch > 1 ? 1 : 0;
        const std::size_t n = static_cast<std::size_t>(shape.points());
        if (interleaved) {
            std::unique_ptr<fftw_complex[], FftwFree> data(fftw_alloc_complex(n));
            const FftwPlan plan(fftw_plan_guru_dft(rank, dims.data(), batch_rank, &batch, data.get(), data.get(),
                                                   FFTW_FORWARD, FFTW_MEASURE));
            // An fftw_complex is two adjacent doubles, so the address of the first real part
            // serves as the start of the 2n interleaved values.
            fill_interleaved(&data[0][0], n);
            for (auto _ : state) {
                fftw_execute(plan.get());
                keep(data.get());
            }
            return;
        }
        std::unique_ptr<double[], FftwFree> re(fftw_alloc_real(n)), im(fftw_alloc_real(n));
        // The split interface takes no direction: it computes the forward transform when the real
        // part is passed before the imaginary part, as here.
        const FftwPlan plan(fftw_plan_guru_split_dft(rank, dims.data(), batch_rank, &batch, re.get(), im.get(),
                                                     re.get(), im.get(), FFTW_MEASURE));
        fill_split(re.get(), im.get(), n);
        for (auto _ : state) {
            fftw_execute(plan.get());
            keep(re.get());
        }
    };
}

// "12.3 / 13.1": best and median in µs.
std::string best_and_median(const Row* row) {
    // An untimed row shows its status if it has one. A missing row, or one without time or status,
    // shows a dash.
    if (row == nullptr || !row->timed()) return row != nullptr && !row->status.empty() ? row->status : "—";
    const double best = row->best_ns / nanoseconds_per_microsecond;
    char text[64];
    // The best time picks the format for both numbers, so they have the same decimals: 99.6 and
    // 101.3 print as "99.6 / 101.3", while 100.4 and 101.3 print as "100 / 101".
    std::snprintf(text, sizeof text, best < 100 ? "%.1f / %.1f" : "%.0f / %.0f", best,
                  row->median_ns / nanoseconds_per_microsecond);
    return text;
}

// Divides best times, not medians: 15000 ns against 10000 ns gives "1.50". A dash stands in unless
// both rows were timed.
std::string ratio(const Row* ours_row, const Row* peer) {
    if (ours_row == nullptr || peer == nullptr || !ours_row->timed() || !peer->timed()) return "—";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours_row->best_ns / peer->best_ns);
    return text;
}

}  // namespace

// Counts the points of all transforms of the batch. The product is formed in 64 bits, starting
// from the batch.
int64_t ShapeCase::points() const {
    int64_t total = batch;
    for (int32_t d : dims) total *= d;
    return total;
}

// Gives "128x128x128" for a single array and "4096of1024" for a batch. The rows are registered
// under this text and looked up by it again for the table, so it must differ between cases.
std::string ShapeCase::name() const {
    std::string text = batch > 1 ? std::to_string(batch) + "of" : "";
    for (std::size_t k = 0; k < dims.size(); ++k) {
        if (k != 0) text += 'x';
        text += std::to_string(dims[k]);
    }
    return text;
}

// Adds six rows per case. The labels must be the ones shapes_markdown() looks up, or the table
// shows dashes in their place.
void register_shape(RowTable& table, const ShapeCase& shape, const TimingSettings& settings) {
    const int64_t n = shape.points();
    const std::string name = shape.name();
    const auto add = [&](const char* label, const char* id, Body body) {
        add_repeated(table, RowKind::shape, n, label, id, settings, std::move(body), name);
    };
    add(label::plan_split, "plan_split", ours(shape, MIXEDRADIX_FAITHFUL, false));
    add(label::fftw_split_measure, "fftw_split_measure", fftw(shape, false));
    add(label::plan_interleaved, "plan_interleaved", ours(shape, MIXEDRADIX_FAITHFUL, true));
    add(label::fftw_interleaved_measure, "fftw_interleaved_measure", fftw(shape, true));
    add(label::accurate_split, "accurate_split", ours(shape, MIXEDRADIX_ACCURATE, false));
    add(label::accurate_interleaved, "accurate_interleaved", ours(shape, MIXEDRADIX_ACCURATE, true));
}

std::string shapes_markdown(const RowTable& table, const std::vector<ShapeCase>& shapes) {
    using namespace label;
    std::string text =
        "Multi-dimensional arrays (row-major, one multi-variable plan per dimension) and batches (AofN: A "
        "transforms of N points, one plan), forward, in place: best / median µs of the repetitions, then "
        "our best over FFTW measure's best of the same layout (above 1: FFTW is faster).\n\n"
        "| case | faithful split | accurate split | FFTW split | faithful / FFTW | accurate / FFTW | faithful "
        "interleaved | accurate interleaved | FFTW interleaved | faithful / FFTW | accurate / FFTW |\n"
        "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const ShapeCase& shape : shapes) {
        const std::string name = shape.name();
        // In these six names the first letter is f for faithful, a for accurate and w for FFTW;
        // the second is s for split and i for interleaved. Each ratio below pairs rows of the same
        // second letter.
        const Row* fs = table.find_shape(name, plan_split);
        const Row* as = table.find_shape(name, accurate_split);
        const Row* ws = table.find_shape(name, fftw_split_measure);
        const Row* fi = table.find_shape(name, plan_interleaved);
        const Row* ai = table.find_shape(name, accurate_interleaved);
        const Row* wi = table.find_shape(name, fftw_interleaved_measure);
        text += "| " + name + " | " + best_and_median(fs) + " | " + best_and_median(as) + " | " +
                best_and_median(ws) + " | " + ratio(fs, ws) + " | " + ratio(as, ws) + " | " + best_and_median(fi) +
                " | " + best_and_median(ai) + " | " + best_and_median(wi) + " | " + ratio(fi, wi) + " | " +
                ratio(ai, wi) + " |\n";
    }
    return text + "\n";
}

const std::vector<ShapeCase>& shape_cases(bool quick) {
    // Each entry gives the dimensions, outermost first, then the batch. Static storage keeps the
    // returned reference valid for the rest of the run.
    static const std::vector<ShapeCase> full = {{{64, 64}, 1},     {{256, 256}, 1},  {{1024, 1024}, 1},
                                                {{128, 128, 128}, 1}, {{1024}, 4096}, {{64}, 65536},
                                                {{7776}, 512}};
    // The quick list still covers both forms, one array and one batch.
    static const std::vector<ShapeCase> short_list = {{{64, 64}, 1}, {{64}, 256}};
    return quick ? short_list : full;
}

}  // namespace bench

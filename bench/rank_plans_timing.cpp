// The rank-n plans beside the same transforms through the 1.x plans and
// FFTW's (FFTW_MEASURE, the same layout), accurate mode throughout, one
// thread: the best time of several runs per row, printed as a Markdown
// table. Run it pinned to an idle core (taskset -c N). --quick: small sizes,
// one run each (a smoke test). Not a test: nothing is asserted.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

using Clock = std::chrono::steady_clock;

// Read by best_seconds at the moment each row is timed, so it has to be set before the first row
// function is called.
int repetitions = 15;

// Best seconds of `repetitions` runs of body, after one run to warm up.
double best_seconds(const std::function<void()>& body) {
    body();
    // Larger than any real run time, so the first timed run always replaces it; it would only be
    // returned if repetitions were 0.
    double best = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = Clock::now();
        body();
        // The minimum is kept, not the mean, because interruptions can only lengthen a run. With
        // 15 repetitions body runs 16 times, so an in-place body keeps transforming its own
        // earlier output.
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// One line of the table. The times are in seconds for one whole transform or batch; print turns
// them into milliseconds and ratios.
struct Row {
    std::string what;
    double rank_n = 0.0;
    double old_api = 0.0;  // 0: no 1.x equivalent
    double fftw = 0.0;
};

// Repeatable values from -0.5 to 0.499: k = 1 gives 7919 % 1000 = 919, hence 0.419. 7919 shares no
// factor with 1000, so the pattern repeats only after 1000 entries. The vector is overwritten but
// never resized, so pointers held by plans stay valid.
void fill(std::vector<double>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>((k * 7919) % 1000) / 1000.0 - 0.5;
}

// Sizes count complex elements. span / length is the step between neighbours on a line, and total
// covers all the lines that one execute transforms. Sign -1 is the forward direction, the same
// value as FFTW_FORWARD. A creation that fails gives null.
mixedradix_plan* old_plan(int32_t total, int32_t length, int32_t span) {
    mixedradix_plan* p = nullptr;
    if (mixedradix_plan_create(&p, total, length, span, -1, MIXEDRADIX_ACCURATE) != MIXEDRADIX_OK) return nullptr;
    return p;
}

// fftw_complex is double[2], so element k is the pair v[2k], v[2k + 1]. An FFTW plan made from
// this pointer keeps it, so the vector must outlive the plan.
fftw_complex* as_complex(std::vector<double>& v) { return reinterpret_cast<fftw_complex*>(v.data()); }

// 2-D n0 x n1 in place, interleaved: one rank-n plan; two 1.x plans.
Row two_dimensions(int64_t n0, int64_t n1) {
    std::vector<double> data(static_cast<std::size_t>(2 * n0 * n1));
    fill(data);
    Row row{std::to_string(n0) + " x " + std::to_string(n1) + ", in place"};
    const int64_t n[] = {n0, n1};
    mixedradix_plan* plan = nullptr;
    // Flags 0 select accurate mode, to match the 1.x plans. Planning stays outside the timed body
    // here and in the other rows.
    mixedradix_plan_dft(&plan, 2, n, 1, -1, 0);
    row.rank_n = best_seconds([&] { mixedradix_execute_dft(plan, data.data(), data.data()); });
    mixedradix_plan_destroy(plan);
    // The 1.x interface takes 32-bit sizes, so n0 * n1 has to stay below 2^31; 1024 x 1024 is
    // 1048576.
    const auto total = static_cast<int32_t>(n0 * n1);
    mixedradix_plan* rows = old_plan(total, static_cast<int32_t>(n1), static_cast<int32_t>(n1));
    // For 16 x 24, total is 384: the rows have length 24 and span 24, so step 1, while the columns
    // have length 16 and span 384, so step 384 / 16 = 24.
    mixedradix_plan* columns = old_plan(total, static_cast<int32_t>(n0), total);
    row.old_api = best_seconds([&] {
        // A 2-D transform is separable, so a pass along each dimension gives the whole result, in
        // either order. Both passes are timed together against the single rank-n call.
        mixedradix_execute_interleaved(columns, data.data());
        mixedradix_execute_interleaved(rows, data.data());
    });
    mixedradix_plan_destroy(rows);
    mixedradix_plan_destroy(columns);
    fftw_plan f = fftw_plan_dft_2d(static_cast<int>(n0), static_cast<int>(n1), as_complex(data), as_complex(data),
                                   FFTW_FORWARD, FFTW_MEASURE);
    // FFTW_MEASURE overwrites the arrays while it plans, so the data must be refilled after
    // planning, not before. The 16 unscaled runs at 1024 x 1024 each multiply the norm by 1024,
    // about 2^160 in all, well within a double's range.
    fill(data);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// The same, out of place: the 1.x plans after a copy.
Row two_dimensions_out_of_place(int64_t n0, int64_t n1) {
    std::vector<double> in(static_cast<std::size_t>(2 * n0 * n1)), out(in.size());
    fill(in);
    Row row{std::to_string(n0) + " x " + std::to_string(n1) + ", out of place"};
    const int64_t n[] = {n0, n1};
    mixedradix_plan* plan = nullptr;
    mixedradix_plan_dft(&plan, 2, n, 1, -1, 0);
    row.rank_n = best_seconds([&] { mixedradix_execute_dft(plan, in.data(), out.data()); });
    mixedradix_plan_destroy(plan);
    const auto total = static_cast<int32_t>(n0 * n1);
    mixedradix_plan* rows = old_plan(total, static_cast<int32_t>(n1), static_cast<int32_t>(n1));
    mixedradix_plan* columns = old_plan(total, static_cast<int32_t>(n0), total);
    row.old_api = best_seconds([&] {
        // The copy is part of the timed work, since it is what an out-of-place result costs with
        // these plans. It also gives each run the original input instead of the previous output.
        std::memcpy(out.data(), in.data(), sizeof(double) * in.size());
        mixedradix_execute_interleaved(columns, out.data());
        mixedradix_execute_interleaved(rows, out.data());
    });
    mixedradix_plan_destroy(rows);
    mixedradix_plan_destroy(columns);
    fftw_plan f = fftw_plan_dft_2d(static_cast<int>(n0), static_cast<int>(n1), as_complex(in), as_complex(out),
                                   FFTW_FORWARD, FFTW_MEASURE);
    // Only the input needs refilling: out is purely a destination, and a complex out-of-place FFTW
    // plan leaves its input intact by default, so all runs see the same data.
    fill(in);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// howmany lines of n, `distance` elements apart (n: back to back), in place.
Row batch(int64_t howmany, int64_t n, int64_t distance) {
    // distance counts complex elements. With 16 lines of 64 placed 70 apart this is 2 * 16 * 70 =
    // 2240 doubles, and the 6 elements after each line belong to no transform.
    std::vector<double> data(static_cast<std::size_t>(2 * howmany * distance));
    fill(data);
    Row row{"batch " + std::to_string(howmany) + " x " + std::to_string(n) +
            (distance == n ? "" : ", " + std::to_string(distance) + " apart")};
    const mixedradix_iodim dim{n, 1, 1};
    // dim steps within a line and many steps from one line's start to the next. Input and output
    // strides are equal because the transform is in place.
    const mixedradix_iodim many{howmany, distance, distance};
    mixedradix_plan* plan = nullptr;
    mixedradix_plan_guru(&plan, 1, &dim, 1, &many, -1, 0);
    row.rank_n = best_seconds([&] { mixedradix_execute_dft(plan, data.data(), data.data()); });
    mixedradix_plan_destroy(plan);
    if (distance == n) {
        // Lines without gaps form one contiguous array, so a single plan with span n handles them
        // all in one execute.
        mixedradix_plan* lines = old_plan(static_cast<int32_t>(howmany * n), static_cast<int32_t>(n),
                                          static_cast<int32_t>(n));
        row.old_api = best_seconds([&] { mixedradix_execute_interleaved(lines, data.data()); });
        mixedradix_plan_destroy(lines);
    } else {
        mixedradix_plan* line = old_plan(static_cast<int32_t>(n), static_cast<int32_t>(n), static_cast<int32_t>(n));
        row.old_api = best_seconds([&] {
            for (int64_t b = 0; b < howmany; ++b) mixedradix_execute_interleaved(line, data.data() + 2 * b * distance);
        });
        mixedradix_plan_destroy(line);
    }
    const int length = static_cast<int>(n);
    // The null nembed arguments mean that the lines are not embedded in a larger array; stride 1
    // and the distance describe the layout fully.
    fftw_plan f = fftw_plan_many_dft(1, &length, static_cast<int>(howmany), as_complex(data), nullptr, 1,
                                     static_cast<int>(distance), as_complex(data), nullptr, 1,
                                     static_cast<int>(distance), FFTW_FORWARD, FFTW_MEASURE);
    fill(data);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// One line of n, in place, interleaved.
Row one_dimension(int64_t n) {
    std::vector<double> data(static_cast<std::size_t>(2 * n));
    fill(data);
    Row row{std::to_string(n) + ", in place"};
    mixedradix_plan* plan = nullptr;
    // With rank 1, the address of n serves as the array of sizes.
    mixedradix_plan_dft(&plan, 1, &n, 1, -1, 0);
    row.rank_n = best_seconds([&] { mixedradix_execute_dft(plan, data.data(), data.data()); });
    mixedradix_plan_destroy(plan);
    mixedradix_plan* line = old_plan(static_cast<int32_t>(n), static_cast<int32_t>(n), static_cast<int32_t>(n));
    row.old_api = best_seconds([&] { mixedradix_execute_interleaved(line, data.data()); });
    mixedradix_plan_destroy(line);
    fftw_plan f = fftw_plan_dft_1d(static_cast<int>(n), as_complex(data), as_complex(data), FFTW_FORWARD, FFTW_MEASURE);
    fill(data);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// howmany lines of n stored backwards (negative strides), in place: the
// lines go through gathered blocks; the 1.x plans need the reversal by hand.
Row backward_lines(int64_t howmany, int64_t n) {
    std::vector<double> data(static_cast<std::size_t>(2 * howmany * n));
    fill(data);
    Row row{"batch " + std::to_string(howmany) + " x " + std::to_string(n) + ", lines stored backwards"};
    // Stride -1 puts element j of a line j places before its base, for input and output alike; the
    // lines themselves still advance by n.
    const mixedradix_iodim dim{n, -1, -1};
    const mixedradix_iodim many{howmany, n, n};
    mixedradix_plan* plan = nullptr;
    mixedradix_plan_guru(&plan, 1, &dim, 1, &many, -1, 0);
    // Negative strides need a base at the end of the first line. For n = 64 it is double 126, and
    // element 63 then lands on double 0. In the last of 16 lines the base is 126 + 15 * 128 =
    // 2046, the final pair of the 2048 doubles.
    double* last = data.data() + 2 * (n - 1);
    row.rank_n = best_seconds([&] { mixedradix_execute_dft(plan, last, last); });
    mixedradix_plan_destroy(plan);
    mixedradix_plan* line = old_plan(static_cast<int32_t>(n), static_cast<int32_t>(n), static_cast<int32_t>(n));
    // Allocated once, outside the timed body, so that the row measures copying and transforming
    // but no allocation.
    std::vector<double> scratch(static_cast<std::size_t>(2 * n));
    row.old_api = best_seconds([&] {
        for (int64_t b = 0; b < howmany; ++b) {
            double* at = data.data() + 2 * b * n;
            for (int64_t j = 0; j < n; ++j) {
                // Whole pairs are reversed, not single doubles: with n = 64, j = 0 reads at[126]
                // and at[127], keeping the real part first.
                scratch[2 * j] = at[2 * (n - 1 - j)];
                scratch[2 * j + 1] = at[2 * (n - 1 - j) + 1];
            }
            mixedradix_execute_interleaved(line, scratch.data());
            for (int64_t j = 0; j < n; ++j) {
                // The result goes back reversed too, because the rank-n and FFTW plans also write
                // their output with stride -1.
                at[2 * (n - 1 - j)] = scratch[2 * j];
                at[2 * (n - 1 - j) + 1] = scratch[2 * j + 1];
            }
        }
    });
    mixedradix_plan_destroy(line);
    const fftw_iodim fdim{static_cast<int>(n), -1, -1};
    const fftw_iodim fmany{static_cast<int>(howmany), static_cast<int>(n), static_cast<int>(n)};
    auto* c = reinterpret_cast<fftw_complex*>(last);
    fftw_plan f = fftw_plan_guru_dft(1, &fdim, 1, &fmany, c, c, FFTW_FORWARD, FFTW_MEASURE);
    fill(data);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// One line of n, in place, split parts (the 1.x plans' own layout).
Row one_dimension_split(int64_t n) {
    std::vector<double> re(static_cast<std::size_t>(n)), im(re.size());
    fill(re);
    fill(im);
    Row row{std::to_string(n) + ", split, in place"};
    mixedradix_plan* plan = nullptr;
    mixedradix_plan_dft(&plan, 1, &n, 1, -1, 0);
    // Passing the same two arrays as input and output makes the split transform run in place.
    row.rank_n = best_seconds([&] { mixedradix_execute_split(plan, re.data(), im.data(), re.data(), im.data()); });
    mixedradix_plan_destroy(plan);
    mixedradix_plan* line = old_plan(static_cast<int32_t>(n), static_cast<int32_t>(n), static_cast<int32_t>(n));
    row.old_api = best_seconds([&] { mixedradix_execute(line, re.data(), im.data()); });
    mixedradix_plan_destroy(line);
    const fftw_iodim dim{static_cast<int>(n), 1, 1};
    // The split guru interface has no sign argument: it is forward when the real part comes first,
    // and swapping re and im would give the backward transform. Rank 0 with a null pointer means a
    // single transform, no batch.
    fftw_plan f = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re.data(), im.data(), re.data(), im.data(),
                                           FFTW_MEASURE);
    fill(re);
    fill(im);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// Real to complex of n0 x n1 (n0 = 1: one dimension), out of place; the 1.x
// real plan for one even dimension (packed by the caller: a copy).
Row real_forward(int64_t n0, int64_t n1) {
    // The spectrum of real input is conjugate symmetric, so n1 / 2 + 1 outputs suffice along the
    // last dimension: 501 for 1000, 500 for 999. The first dimension is not halved, so 16 x 16
    // needs 2 * 16 * 9 = 288 doubles.
    const int64_t half = n1 / 2 + 1;
    std::vector<double> in(static_cast<std::size_t>(n0 * n1)), out(static_cast<std::size_t>(2 * n0 * half));
    fill(in);
    Row row{"real " + (n0 == 1 ? std::to_string(n1) : std::to_string(n0) + " x " + std::to_string(n1)) +
            ", out of place"};
    const int64_t n[] = {n0, n1};
    mixedradix_plan* plan = nullptr;
    // For one dimension, n + 1 skips the leading 1, so the plan sees rank 1 and size n1 alone.
    mixedradix_plan_dft_r2c(&plan, n0 == 1 ? 1 : 2, n0 == 1 ? n + 1 : n, 1, 0);
    row.rank_n = best_seconds([&] { mixedradix_execute_r2c(plan, in.data(), out.data()); });
    mixedradix_plan_destroy(plan);
    // For odd lengths and two dimensions old_api keeps its 0, which print shows as dashes.
    if (n0 == 1 && n1 % 2 == 0) {
        mixedradix_plan* old = nullptr;
        // The real samples are taken in pairs as half as many complex values, so 1000 samples need
        // a plan for 500. This is why n1 must be even.
        mixedradix_plan_create_real(&old, static_cast<int32_t>(n1 / 2), -1, MIXEDRADIX_ACCURATE);
        row.old_api = best_seconds([&] {
            // Copies n1 doubles into out, which holds n1 + 2 for even n1. Copying inside the timed
            // body restores the real input that the in-place execute overwrites.
            std::memcpy(out.data(), in.data(), sizeof(double) * in.size());
            mixedradix_execute_interleaved(old, out.data());
        });
        mixedradix_plan_destroy(old);
    }
    fftw_plan f = n0 == 1 ? fftw_plan_dft_r2c_1d(static_cast<int>(n1), in.data(), as_complex(out), FFTW_MEASURE)
                          : fftw_plan_dft_r2c_2d(static_cast<int>(n0), static_cast<int>(n1), in.data(),
                                                 as_complex(out), FFTW_MEASURE);
    fill(in);
    row.fftw = best_seconds([&] { fftw_execute(f); });
    fftw_destroy_plan(f);
    return row;
}

// Ratios are the rank-n time over the other library's time, so a value below 1 means the rank-n
// plan was faster.
void print(const std::vector<Row>& rows) {
    std::printf("| transform (forward, accurate) | rank-n plan | 1.x plans | rank-n / 1.x | FFTW MEASURE | rank-n / FFTW |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %.3f ms | ", r.what.c_str(), r.rank_n * 1e3);
        if (r.old_api > 0.0) {
            std::printf("%.3f ms | %.2f | ", r.old_api * 1e3, r.rank_n / r.old_api);
        } else {
            std::printf("- | - | ");
        }
        std::printf("%.3f ms | %.2f |\n", r.fftw * 1e3, r.rank_n / r.fftw);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (argc > 1 && !quick) {
        std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
        return 2;
    }
    std::vector<Row> rows;
    if (quick) {
        // Must come before the list below, since building that list is what runs the benchmarks.
        repetitions = 1;
        // The small set still reaches both layouts of batch and the even, odd and two-dimensional
        // cases of real_forward.
        rows = {two_dimensions(32, 32), two_dimensions_out_of_place(16, 24), batch(16, 64, 64), batch(16, 64, 70), backward_lines(16, 64),
                one_dimension(1000), one_dimension_split(1024), real_forward(1, 1000), real_forward(1, 999), real_forward(16, 16)};
    } else {
        // A braced list is evaluated left to right, so the rows are timed one after another, each
        // freeing its buffers before the next begins. Nothing is printed until the last has
        // finished.
        rows = {two_dimensions(1024, 1024), two_dimensions_out_of_place(1024, 1024), batch(4096, 1024, 1024),
                batch(65536, 64, 64), backward_lines(4096, 1024),
                batch(4096, 1024, 1040), one_dimension(65536), one_dimension_split(65536),
                real_forward(1, 65536), real_forward(1, 65535), real_forward(1024, 1024)};
    }
    print(rows);
    return 0;
}

// Writes the measured rows as Markdown and CSV. Every row is set beside the
// reference row of its kind and length ("ours"): run_transform for complex
// transforms, run_transform + real_series_step for real series, the
// any-length plan for lengths the engine does not serve, the matching plan
// of this library for planning; a ratio below 1 means the row is faster.
#include "bench_tables.h"

#include <cmath>
#include <string>

namespace bench {

namespace {

// mflops divides an operation count by microseconds, and operations per microsecond are already
// millions per second, so this factor is the sole unit conversion there.
constexpr double nanoseconds_per_microsecond = 1000.0;
// Stands in a table for a value that does not exist. write_csv compares formatted text with it to
// leave the field empty instead, so a change of this text carries over to both outputs.
constexpr const char* missing = "—";

// The row every other row of its kind is compared with.
const char* reference_label(RowKind kind) {
    // The label returned must belong to a row of the same kind, since ratio_to_ours searches with
    // the row's own kind. There is no default case, so a compiler that warns about unhandled
    // enumerators points here when a kind is added; the return after the switch serves values
    // outside the enumeration.
    switch (kind) {
        case RowKind::complex:
            return label::run_transform;
        case RowKind::real:
            return label::run_transform_step;
        case RowKind::any_length:
            return label::any_length_plan;
        case RowKind::planning_complex:
            return label::faithful_planning;
        case RowKind::planning_real:
            return label::real_planning;
        case RowKind::planning_any_length:
            return label::any_length_planning;
        case RowKind::shape:
            return label::plan_split;
    }
    return "";
}

// Millions of floating-point operations per second by the usual count:
// 5 n log2 n for a complex transform of n points, half that for n real
// samples; none for planning.
double mflops(const Row& row) {
    // Converted to double before the products and the logarithm. Example: n = 1024 with a best
    // time of 5000 ns gives 5 * 1024 * 10 = 51200 operations in 5 µs, so 10240 mflops.
    const double n = static_cast<double>(row.n);
    const double microseconds = row.best_ns / nanoseconds_per_microsecond;
    switch (row.kind) {
        case RowKind::complex:
        case RowKind::any_length:
        case RowKind::shape:
            return 5.0 * n * std::log2(n) / microseconds;
        // Here n counts real samples, not packed complex points: 2048 samples give 2.5 * 2048 * 11
        // = 56320 operations.
        case RowKind::real:
            return 2.5 * n * std::log2(n) / microseconds;
        // The planning kinds end here; their value is a NaN, which format turns into the dash.
        default:
            return not_measured;
    }
}

// The row's best time over its reference's.
double ratio_to_ours(const RowTable& table, const Row& row) {
    // Shapes are looked up by name because a point count does not identify them: a square array
    // and a batch can hold equally many points. The other kinds are identified by kind, length and
    // label.
    const Row* ours = row.kind == RowKind::shape ? table.find_shape(row.shape, reference_label(row.kind))
                                                 : table.find(row.kind, row.n, reference_label(row.kind));
    // Both rows must have been timed, or there is no ratio. A benchmark filter that leaves out the
    // reference row therefore turns the ratios of its whole kind and length into dashes. The
    // reference row itself comes out as 1.
    if (ours == nullptr || !ours->timed() || !row.timed()) return not_measured;
    return row.best_ns / ours->best_ns;
}

// The pattern must consume exactly one double. Text beyond 63 characters is cut by snprintf, not
// written past the buffer.
std::string format(const char* pattern, double value) {
    // A NaN is the one value that differs from itself. Testing it here lets callers pass
    // not_measured straight through; ratio_text relies on this, as its own comparison with 100 is
    // simply false for a NaN.
    if (!(value == value)) return missing;
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A ratio: two decimals, whole numbers from 100 on.
std::string ratio_text(double ratio) { return format(ratio < 100 ? "%.2f" : "%.0f", ratio); }

// Microseconds with about three significant figures.
std::string microseconds(double ns) {
    // The number of decimals is chosen from the unrounded value: 1234 ns gives 1.23, 45678 ns
    // gives 45.7 and 250400 ns gives 250. A value just under a threshold can round up to it, so
    // 9996 ns is shown as 10.00.
    const double us = ns / nanoseconds_per_microsecond;
    if (us < 10) return format("%.2f", us);
    if (us < 100) return format("%.1f", us);
    return format("%.0f", us);
}

// What a table cell shows for a row: its value, or why there is none.
enum class Cell { nanoseconds, microseconds, mflops, ratio };

// Looks up one row and renders one aspect of it. A row that does not exist gives the dash, a row
// with a status gives that text, and what matters only after both checks.
std::string cell(const RowTable& table, RowKind kind, int64_t n, const char* label, Cell what) {
    const Row* row = table.find(kind, n, label);
    if (row == nullptr) return missing;
    // The status replaces the value whatever the column asks for, so a refused row shows the same
    // text in its time, mflops and ratio columns.
    if (!row->status.empty()) return row->status;
    switch (what) {
        case Cell::nanoseconds:
            return format("%.0f", row->best_ns);
        case Cell::microseconds:
            return row->timed() ? microseconds(row->best_ns) : missing;
        case Cell::mflops:
            return row->timed() ? format("%.0f", mflops(*row)) : missing;
        case Cell::ratio:
            // Needs no check of its own: ratio_to_ours returns a NaN when either row was not
            // timed, and that becomes the dash.
            return ratio_text(ratio_to_ours(table, *row));
    }
    return missing;
}

// One column of a summary table. The label selects the row and what selects its rendering, so two
// columns may share a label, as the ns and mflops columns of run_transform do. The heading goes
// into the Markdown unchanged, so a vertical bar in it would split the cell.
struct Column {
    const char* heading;
    const char* label;
    Cell what;
};

// One summary table: a length column, then one column per row label.
std::string summary(const RowTable& table, RowKind kind, const char* length_heading,
                    const std::vector<int64_t>& lengths, const std::vector<Column>& columns) {
    // The heading line and the alignment rule grow in the same loop, because a Markdown table is
    // recognised only when both have the same number of cells.
    std::string text = std::string("| ") + length_heading + " |";
    std::string rule = "|---:|";
    for (const Column& column : columns) {
        text += std::string(" ") + column.heading + " |";
        rule += "---:|";
    }
    text += "\n" + rule + "\n";
    // Each requested length gets a line, in the order given, even if none of its rows was timed;
    // its cells then hold dashes or statuses.
    for (int64_t n : lengths) {
        text += "| ";
        text += std::to_string(n);
        text += " |";
        for (const Column& column : columns) {
            text += ' ';
            text += cell(table, kind, n, column.label, column.what);
            text += " |";
        }
        text += "\n";
    }
    // The extra newline leaves a blank line, which ends the table; without it the next paragraph
    // would be read as another table row.
    return text + "\n";
}

// Factor 1 merely changes the integer type for lookups; factor 2 turns complex lengths into real
// sample counts, 720 into 1440. The product is formed in 64 bits because factor is.
std::vector<int64_t> widened(const std::vector<int32_t>& lengths, int64_t factor) {
    std::vector<int64_t> out;
    for (int32_t n : lengths) out.push_back(factor * n);
    return out;
}

// Walks the table's rows in their stored order instead of a list of lengths, so it also covers
// rows that no summary column asks for.
std::string every_row(const RowTable& table) {
    std::string text =
        "| kind | n | row | best ns | median ns | mflops | best / ours |\n|---|---:|---|---:|---:|---:|---:|\n";
    for (const auto& row : table.rows()) {
        // A row with neither a time nor a status has nothing to report, for instance one that a
        // filter kept from running.
        if (!row->timed() && row->status.empty()) continue;
        // Because of the check above, an empty status here means the row was timed. Otherwise the
        // status takes the best-time cell and the remaining value cells get dashes, which keeps
        // the column count intact.
        const bool shown = row->status.empty();
        text += std::string("| ") + kind_name(row->kind) + " | " +
                (row->shape.empty() ? std::to_string(row->n) : row->shape) + " | " + row->label +
                " | " + (shown ? format("%.0f", row->best_ns) : row->status) + " | " +
                (shown ? format("%.0f", row->median_ns) : missing) + " | " +
                (shown ? format("%.0f", mflops(*row)) : missing) + " | " +
                (shown ? ratio_text(ratio_to_ours(table, *row)) : missing) + " |\n";
    }
    return text + "\n";
}

}  // namespace

// Builds the probe's paragraph and table from the results alone, so it serves both the full report
// and a run of the memory probe without any timing.
std::string memory_markdown(const std::vector<MemoryResult>& memory) {
    std::string text = "Peak resident memory of one forward transform of 2^24 points (data, planning and "
                       "the transform, in a child process of its own, above what the child held at its "
                       "start) over the data (" +
                       format("%.0f", memory_probe_data_bytes / (1024.0 * 1024.0)) +
                       " MiB):\n\n| row | peak / data |\n|---|---:|\n";
    // A result with a status shows it in place of the ratio; an empty list leaves a table with
    // headings only.
    for (const MemoryResult& result : memory) {
        text += "| " + result.label + " | " +
                (result.status.empty() ? format("%.3f", result.peak_over_data) : result.status) + " |\n";
    }
    return text + "\n";
}

namespace {

// A CSV field without the separator (error messages may hold commas).
std::string csv_field(std::string text) {
    // The text was passed by value, so the replacement works on a copy and the row's label or
    // status stays as it is. Example: "failed, no plan" becomes "failed; no plan".
    for (char& c : text) {
        if (c == ',') c = ';';
    }
    return text;
}

}  // namespace

namespace {

// How a goal compares its ratio with its limit.
enum class Compare { below, at_most, at_least };

// One goal column: the ratio of two rows' best times (numerator over
// denominator; for the real kinds at 2n samples), held against a limit that
// may depend on the length.
struct Goal {
    // The heading spells out the limit as text, separately from the limit function, so the two
    // have to be changed together.
    const char* heading;
    RowKind numerator_kind;
    const char* numerator;
    RowKind denominator_kind;
    const char* denominator;
    // Decides whether a ratio equal to the limit counts: it does for at_most and at_least, not for
    // below.
    Compare compare;
    // Called with the complex length n, also for goals whose rows are found at 2n samples.
    double (*limit)(int64_t n);
};

// Rows of these two kinds are stored under their number of real samples, which is why goal_ratio
// doubles the length for them.
bool kind_is_real(RowKind kind) { return kind == RowKind::real || kind == RowKind::planning_real; }

// The ratio of a goal at complex length n; NaN when a row was not timed.
double goal_ratio(const RowTable& table, const Goal& goal, int64_t n) {
    // Numerator and denominator are converted separately, since they may be of different kinds.
    // Example: at n = 720 the real planning goal finds both its planning row and its
    // run_transform_step row at 1440.
    const Row* top = table.find(goal.numerator_kind, kind_is_real(goal.numerator_kind) ? 2 * n : n, goal.numerator);
    const Row* bottom =
        table.find(goal.denominator_kind, kind_is_real(goal.denominator_kind) ? 2 * n : n, goal.denominator);
    // A NaN here keeps the length out of the goal's tally; it counts as neither met nor missed.
    if (top == nullptr || bottom == nullptr || !top->timed() || !bottom->timed()) return not_measured;
    return top->best_ns / bottom->best_ns;
}

// Expects a measured ratio: each comparison is false for a NaN, so goal_table sorts those out
// first. The ratio is compared unrounded, so 1.254 against a limit of at most 1.25 is not met
// although the table prints it as 1.25.
bool goal_met(const Goal& goal, double ratio, int64_t n) {
    switch (goal.compare) {
        case Compare::below:
            return ratio < goal.limit(n);
        case Compare::at_most:
            return ratio <= goal.limit(n);
        case Compare::at_least:
            return ratio >= goal.limit(n);
    }
    return false;
}

// One goal table: per length the ratio and "met" or "not met", then how
// many lengths met each goal.
std::string goal_table(const RowTable& table, const std::vector<int64_t>& lengths, const std::vector<Goal>& goals) {
    std::string text = "| n |";
    std::string rule = "|---:|";
    for (const Goal& goal : goals) {
        text += std::string(" ") + goal.heading + " |";
        rule += "---:|";
    }
    text += "\n" + rule + "\n";
    // One pair of counters per goal, indexed like goals. measured counts the lengths that yielded
    // a ratio, so the last line reads, say, "8 of 12" when three of 15 lengths had none.
    std::vector<int> met(goals.size(), 0), measured(goals.size(), 0);
    for (int64_t n : lengths) {
        text += "| " + std::to_string(n) + " |";
        for (std::size_t g = 0; g < goals.size(); ++g) {
            const double ratio = goal_ratio(table, goals[g], n);
            // True for a NaN only. The cell is still written before moving on, or the later goals
            // would slide one column to the left.
            if (!(ratio == ratio)) {
                text += std::string(" ") + missing + " |";
                continue;
            }
            const bool ok = goal_met(goals[g], ratio, n);
            measured[g] += 1;
            met[g] += ok ? 1 : 0;
            text += ' ';
            text += ratio_text(ratio);
            text += ok ? " met |" : " not met |";
        }
        text += "\n";
    }
    // The tally is a further row of the same table, so it needs one cell per goal in the same
    // order as the heading.
    text += "| met at |";
    for (std::size_t g = 0; g < goals.size(); ++g) {
        text += ' ';
        text += std::to_string(met[g]);
        text += " of ";
        text += std::to_string(measured[g]);
        text += " |";
    }
    return text + "\n\n";
}

// These functions ignore the length but take it, because Goal stores a pointer to a function of n.
// That common signature lets limit_speed_up vary with the length.
double limit_one(int64_t) { return 1.0; }
double limit_interleaved_measure(int64_t) { return 1.25; }
double limit_real_measure(int64_t) { return 1.5; }
double limit_three_calls(int64_t) { return 3.0; }
double limit_any_length(int64_t) { return 2.0; }
// run_transform: 1.5 times as fast as the baseline from 65536 points on, nowhere slower.
double limit_speed_up(int64_t n) { return n >= 65536 ? 1.5 : 1.0; }

}  // namespace

// Each goal names two rows by kind and label; goal_table finds them for each length and judges
// them. Nothing is timed here, so a goal has a value only where both its rows were registered and
// ran.
std::string goals_markdown(const RowTable& table, const Report& report) {
    using namespace label;
    const RowKind c = RowKind::complex;
    const RowKind r = RowKind::real;
    std::string text =
        "Speed goals, best times over best times: the faithful plan (split) below 1 against FFTW split "
        "estimate and measure, FFTW interleaved estimate and GSL, at most 1.25 against FFTW interleaved "
        "measure, and so the interleaved plan; the real plan of 2n samples at most 1.5 against FFTW r2c "
        "measure; run_transform of the --baseline build over today's run_transform at least 1.5 from 65536 "
        "points on and at least 1 below; planning at most three run_transform calls (real: three "
        "run_transform + real_series_step).\n\n";
    // The complex lengths are passed for all goals, the real ones included, because goal_ratio
    // does the doubling. Passing doubled lengths would look up real rows at four times n.
    text += goal_table(
        table, widened(report.served, 1),
        {{"plan / FFTW split est. < 1", c, plan_split, c, fftw_split_estimate, Compare::below, limit_one},
         {"plan / FFTW split meas. < 1", c, plan_split, c, fftw_split_measure, Compare::below, limit_one},
         {"plan / FFTW inter. est. < 1", c, plan_split, c, fftw_interleaved_estimate, Compare::below, limit_one},
         {"plan / GSL < 1", c, plan_split, c, gsl, Compare::below, limit_one},
         {"plan / FFTW inter. meas. ≤ 1.25", c, plan_split, c, fftw_interleaved_measure, Compare::at_most,
          limit_interleaved_measure},
         {"interleaved plan / FFTW inter. meas. ≤ 1.25", c, plan_interleaved, c, fftw_interleaved_measure,
          Compare::at_most, limit_interleaved_measure},
         {"real plan / FFTW r2c meas. ≤ 1.5", r, real_plan, r, fftw_r2c_measure, Compare::at_most,
          limit_real_measure},
         {"baseline / run_transform ≥ 1.5 (≥ 1 below 65536)", c, baseline_run_transform, c, run_transform,
          Compare::at_least, limit_speed_up},
         {"planning / run_transform ≤ 3", RowKind::planning_complex, faithful_planning, c, run_transform,
          Compare::at_most, limit_three_calls},
         {"real planning / (run_transform + step) ≤ 3", RowKind::planning_real, real_planning, r,
          run_transform_step, Compare::at_most, limit_three_calls}});
    // Left out when there are no such lengths, as in a run with --lengths, which would otherwise
    // print an introduction above an empty table.
    if (!report.unserved.empty()) {
        text += "Lengths the passes do not serve: the any-length plan at most 2 against FFTW interleaved "
                "estimate.\n\n";
        const RowKind a = RowKind::any_length;
        // A table of its own, because these rows have another kind and other lengths. Both goals
        // divide by the same FFTW row, so if that was not timed, both cells are dashes.
        text += goal_table(table, widened(report.unserved, 1),
                           {{"split plan / FFTW inter. est. ≤ 2", a, any_length_plan, a, fftw_interleaved_estimate,
                             Compare::at_most, limit_any_length},
                            {"interleaved plan / FFTW inter. est. ≤ 2", a, any_length_interleaved, a,
                             fftw_interleaved_estimate, Compare::at_most, limit_any_length}});
    }
    return text;
}

// Puts the report together from the finished table, so it must be called after the rows have their
// times. The order of the appended parts is the order in the document; each introduction has to
// stay directly before its table.
std::string markdown_report(const RowTable& table, const Report& report) {
    using namespace label;
    // The complex and real tables come from the same served lengths: real rows are searched at
    // twice the length, so 1024 points pair with 2048 samples.
    const std::vector<int64_t> complex_lengths = widened(report.served, 1);
    const std::vector<int64_t> real_lengths = widened(report.served, 2);
    const std::vector<int64_t> unserved = widened(report.unserved, 1);
    std::string text = report.preamble + "\n";

    text += "Complex forward transforms, best time per transform: run_transform in ns and its mflops "
            "(5 n log2 n / µs), this library's plans in ns, then each peer's time over run_transform's "
            "(below 1: the peer is faster; \"baseline build\": the --baseline library's run_transform).\n\n";
    // The ratio columns go through ratio_to_ours, so what they divide by is set by
    // reference_label, not by the first column here. Changing the reference row also calls for new
    // headings and introductions.
    text += summary(table, RowKind::complex, "n", complex_lengths,
                    {{"run_transform, ns", run_transform, Cell::nanoseconds},
                     {"mflops", run_transform, Cell::mflops},
                     {"baseline build", baseline_run_transform, Cell::ratio},
                     {"faithful plan split, ns", plan_split, Cell::nanoseconds},
                     {"faithful plan interleaved, ns", plan_interleaved, Cell::nanoseconds},
                     {"accurate plan split, ns", accurate_split, Cell::nanoseconds},
                     {"FFTW split est.", fftw_split_estimate, Cell::ratio},
                     {"FFTW split meas.", fftw_split_measure, Cell::ratio},
                     {"FFTW inter. est.", fftw_interleaved_estimate, Cell::ratio},
                     {"FFTW inter. meas.", fftw_interleaved_measure, Cell::ratio},
                     {"GSL", gsl, Cell::ratio},
                     {"KissFFT", kissfft, Cell::ratio}});

    text += "Real series of 2N samples (ours: the transform of N packed points, then the real-series "
            "step), best time: ours in ns and mflops (2.5 · 2N log2 2N / µs), the real plan in ns, then "
            "FFTW's real-to-complex time over ours.\n\n";
    text += summary(table, RowKind::real, "2N real samples", real_lengths,
                    {{"run_transform + step, ns", run_transform_step, Cell::nanoseconds},
                     {"mflops", run_transform_step, Cell::mflops},
                     {"baseline build", baseline_run_transform_step, Cell::ratio},
                     {"real plan, ns", real_plan, Cell::nanoseconds},
                     {"FFTW r2c est.", fftw_r2c_estimate, Cell::ratio},
                     {"FFTW r2c meas.", fftw_r2c_measure, Cell::ratio}});

    if (!unserved.empty()) {
        text += "Lengths the engine does not serve (primes, products with large primes): the any-length "
                "plan (accurate), best time in ns and mflops, FFTW's interleaved estimate plan in ns and "
                "its time over the plan's.\n\n";
        // any_length_plan is both the first column and the reference of this kind, so the last
        // column is FFTW's time over that plan's: 3000 ns against 2000 ns reads 1.50.
        text += summary(table, RowKind::any_length, "n", unserved,
                        {{"any-length plan split, ns", any_length_plan, Cell::nanoseconds},
                         {"mflops", any_length_plan, Cell::mflops},
                         {"any-length plan interleaved, ns", any_length_interleaved, Cell::nanoseconds},
                         {"FFTW inter. est., ns", fftw_interleaved_estimate, Cell::nanoseconds},
                         {"FFTW inter. est. / plan", fftw_interleaved_estimate, Cell::ratio}});
    }

    if (!report.shapes.empty()) text += shapes_markdown(table, report.shapes);

    text += "Planning, best time in µs: creating and releasing a plan of this library; FFTW's planning "
            "and release, estimate plans from forgotten wisdom each time, measure plans once from "
            "forgotten wisdom (one planning, not repeated).\n\n";
    // The FFTW labels are the same as in the table of transforms; the kind alone makes these cells
    // show planning times instead of transform times.
    text += summary(table, RowKind::planning_complex, "n", complex_lengths,
                    {{"faithful plan", faithful_planning, Cell::microseconds},
                     {"accurate plan", accurate_planning, Cell::microseconds},
                     {"FFTW split est.", fftw_split_estimate, Cell::microseconds},
                     {"FFTW inter. est.", fftw_interleaved_estimate, Cell::microseconds},
                     {"FFTW split meas.", fftw_split_measure, Cell::microseconds},
                     {"FFTW inter. meas.", fftw_interleaved_measure, Cell::microseconds}});
    text += summary(table, RowKind::planning_real, "2N real samples", real_lengths,
                    {{"real plan", real_planning, Cell::microseconds},
                     {"FFTW r2c est.", fftw_r2c_estimate, Cell::microseconds},
                     {"FFTW r2c meas.", fftw_r2c_measure, Cell::microseconds}});
    // The same condition as for the any-length transforms above, so both tables appear or
    // disappear together.
    if (!unserved.empty()) {
        text += summary(table, RowKind::planning_any_length, "n", unserved,
                        {{"any-length plan", any_length_planning, Cell::microseconds},
                         {"FFTW inter. est.", fftw_interleaved_estimate, Cell::microseconds}});
    }

    text += goals_markdown(table, report);
    text += "Every row: best and median over the repetitions, ns per call.\n\n" + every_row(table);
    // The pointer is null unless the probe ran. The results belong to the caller and must outlive
    // this call.
    if (report.memory != nullptr) text += memory_markdown(*report.memory);
    return text;
}

// Writes to an open file and leaves it open; closing it is up to the caller. The heading and both
// row formats below must keep the same eight fields in the same order.
void write_csv(std::FILE* file, const RowTable& table) {
    std::fprintf(file, "kind,n,row,best_ns,median_ns,mflops,ratio_to_ours,status\n");
    for (const auto& row : table.rows()) {
        // The same rule as in every_row, so both outputs list the same rows.
        if (!row->timed() && row->status.empty()) continue;
        const std::string kind = kind_name(row->kind);
        const std::string n = row->shape.empty() ? std::to_string(row->n) : row->shape;
        const std::string label = csv_field(row->label);
        // A refused row leaves best_ns, median_ns, mflops and ratio_to_ours empty: the five commas
        // after the label enclose those four fields and lead to the status in the eighth.
        if (!row->status.empty()) {
            std::fprintf(file, "%s,%s,%s,,,,,%s\n", kind.c_str(), n.c_str(), label.c_str(),
                         csv_field(row->status).c_str());
            continue;
        }
        // Formatted before printing so that a NaN can be recognised by its dash and written as an
        // empty field, which a CSV reader can take as absent. This happens to the rate of planning
        // rows, and to the ratio when the reference row was not timed.
        const std::string rate = format("%.1f", mflops(*row));
        const std::string ratio = format("%.3f", ratio_to_ours(table, *row));
        std::fprintf(file, "%s,%s,%s,%.0f,%.0f,%s,%s,ok\n", kind.c_str(), n.c_str(), label.c_str(),
                     row->best_ns, row->median_ns, rate == missing ? "" : rate.c_str(),
                     ratio == missing ? "" : ratio.c_str());
    }
}

}  // namespace bench

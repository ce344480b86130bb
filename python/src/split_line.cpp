// The two-pass split of a long line: rotation tables, the choice of the
// split, and the three batches (columns, rows, copy back).
#include "split_line.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "worker_pool.h"

namespace mixedradix_python {

namespace {

constexpr std::int64_t split_length_minimum = 1 << 15;
constexpr std::int64_t split_workers_minimum = 4;
// The shorter factor of a split is at least this.
constexpr std::int64_t split_factor_minimum = 16;
// Columns per task of the first pass (wide: the rows lie far apart).
constexpr std::int64_t column_tile = 32;
// Rows per task of the second pass.
constexpr std::int64_t row_tile = 16;
// Tasks of the copy back.
constexpr std::int64_t copy_pieces = 64;
// Rotation factors come from a fine table of 2^fine_table_bits entries and a coarse one.
constexpr std::int64_t fine_table_bits = 10;
constexpr std::size_t rotation_cache_capacity = 8;

// The product a * b as (ar br - ai bi) + i (ar bi + ai br), without the
// infinity and NaN recovery of std::complex's operator.
inline std::complex<double> times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// exp(direction * 2 pi i m / n) for 0 <= m < n as the product of two table
// entries (m = coarse 2^fine_table_bits + fine), each the double nearest a
// long-double evaluation.
class rotation_table {
public:
    rotation_table(std::int64_t n, int direction) {
        const std::int64_t fine_count = std::int64_t{1} << fine_table_bits;
        const std::int64_t coarse_count = n / fine_count + 1;
        fine_.resize(static_cast<std::size_t>(fine_count));
        coarse_.resize(static_cast<std::size_t>(coarse_count));
        const long double turn = direction * 2 * 3.141592653589793238462643383279502884L / n;
        for (std::int64_t m = 0; m < fine_count; ++m) fine_[m] = polar(turn * m);
        for (std::int64_t c = 0; c < coarse_count; ++c) coarse_[c] = polar(turn * (c * fine_count % n));
    }

    std::complex<double> operator()(std::int64_t m) const {
        return times(coarse_[m >> fine_table_bits], fine_[m & ((std::int64_t{1} << fine_table_bits) - 1)]);
    }

private:
    static std::complex<double> polar(long double angle) {
        return {static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
    }
    std::vector<std::complex<double>> fine_, coarse_;
};

using shared_rotations = std::shared_ptr<const rotation_table>;

// The rotation table of (n, direction), kept for the next calls (a few at most).
shared_rotations rotations_for(std::int64_t n, int direction) {
    static std::mutex mutex;
    static auto* tables = new std::map<std::pair<std::int64_t, int>, shared_rotations>;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = tables->find({n, direction});
    if (found != tables->end()) return found->second;
    if (tables->size() >= rotation_cache_capacity) tables->clear();
    auto made = std::make_shared<const rotation_table>(n, direction);
    tables->emplace(std::make_pair(n, direction), made);
    return made;
}

bool served_directly(std::int64_t m) {
    const auto length = static_cast<std::int32_t>(m);
    return mixedradix_check(length, length, length, -1, MIXEDRADIX_ACCURATE) == MIXEDRADIX_OK;
}

}  // namespace

std::int64_t split_rows(std::int64_t n) {
    std::int64_t root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) --root;
    for (std::int64_t n1 = root; n1 >= split_factor_minimum; --n1) {
        if (n % n1 == 0 && served_directly(n1) && served_directly(n / n1)) return n1;
    }
    return 0;
}

bool splits_line(std::int64_t length, bool accurate, std::int64_t threads) {
    return accurate && threads >= split_workers_minimum && length >= split_length_minimum && split_rows(length) != 0;
}

void transform_split_line(std::complex<double>* x, std::int64_t n, std::int64_t n1, int direction,
                          std::int64_t threads, const lines_plan_function& plan_of) {
    const std::int64_t n2 = n / n1;
    const std::int64_t width = std::min(column_tile, n2);
    const std::int64_t column_tiles = (n2 + width - 1) / width;
    const std::int64_t last_width = n2 - (column_tiles - 1) * width;
    const std::int64_t rows_per_task = std::min(row_tile, n1);
    const std::int64_t row_tasks = (n1 + rows_per_task - 1) / rows_per_task;
    const std::int64_t last_rows = n1 - (row_tasks - 1) * rows_per_task;
    const shared_plan column_plan = plan_of(width, n1);
    const shared_plan last_column_plan = last_width == width ? column_plan : plan_of(last_width, n1);
    const shared_plan row_plan = plan_of(rows_per_task, n2);
    const shared_plan last_row_plan = last_rows == rows_per_task ? row_plan : plan_of(last_rows, n2);
    const shared_rotations rotation = rotations_for(n, direction);
    std::vector<std::vector<std::complex<double>>> scratch(static_cast<std::size_t>(threads));
    for (auto& lines : scratch) lines.resize(static_cast<std::size_t>(width * n1));
    std::unique_ptr<double[]> result(new double[static_cast<std::size_t>(2 * n)]);  // left uninitialized
    auto* out = reinterpret_cast<std::complex<double>*>(result.get());
    // Both factors are served directly: their plans need no work memory.
    auto execute = [](const shared_plan& plan, std::complex<double>* data) {
        mixedradix_execute_interleaved(plan.get(), reinterpret_cast<double*>(data));
    };

    // Columns: gathered into lines, transformed, rotated on the way back.
    run_batch(column_tiles, threads, [&](std::int64_t worker, std::int64_t tile) {
        std::complex<double>* lines = scratch[static_cast<std::size_t>(worker)].data();
        const std::int64_t w = tile == column_tiles - 1 ? last_width : width;
        const std::int64_t first = tile * width;
        for (std::int64_t j1 = 0; j1 < n1; ++j1) {
            for (std::int64_t c = 0; c < w; ++c) lines[c * n1 + j1] = x[j1 * n2 + first + c];
        }
        execute(w == width ? column_plan : last_column_plan, lines);
        std::int64_t m[column_tile] = {};  // (first + c) * k1 mod n
        for (std::int64_t k1 = 0; k1 < n1; ++k1) {
            std::complex<double>* row = x + k1 * n2 + first;
            for (std::int64_t c = 0; c < w; ++c) {
                row[c] = times(lines[c * n1 + k1], (*rotation)(m[c]));
                m[c] += first + c;
                if (m[c] >= n) m[c] -= n;
            }
        }
    });
    // Rows: transformed in place, then written out by columns.
    run_batch(row_tasks, threads, [&](std::int64_t, std::int64_t task) {
        const std::int64_t rows = task == row_tasks - 1 ? last_rows : rows_per_task;
        const std::int64_t first = task * rows_per_task;
        std::complex<double>* first_row = x + first * n2;
        execute(rows == rows_per_task ? row_plan : last_row_plan, first_row);
        for (std::int64_t k2 = 0; k2 < n2; ++k2) {
            for (std::int64_t r = 0; r < rows; ++r) out[k2 * n1 + first + r] = first_row[r * n2 + k2];
        }
    });
    const std::int64_t part = (n + copy_pieces - 1) / copy_pieces;
    run_batch(copy_pieces, threads, [&](std::int64_t, std::int64_t piece) {
        const std::int64_t from = std::min(n, piece * part), to = std::min(n, from + part);
        std::copy(out + from, out + to, x + from);
    });
}

}  // namespace mixedradix_python

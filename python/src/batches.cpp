// Batches of lines: groups of contiguous lines per engine call, column tiles
// gathered into lines, long lines split over threads, real-series lines.
#include "batches.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "plan_cache.h"
#include "split_line.h"
#include "worker_pool.h"

namespace mixedradix_python {

namespace {

// A call is served when stride * (total_count + span_count) fits in 31 bits.
constexpr std::int64_t extent_limit = INT32_MAX;
// Interleaved complex128 elements lie two doubles apart.
constexpr std::int64_t interleaved_stride = 2;
// Below this many complex elements per thread a batch is not worth another thread.
constexpr std::int64_t elements_per_thread_minimum = 1 << 13;
// Lines transformed by one call: about this many elements (a batch whose
// passes stay in cache), at least one line. Lines a multiple of 4 KiB long
// (256 complex128) map onto the same cache sets, so fewer of them go
// together: one 32 KiB group (measured per line of 1024 points: 7.8 us in
// groups of 2 lines, 10.8 in groups of 16; of 720 points, 6.1 us in groups
// of 22 lines, 6.6 in groups of 2).
constexpr std::int64_t line_group_elements = 1 << 14;
constexpr std::int64_t aligned_line_group_elements = 1 << 11;
constexpr std::int64_t cache_set_period = 256;
// Columns gathered into one batch of contiguous lines: four complex128, one
// 64-byte cache line of each row. Wider tiles were slower at power-of-two
// lengths (256 x 256: 0.82 ms for 16 columns, 0.51 ms for 4), whose gathered
// lines lie a multiple of 4 KiB apart and compete for the same cache sets.
constexpr std::int64_t column_tile = 4;

std::string too_large(std::int64_t length) {
    return "mixedradix: a transform of " + std::to_string(length) +
           " points exceeds the engine's 32-bit element numbers for interleaved data";
}

std::string refusal_message(std::int64_t length, int status) {
    std::string text = "mixedradix: the engine cannot transform length " + std::to_string(length) + ": " +
                       mixedradix_status_message(status);
    if (status == MIXEDRADIX_ERROR_PRIME_FACTOR || status == MIXEDRADIX_ERROR_SQUARE_FREE) {
        const std::int32_t next =
            next_supported_length(static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)));
        if (next > 0) text += " (pad to " + std::to_string(next) + ", see next_fast_len)";
    }
    return text;
}

unsigned plan_flags(bool accurate) {
    const unsigned mode = accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL;
    const unsigned any_length = engine_plans_any_length() ? static_cast<unsigned>(MIXEDRADIX_ANY_LENGTH) : 0u;
    return mode | any_length;
}

// Elements of the lines one call transforms.
std::int64_t group_elements(std::int64_t length) {
    return length % cache_set_period == 0 ? aligned_line_group_elements : line_group_elements;
}

// The plan of `lines` contiguous lines of `length` points, or the reason it
// cannot be had as an exception.
shared_plan lines_plan(std::int64_t lines, std::int64_t length, const transform_setting& setting) {
    const plan_key key{static_cast<std::int32_t>(lines * length), static_cast<std::int32_t>(length),
                       static_cast<std::int32_t>(length), static_cast<std::int16_t>(setting.direction),
                       plan_flags(setting.accurate)};
    auto [plan, status] = plans().get(key);
    if (!plan) {
        if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
        throw std::invalid_argument(refusal_message(length, status));
    }
    if (!mixedradix_plan_serves_interleaved(plan.get())) throw std::invalid_argument(too_large(length));
    return plan;
}

// Work memory for any-length plans run as a convolution: one buffer per
// thread, large enough for every plan of the batch (none for the others).
class work_buffers {
public:
    work_buffers(std::int64_t threads, std::initializer_list<const mixedradix_plan*> batch_plans)
        : work_buffers(threads, std::vector<const mixedradix_plan*>(batch_plans)) {}
    work_buffers(std::int64_t threads, const std::vector<const mixedradix_plan*>& batch_plans) {
        std::size_t doubles = 0;
        for (const mixedradix_plan* plan : batch_plans) doubles = std::max(doubles, mixedradix_plan_work_size(plan));
        if (doubles != 0) buffers_.assign(static_cast<std::size_t>(threads), std::vector<double>(doubles));
    }
    double* of(std::int64_t worker) {
        return buffers_.empty() ? nullptr : buffers_[static_cast<std::size_t>(worker)].data();
    }

private:
    std::vector<std::vector<double>> buffers_;
};

void execute(const shared_plan& plan, std::complex<double>* data, double* work) {
    mixedradix_execute_interleaved_with_work(plan.get(), reinterpret_cast<double*>(data), work);
}

// Threads worth using on `elements` complex elements.
std::int64_t threads_for(std::int64_t elements, std::int64_t workers) {
    return std::max<std::int64_t>(1, std::min(workers, elements / elements_per_thread_minimum));
}

// Transforms `outer` contiguous lines of `length` points: groups of whole
// lines small enough to stay in cache, one engine call each, spread over
// the threads.
void transform_lines(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t most,
                     const transform_setting& setting) {
    const std::int64_t group = std::clamp<std::int64_t>(group_elements(length) / length, 1, std::min(most, outer));
    const std::int64_t groups = (outer + group - 1) / group;
    const std::int64_t last_group = outer - (groups - 1) * group;
    const shared_plan full_plan = lines_plan(group, length, setting);
    const shared_plan last_plan = last_group == group ? full_plan : lines_plan(last_group, length, setting);
    const std::int64_t threads = std::min(groups, threads_for(outer * length, setting.workers));
    work_buffers work(threads, {full_plan.get(), last_plan.get()});
    run_batch(groups, threads, [&](std::int64_t worker, std::int64_t i) {
        execute(i == groups - 1 ? last_plan : full_plan, data + i * group * length, work.of(worker));
    });
}

// Transforms along a dimension with `inner` > 1 faster-varying elements: tiles
// of up to column_tile columns are gathered into contiguous lines, transformed
// in batches of lines as transform_lines groups them and scattered back
// (cache-friendly, and the tiles are independent tasks for the threads).
void transform_columns(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t inner,
                       std::int64_t most, const transform_setting& setting) {
    const std::int64_t width = std::min({column_tile, inner, most});
    const std::int64_t tiles = (inner + width - 1) / width;
    const std::int64_t last_width = inner - (tiles - 1) * width;
    const std::int64_t chunk = std::clamp<std::int64_t>(group_elements(length) / length, 1, width);
    // The plans of every count of lines executed at once: chunks of `chunk`
    // lines, then the rest of a tile.
    std::vector<shared_plan> plan_of(static_cast<std::size_t>(width + 1));
    for (const std::int64_t count : {chunk, width % chunk, last_width % chunk, std::min(chunk, last_width)}) {
        const auto index = static_cast<std::size_t>(count);
        if (count != 0 && !plan_of[index]) plan_of[index] = lines_plan(count, length, setting);
    }
    const std::int64_t tasks = outer * tiles;
    const std::int64_t threads = std::min(tasks, threads_for(outer * length * inner, setting.workers));
    std::vector<std::vector<std::complex<double>>> scratch(static_cast<std::size_t>(threads));
    for (auto& lines : scratch) lines.resize(static_cast<std::size_t>(width * length));
    std::vector<const mixedradix_plan*> used;
    for (const auto& plan : plan_of) if (plan) used.push_back(plan.get());
    work_buffers work(threads, used);
    run_batch(tasks, threads, [&](std::int64_t worker, std::int64_t i) {
        const std::int64_t o = i / tiles, tile = i % tiles;
        const std::int64_t w = tile == tiles - 1 ? last_width : width;
        std::complex<double>* base = data + o * length * inner + tile * width;
        std::complex<double>* lines = scratch[static_cast<std::size_t>(worker)].data();
        for (std::int64_t j = 0; j < length; ++j) {
            const std::complex<double>* row = base + j * inner;
            for (std::int64_t c = 0; c < w; ++c) lines[c * length + j] = row[c];
        }
        for (std::int64_t first = 0; first < w; first += chunk) {
            const std::int64_t count = std::min(chunk, w - first);
            execute(plan_of[static_cast<std::size_t>(count)], lines + first * length, work.of(worker));
        }
        for (std::int64_t j = 0; j < length; ++j) {
            std::complex<double>* row = base + j * inner;
            for (std::int64_t c = 0; c < w; ++c) row[c] = lines[c * length + j];
        }
    });
}

}  // namespace

bool engine_plans_any_length() {
    static const bool any_length =  // asked once: every transform's plan key needs it
        mixedradix_check(2, 2, 2, forward_direction, MIXEDRADIX_ANY_LENGTH) == MIXEDRADIX_OK;
    return any_length;
}

void transform_dimension(std::complex<double>* data, std::int64_t outer, std::int64_t length, std::int64_t inner,
                         const transform_setting& setting) {
    if (outer == 0 || inner == 0 || length == 1) return;  // no data, or the identity
    // Lines per call so that 2 * (total_count + span_count) stays within 31 bits.
    const std::int64_t most = extent_limit / (interleaved_stride * length) - 1;
    if (most < 1) throw std::invalid_argument(too_large(length));
    const std::int64_t threads = threads_for(outer * length * inner, setting.workers);
    if (inner == 1 && splits_line(length, setting.accurate, threads)) {
        const std::int64_t rows = split_rows(length);
        auto plan_of = [&](std::int64_t lines, std::int64_t line_length) {
            return lines_plan(lines, line_length, setting);
        };
        for (std::int64_t line = 0; line < outer; ++line) {
            transform_split_line(data + line * length, length, rows, setting.direction, threads, plan_of);
        }
        return;
    }
    if (inner == 1) {
        transform_lines(data, outer, length, most, setting);
    } else {
        transform_columns(data, outer, length, inner, most, setting);
    }
}

bool transform_real_series(std::complex<double>* data, std::int64_t lines, std::int64_t half_length,
                           const transform_setting& setting) {
    if (half_length < 2 || half_length > INT32_MAX) return false;
    const plan_key key{static_cast<std::int32_t>(half_length), static_cast<std::int32_t>(half_length),
                       real_series_span, static_cast<std::int16_t>(setting.direction),
                       setting.accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL};
    auto [plan, status] = plans().get(key);
    if (!plan) {
        if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
        return false;
    }
    if (!mixedradix_plan_serves_interleaved(plan.get())) return false;
    const std::int64_t line = half_length + 1;
    const std::int64_t threads = std::min(lines, threads_for(lines * line, setting.workers));
    work_buffers work(threads, {plan.get()});
    run_batch(lines, threads,
              [&](std::int64_t worker, std::int64_t i) { execute(plan, data + i * line, work.of(worker)); });
    return true;
}

}  // namespace mixedradix_python

// Batches of lines: groups of contiguous lines per engine call, column tiles
// gathered into lines, real-series lines; with workers, the engine's plans
// share them among the plan's threads (batches of groups or of lines, the
// passes of one long line, or the blocks and columns of a plan covering a
// dimension with others inside it).
#include "batches.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "plan_cache.h"
#include "transform/plan/engine_plan.h"

namespace mixedradix_python {

namespace {

// A call is served when stride * (total_count + span_count) fits in 31 bits.
constexpr std::int64_t extent_limit = INT32_MAX;
// Interleaved complex128 elements lie two doubles apart.
constexpr std::int64_t interleaved_stride = 2;
// Threads a plan runs on at most (mixedradix_plan_set_threads).
constexpr std::int64_t most_plan_threads = 256;
// Elements per thread of a call on a plan's threads: waking parked threads
// costs about as much as a few microseconds of work each, more on a busy
// machine (8 lines of 4096 points: 0.10 ms on one thread, 0.22 on two).
constexpr std::int64_t plan_thread_elements_minimum = 1 << 15;
// One transform has its passes shared, with a wait for every thread after
// each: from this many elements for a line (262144 points: 1.35 ms on one
// thread, 1.6 on two, 1.4 on four; 2^20: 12.8 ms, 10.3 on two, 7.6 on four),
// and for columns of a power-of-two length (ranges of columns through every
// pass; 512 x 512 along the first axis: 1.69 ms, 0.88 on four). Columns of
// other lengths stay on one thread there (720 x 1000 along the first axis:
// 3.8 ms, 4.3 to 5.4 on two).
constexpr std::int64_t line_pass_sharing_elements_minimum = 1 << 19;
constexpr std::int64_t column_pass_sharing_elements_minimum = 1 << 16;
// A plan covering several blocks (a dimension with others outside it) has
// them shared whole, each thread taking the same number, when they are a
// multiple of the threads or at least this many per thread.
constexpr std::int64_t blocks_per_thread_for_block_sharing = 4;
// Lines transformed by one call: about this many elements (a batch whose
// passes stay in cache), at least one line. Lines a multiple of 4 KiB long
// (256 complex128) map onto the same cache sets, so fewer of them go
// together: one 32 KiB group, and from 1024 points one line per call, as
// the engine itself splits a call of such rows (the reordering of a call of
// several lines exchanges each pair in every line). Measured per line,
// copy included, on a shared machine: 1024 points 6.8 us one per call, 7.7
// in pairs, 15 in groups of 16; 256 points 1.4 us alone, 1.2 in groups of
// 8; 720 points 6.1 us in groups of 22 lines, 6.6 in groups of 2.
constexpr std::int64_t line_group_elements = 1 << 14;
constexpr std::int64_t aligned_line_group_elements = 1 << 11;
constexpr std::int64_t cache_set_period = 256;
constexpr std::int64_t single_aligned_line_length = 1024;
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
    if (length % cache_set_period != 0) return line_group_elements;
    return length >= single_aligned_line_length ? length : aligned_line_group_elements;
}

// The plan of `lines` contiguous lines of `length` points on `threads`
// threads, or the reason it cannot be had as an exception; null when the
// system refused its threads.
shared_plan lines_plan(std::int64_t lines, std::int64_t length, const transform_setting& setting,
                       std::int64_t threads = 1) {
    const plan_key key{static_cast<std::int32_t>(lines * length), static_cast<std::int32_t>(length),
                       static_cast<std::int32_t>(length), static_cast<std::int16_t>(setting.direction),
                       plan_flags(setting.accurate), static_cast<std::int32_t>(threads)};
    auto [plan, status] = plans().get(key);
    if (!plan) {
        if (status == threads_refused) return nullptr;
        if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
        throw std::invalid_argument(refusal_message(length, status));
    }
    if (!mixedradix_plan_serves_interleaved(plan.get())) throw std::invalid_argument(too_large(length));
    return plan;
}

// Work memory for any-length plans run as a convolution: one buffer for
// each of `threads` threads, one after the other, large enough for every plan
// of the batch (none for the others). Buffers of the call's own: other
// threads running the same plans do not wait for them.
class work_buffer {
public:
    explicit work_buffer(std::initializer_list<const mixedradix_plan*> batch_plans, std::int64_t threads = 1)
        : work_buffer(std::vector<const mixedradix_plan*>(batch_plans), threads) {}
    explicit work_buffer(const std::vector<const mixedradix_plan*>& batch_plans, std::int64_t threads = 1) {
        std::size_t doubles = 0;
        for (const mixedradix_plan* plan : batch_plans) doubles = std::max(doubles, mixedradix_plan_work_size(plan));
        buffer_.resize(doubles * static_cast<std::size_t>(threads));
    }
    double* data() { return buffer_.empty() ? nullptr : buffer_.data(); }

private:
    std::vector<double> buffer_;
};

void execute(const shared_plan& plan, std::complex<double>* data, double* work) {
    mixedradix_execute_interleaved_with_work(plan.get(), reinterpret_cast<double*>(data), work);
}

// Lines per group of `outer` contiguous lines of `length` points: about
// group_elements, at least one line, at most `most` (one call's extent).
std::int64_t lines_per_group(std::int64_t outer, std::int64_t length, std::int64_t most) {
    return std::clamp<std::int64_t>(group_elements(length) / length, 1, std::min(most, outer));
}

// Copies `elements` complex elements from source to data (null source: none).
void copy_elements(const std::complex<double>* source, std::complex<double>* data, std::int64_t elements) {
    if (source != nullptr) std::memcpy(data, source, sizeof(std::complex<double>) * static_cast<std::size_t>(elements));
}

// Multiplies the real and imaginary parts of `elements` complex elements
// by scale apart (1: leaves them), as numpy's product of the doubles does.
void scale_elements(std::complex<double>* data, std::int64_t elements, double scale) {
    if (scale == 1.0) return;
    double* parts = reinterpret_cast<double*>(data);
    for (std::int64_t i = 0; i < interleaved_stride * elements; ++i) parts[i] *= scale;
}

// Transforms `outer` contiguous lines of `length` points: groups of whole
// lines small enough to stay in cache, one engine call each, each group
// first copied from `source` (null: in place) and afterwards multiplied by
// `scale` while it is in cache.
void transform_lines(const std::complex<double>* source, std::complex<double>* data, std::int64_t outer,
                     std::int64_t length, std::int64_t most, const transform_setting& setting, double scale = 1.0) {
    const std::int64_t group = lines_per_group(outer, length, most);
    const std::int64_t groups = (outer + group - 1) / group;
    const std::int64_t last_group = outer - (groups - 1) * group;
    const shared_plan full_plan = lines_plan(group, length, setting);
    const shared_plan last_plan = last_group == group ? full_plan : lines_plan(last_group, length, setting);
    work_buffer work({full_plan.get(), last_plan.get()});
    for (std::int64_t i = 0; i < groups; ++i) {
        const std::int64_t first = i * group * length;
        const std::int64_t elements = (i == groups - 1 ? last_group : group) * length;
        copy_elements(source == nullptr ? nullptr : source + first, data + first, elements);
        execute(i == groups - 1 ? last_plan : full_plan, data + first, work.data());
        scale_elements(data + first, elements, scale);
    }
}

// Transforms along a dimension with `inner` > 1 faster-varying elements: tiles
// of up to column_tile columns are gathered into contiguous lines, transformed
// in batches of lines as transform_lines groups them and scattered back
// (cache-friendly).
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
    std::vector<std::complex<double>> lines(static_cast<std::size_t>(width * length));
    std::vector<const mixedradix_plan*> used;
    for (const auto& plan : plan_of) if (plan) used.push_back(plan.get());
    work_buffer work(used);
    for (std::int64_t i = 0; i < outer * tiles; ++i) {
        const std::int64_t o = i / tiles, tile = i % tiles;
        const std::int64_t w = tile == tiles - 1 ? last_width : width;
        std::complex<double>* base = data + o * length * inner + tile * width;
        for (std::int64_t j = 0; j < length; ++j) {
            const std::complex<double>* row = base + j * inner;
            for (std::int64_t c = 0; c < w; ++c) lines[c * length + j] = row[c];
        }
        for (std::int64_t first = 0; first < w; first += chunk) {
            const std::int64_t count = std::min(chunk, w - first);
            execute(plan_of[static_cast<std::size_t>(count)], lines.data() + first * length, work.data());
        }
        for (std::int64_t j = 0; j < length; ++j) {
            std::complex<double>* row = base + j * inner;
            for (std::int64_t c = 0; c < w; ++c) row[c] = lines[c * length + j];
        }
    }
}

// Threads worth giving `tasks` independent calls (lines or groups of them,
// taken by whichever thread is free) of `elements` complex elements in all;
// one task has its passes shared from `pass_sharing_minimum` elements (0:
// never). 1: the caller alone, where more were measured slower.
std::int64_t batch_threads(std::int64_t tasks, std::int64_t elements, std::int64_t pass_sharing_minimum,
                           std::int64_t workers) {
    const std::int64_t most = std::min({workers, most_plan_threads, elements / plan_thread_elements_minimum});
    if (most < 2) return 1;
    if (tasks >= 2) return std::min(most, tasks);
    return pass_sharing_minimum > 0 && elements >= pass_sharing_minimum ? most : 1;
}

// Threads worth giving a plan of `blocks` blocks of `length` x `inner`
// elements, the engine's split of them: equal shares of whole blocks, or
// (fewer blocks) ranges of columns through the passes of a power-of-two
// length; 1 otherwise.
std::int64_t block_threads(std::int64_t blocks, std::int64_t length, std::int64_t inner, std::int64_t workers) {
    const std::int64_t elements = blocks * length * inner;
    const std::int64_t most = std::min({workers, most_plan_threads, elements / plan_thread_elements_minimum});
    if (most < 2) return 1;
    if (blocks >= blocks_per_thread_for_block_sharing * most) return most;
    for (std::int64_t threads = std::min(most, blocks); threads >= 2; --threads) {
        if (blocks % threads == 0) return threads;
    }
    const bool power_of_two = (length & (length - 1)) == 0;
    return power_of_two && elements >= column_pass_sharing_elements_minimum ? most : 1;
}

// Whether the engine's passes serve `length` (not a convolution, whose
// plans keep every call on the caller).
bool passes_serve(std::int64_t length, bool accurate) {
    const auto n = static_cast<std::int32_t>(length);
    return mixedradix_check(n, n, n, forward_direction, accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL) ==
           MIXEDRADIX_OK;
}

// The batch on the plan's threads, each array first copied from `source`
// (null: in place) by the thread that transforms it.
void execute_batch(const shared_plan& plan, const std::complex<double>* source, std::complex<double>* data,
                   std::int64_t count, std::int64_t distance, double* work) {
    auto* parts = reinterpret_cast<double*>(data);
    engine::execute_batch_from(*plan, reinterpret_cast<const double*>(source), parts, parts + 1, interleaved_stride,
                               count, interleaved_stride * distance, work);
}

// transform_lines on a plan's threads: the groups of lines as one batch, a
// last shorter group after it (one group: its passes shared), each group
// first copied from `source` (null: in place) by the thread transforming it,
// so a fresh output is first touched by every thread. False, touching
// nothing, when threads would not pay or the system refused them.
bool transform_lines_on_threads(const std::complex<double>* source, std::complex<double>* data, std::int64_t outer,
                                std::int64_t length, std::int64_t most, const transform_setting& setting) {
    const std::int64_t group = lines_per_group(outer, length, most);
    const std::int64_t groups = (outer + group - 1) / group;
    const std::int64_t last_group = outer - (groups - 1) * group;
    const std::int64_t pass_sharing = passes_serve(length, setting.accurate) ? line_pass_sharing_elements_minimum : 0;
    const std::int64_t threads = batch_threads(groups, outer * length, pass_sharing, setting.workers);
    if (threads < 2) return false;
    const shared_plan full_plan = lines_plan(group, length, setting, threads);
    if (!full_plan) return false;
    const shared_plan last_plan = last_group == group ? nullptr : lines_plan(last_group, length, setting);
    work_buffer work({full_plan.get(), last_plan.get()}, threads);
    const std::int64_t full_groups = last_plan ? groups - 1 : groups;
    execute_batch(full_plan, source, data, full_groups, group * length, work.data());
    if (last_plan) {
        const std::int64_t first = full_groups * group * length;
        copy_elements(source == nullptr ? nullptr : source + first, data + first, last_group * length);
        execute(last_plan, data + first, work.data());
    }
    return true;
}

// Transforms along a dimension with `inner` > 1 faster-varying elements on
// the threads of plans that each cover whole blocks of length x inner
// elements (strided lines: the bits of the gathered ones). False, touching
// nothing, when threads would not pay or the system refused them.
bool transform_columns_on_threads(std::complex<double>* data, std::int64_t outer, std::int64_t length,
                                  std::int64_t inner, const transform_setting& setting) {
    const std::int64_t block = length * inner;
    const std::int64_t most_blocks = extent_limit / (interleaved_stride * block) - 1;
    if (most_blocks < 1 || !passes_serve(length, setting.accurate)) return false;
    const std::int64_t per_call = std::min(outer, most_blocks);
    const std::int64_t calls = (outer + per_call - 1) / per_call;
    const std::int64_t last_call = outer - (calls - 1) * per_call;
    const std::int64_t threads = block_threads(per_call, length, inner, setting.workers);
    if (threads < 2) return false;
    auto plan_of = [&](std::int64_t blocks) -> shared_plan {
        const plan_key key{static_cast<std::int32_t>(blocks * block), static_cast<std::int32_t>(length),
                           static_cast<std::int32_t>(block), static_cast<std::int16_t>(setting.direction),
                           plan_flags(setting.accurate), static_cast<std::int32_t>(threads)};
        auto [plan, status] = plans().get(key);
        if (!plan && status != threads_refused) throw std::bad_alloc();  // the length and extent were checked
        return plan;
    };
    const shared_plan full_plan = plan_of(per_call);
    const shared_plan last_plan = last_call == per_call ? full_plan : plan_of(last_call);
    if (!full_plan || !last_plan) return false;
    for (std::int64_t c = 0; c < calls; ++c) {
        execute(c == calls - 1 ? last_plan : full_plan, data + c * per_call * block, nullptr);
    }
    return true;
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
    if (inner == 1) {
        if (setting.workers > 1 && transform_lines_on_threads(nullptr, data, outer, length, most, setting)) return;
        transform_lines(nullptr, data, outer, length, most, setting);
    } else {
        if (setting.workers > 1 && transform_columns_on_threads(data, outer, length, inner, setting)) return;
        transform_columns(data, outer, length, inner, most, setting);
    }
}

void transform_dimension_from(const std::complex<double>* source, std::complex<double>* data, std::int64_t outer,
                              std::int64_t length, std::int64_t inner, const transform_setting& setting,
                              double scale) {
    const std::int64_t most = extent_limit / (interleaved_stride * length) - 1;
    const std::int64_t elements = outer * length * inner;
    if (inner == 1 && outer > 0 && length > 1 && most >= 1) {  // each group copied (and scaled) while in cache
        if (setting.workers > 1 && transform_lines_on_threads(source, data, outer, length, most, setting)) {
            scale_elements(data, elements, scale);
            return;
        }
        transform_lines(source, data, outer, length, most, setting, scale);
        return;
    }
    copy_elements(source, data, elements);
    transform_dimension(data, outer, length, inner, setting);
    scale_elements(data, elements, scale);
}

namespace {

// Line i's 2 * half_length samples of `halved_source` (null: none), halved
// (exactly), packed two to an element into data's line i of half_length + 1
// elements, the last element zero.
void pack_halved(const double* halved_source, std::complex<double>* data, std::int64_t i, std::int64_t half_length) {
    if (halved_source == nullptr) return;
    constexpr double half = 0.5;
    const double* from = halved_source + i * 2 * half_length;
    double* to = reinterpret_cast<double*>(data + i * (half_length + 1));
    for (std::int64_t k = 0; k < 2 * half_length; ++k) to[k] = from[k] * half;
    to[2 * half_length] = 0.0;
    to[2 * half_length + 1] = 0.0;
}

// What pack_line reads: the lines' samples, the packed lines and their half length.
struct halved_lines {
    const double* source;
    std::complex<double>* data;
    std::int64_t half_length;
};

// pack_halved of line i, on the thread of the batch about to transform it.
void pack_line(void* context, std::int64_t i) {
    const auto& lines = *static_cast<const halved_lines*>(context);
    pack_halved(lines.source, lines.data, i, lines.half_length);
}

}  // namespace

bool transform_real_series(std::complex<double>* data, std::int64_t lines, std::int64_t half_length,
                           const transform_setting& setting, const double* halved_source) {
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
    const std::int64_t pass_sharing =
        passes_serve(half_length, setting.accurate) ? line_pass_sharing_elements_minimum : 0;
    const std::int64_t threads =
        setting.workers > 1 ? batch_threads(lines, lines * half_length, pass_sharing, setting.workers) : 1;
    if (threads > 1) {  // the lines as one batch on a plan's threads (one line: its passes shared),
        plan_key threaded = key;  // each line packed by the thread transforming it
        threaded.threads = static_cast<std::int32_t>(threads);
        auto [on_threads, threads_status] = plans().get(threaded);
        if (on_threads) {
            work_buffer work({on_threads.get()}, threads);
            halved_lines packing{halved_source, data, half_length};
            auto* parts = reinterpret_cast<double*>(data);
            engine::execute_batch_prepared(*on_threads, halved_source == nullptr ? nullptr : pack_line, &packing, parts,
                                           parts + 1, interleaved_stride, lines, interleaved_stride * line,
                                           work.data());
            return true;
        }
        if (threads_status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
    }
    work_buffer work({plan.get()});
    for (std::int64_t i = 0; i < lines; ++i) {  // each line packed while in cache
        pack_halved(halved_source, data, i, half_length);
        execute(plan, data + i * line, work.data());
    }
    return true;
}

}  // namespace mixedradix_python

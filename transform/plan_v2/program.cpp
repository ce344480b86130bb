// The steps of a complex layout. A dimension whose output stride, with the
// strides of the dimensions nested in it, makes blocks the engine addresses
// (run_transform's [outer][length][inner] at one element stride) runs in
// place on the output array, once per index of the other dimensions; any
// other dimension (a negative stride, a gap below it, a stride beyond the
// engine's) runs as blocks of lines gathered into the work buffer.
#include "transform/plan_v2/program.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "transform/convolution/chirp_plan.h"
#include "transform/plan_v2/odometer.h"
#include "transform/threads/pool_transform.h"
#include "transform/threads/thread_pool.h"

namespace engine {

namespace layered {

LayeredTuning layered_tuning{std::numeric_limits<int32_t>::max(), std::numeric_limits<int16_t>::max() / 2,
                             1024, 4096};

int engine_plan_for(std::vector<mixedradix_plan*>& owned, int64_t total, int64_t length, int64_t span,
                    int64_t stride, int sign, unsigned engine_flags, const mixedradix_plan** made) {
    const auto direction = static_cast<int16_t>(sign * stride);
    for (const mixedradix_plan* p : owned) {
        if (p->total_count == total && p->length == length && p->span_count == span && p->direction == direction) {
            *made = p;
            return MIXEDRADIX_OK;
        }
    }
    mixedradix_plan* plan = nullptr;
    const int status = create_strided_plan(&plan, static_cast<int32_t>(total), static_cast<int32_t>(length),
                                           static_cast<int32_t>(span), direction, engine_flags);
    // The layer keeps counts and strides within the engine's rules, so a
    // refusal of the arguments can only be a length beyond the longest the
    // engine (or its convolution) takes.
    if (status == MIXEDRADIX_ERROR_ARGUMENTS) return MIXEDRADIX_ERROR_TOO_LARGE;
    if (status != MIXEDRADIX_OK) return status;
    if (!plan->serves_interleaved) {
        destroy_plan(plan);
        return MIXEDRADIX_ERROR_TOO_LARGE;
    }
    try {
        owned.push_back(plan);
    } catch (...) {
        destroy_plan(plan);
        return MIXEDRADIX_ERROR_MEMORY;
    }
    *made = plan;
    return MIXEDRADIX_OK;
}

int make_block_run(BlockRun& run, std::vector<mixedradix_plan*>& owned, int64_t blocks, int64_t length,
                   int64_t span, int64_t stride, int sign, unsigned engine_flags) {
    // An interleaved call reaches 2 * stride * (total + span) doubles
    // (divided in turn: the product may pass 64 bits).
    if (stride > layered_tuning.stride_limit) return MIXEDRADIX_ERROR_TOO_LARGE;
    const int64_t most_blocks = layered_tuning.extent_limit / 2 / stride / span - 1;
    if (most_blocks < 1) return MIXEDRADIX_ERROR_TOO_LARGE;
    run = BlockRun{};
    run.blocks = blocks;
    run.span = span;
    run.stride = stride;
    run.per_call = std::min(blocks, most_blocks);
    int status = engine_plan_for(owned, run.per_call * span, length, span, stride, sign, engine_flags, &run.plan);
    if (status == MIXEDRADIX_OK && run.plan->chirp != nullptr && run.per_call > 1) {
        // The convolution runs all the blocks of its plan: one a call.
        run.per_call = 1;
        status = engine_plan_for(owned, span, length, span, stride, sign, engine_flags, &run.plan);
    }
    return status;
}

void run_blocks(const BlockRun& run, Data at, ThreadPool* pool, double* work, int64_t blocks) {
    if (run.plan == nullptr) return;  // nothing to transform: lines of one point
    if (blocks < 0) blocks = run.blocks;
    const int step = static_cast<int>(at.scale);
    const int64_t block_elements = run.span * run.stride;
    // One call over many blocks makes every pass sweep all of them: on one
    // thread the blocks go a cache's worth a call, on the plan's threads the
    // largest calls, which the engine shares out among them. The same bits
    // either way: a call on some of a plan's blocks is how its threads run.
    int64_t per_call = std::clamp<int64_t>(layered_tuning.call_elements / run.span, 1, run.per_call);
    if (pool != nullptr && pool_pays(static_cast<int32_t>(run.per_call * run.span))) per_call = run.per_call;
    for (int64_t done = 0; done < blocks; done += per_call) {
        const int64_t count = std::min(per_call, blocks - done);
        const Data here = at.at(done * block_elements);
        run_planned(*run.plan, here.re, here.im, step, pool, work, static_cast<int32_t>(count * run.span));
    }
}

std::size_t engine_work_doubles(const std::vector<mixedradix_plan*>& owned) {
    std::size_t most = 0;
    for (const mixedradix_plan* p : owned) {
        if (p->chirp != nullptr) most = std::max(most, chirp_work_size(p->chirp));
    }
    return most;
}

namespace {

// The dimensions nested around `dim` in the output: below it, one whose
// length times stride is the stride of the one above; above it, one whose
// stride is the length times stride of the one below. Every stride in the
// chain is positive. Marks the members; gives the lowest stride and the
// element counts below (inner) and above (outer) `dim`.
struct Chain {
    bool member[most_dims] = {};
    int64_t stride = 0;
    int64_t inner = 1;
    int64_t outer = 1;
};

int nested_below(const Layout& l, const Chain& chain, int64_t stride) {
    for (int k = 0; k < l.count; ++k) {
        if (!chain.member[k] && l.os[k] > 0 && l.os[k] * l.n[k] == stride) return k;
    }
    return -1;
}

int nested_above(const Layout& l, const Chain& chain, int64_t reach) {
    for (int k = 0; k < l.count; ++k) {
        if (!chain.member[k] && l.os[k] == reach) return k;
    }
    return -1;
}

Chain chain_through(const Layout& l, int dim) {
    Chain chain;
    chain.member[dim] = true;
    chain.stride = l.os[dim];
    for (int k = nested_below(l, chain, chain.stride); k >= 0; k = nested_below(l, chain, chain.stride)) {
        chain.member[k] = true;
        chain.stride = l.os[k];
        chain.inner *= l.n[k];
    }
    int64_t reach = l.os[dim] * l.n[dim];
    for (int k = nested_above(l, chain, reach); k >= 0; k = nested_above(l, chain, reach)) {
        chain.member[k] = true;
        chain.outer *= l.n[k];
        reach = l.os[k] * l.n[k];
    }
    return chain;
}

// The dimensions other than `dim`, outermost (largest output stride) first:
// the order the loops and the gathered lines run in.
int others_by_stride(const Layout& l, int dim, const bool* skip, int* out) {
    int count = 0;
    for (int k = 0; k < l.count; ++k) {
        if (k != dim && (skip == nullptr || !skip[k])) out[count++] = k;
    }
    order_by_stride(out, count, l.os);
    return count;
}

// A direct step when the chain's stride and extent suit the engine.
bool try_direct(Step& step, const Layout& l, int dim, int sign, unsigned engine_flags,
                std::vector<mixedradix_plan*>& owned, int* status) {
    if (l.os[dim] <= 0) return false;
    const Chain chain = chain_through(l, dim);
    const int64_t span = l.n[dim] * chain.inner;
    *status = make_block_run(step.run, owned, chain.outer, l.n[dim], span, chain.stride, sign, engine_flags);
    if (*status == MIXEDRADIX_ERROR_TOO_LARGE) {
        *status = MIXEDRADIX_OK;
        return false;
    }
    bool skip[most_dims];
    std::copy(chain.member, chain.member + most_dims, skip);
    step.loop_count = others_by_stride(l, dim, skip, step.loop_dims);
    return true;
}

// A buffered step: as many lines a block as fit layered_tuning.block_elements
// (at least one), lines back to back in the block.
int make_buffered(Step& step, const Layout& l, int dim, int sign, unsigned engine_flags,
                  std::vector<mixedradix_plan*>& owned) {
    const int64_t n = l.n[dim];
    int64_t lines = 1;
    for (int k = 0; k < l.count; ++k) {
        if (k != dim) lines *= l.n[k];
    }
    step.buffered = true;
    step.lines_per_block = std::clamp<int64_t>(layered_tuning.block_elements / n, 1, lines);
    step.loop_count = others_by_stride(l, dim, nullptr, step.loop_dims);
    return make_block_run(step.run, owned, step.lines_per_block, n, n, 1, sign, engine_flags);
}

}  // namespace

int build_program(Program& program, const Layout& layout, int sign, unsigned engine_flags,
                  std::vector<mixedradix_plan*>& owned) {
    program.layout = layout;
    program.steps.clear();
    program.work_doubles = 0;
    program.same_strides = true;
    for (int k = 0; k < layout.count; ++k) program.same_strides = program.same_strides && layout.is[k] == layout.os[k];
    for (int dim = 0; dim < layout.rank; ++dim) {
        Step step;
        step.dim = dim;
        int status = MIXEDRADIX_OK;
        if (!try_direct(step, layout, dim, sign, engine_flags, owned, &status)) {
            if (status == MIXEDRADIX_OK) status = make_buffered(step, layout, dim, sign, engine_flags, owned);
            if (status == MIXEDRADIX_OK) {
                program.work_doubles =
                    std::max(program.work_doubles, static_cast<std::size_t>(2 * layout.n[dim] * step.lines_per_block));
            }
        }
        if (status != MIXEDRADIX_OK) return status;
        program.steps.push_back(step);
    }
    return MIXEDRADIX_OK;
}

namespace {

// The odometer over a step's loop dimensions: offsets in `from` by
// from_strides, in the output by the layout's output strides.
Odometer loops_of(const Step& step, const Layout& l, const int64_t* from_strides) {
    Odometer od;
    for (int i = 0; i < step.loop_count; ++i) {
        const int k = step.loop_dims[i];
        od.add(l.n[k], from_strides[k], l.os[k]);
    }
    return od;
}

void run_direct(const Step& step, const Layout& l, Data out, ThreadPool* pool, double* line_work) {
    Odometer od = loops_of(step, l, l.os);
    do {
        run_blocks(step.run, out.at(od.offset_b()), pool, line_work);
    } while (od.advance());
}

// Gathers `count` lines into `block` (interleaved, line after line); the
// odometer moves past them.
void gather(Odometer& od, int64_t count, int64_t n, ConstData in, int64_t in_stride, double* block) {
    for (int64_t b = 0; b < count; ++b, od.advance()) {
        const double* re = in.re + od.offset_a() * in.scale;
        const double* im = in.im + od.offset_a() * in.scale;
        const int64_t step = in_stride * in.scale;
        double* to = block + 2 * b * n;
        for (int64_t j = 0; j < n; ++j) {
            to[2 * j] = re[j * step];
            to[2 * j + 1] = im[j * step];
        }
    }
}

void scatter(Odometer& od, int64_t count, int64_t n, const double* block, Data out, int64_t out_stride) {
    for (int64_t b = 0; b < count; ++b, od.advance()) {
        double* re = out.re + od.offset_b() * out.scale;
        double* im = out.im + od.offset_b() * out.scale;
        const int64_t step = out_stride * out.scale;
        const double* from = block + 2 * b * n;
        for (int64_t j = 0; j < n; ++j) {
            re[j * step] = from[2 * j];
            im[j * step] = from[2 * j + 1];
        }
    }
}

// Every line of the step's dimension, from `in` (strides in_strides) to `out`
// (the output strides), through blocks in `work`. In place when in and out
// are the same parts and strides: each block is read before it is written.
void run_buffered(const Step& step, const Layout& l, ConstData in, const int64_t* in_strides, Data out,
                  double* work, double* line_work) {
    const int dim = step.dim;
    const int64_t n = l.n[dim];
    Odometer od = loops_of(step, l, in_strides);
    const int64_t lines = od.positions();
    for (int64_t first = 0; first < lines; first += step.lines_per_block) {
        const int64_t count = std::min(step.lines_per_block, lines - first);
        Odometer at_block = od;
        gather(od, count, n, in, in_strides[dim], work);
        run_blocks(step.run, Data{work, work + 1, 2}, nullptr, line_work, count);
        scatter(at_block, count, n, work, out, l.os[dim]);
    }
}

}  // namespace

namespace {

// True when `next` transforms blocks lying inside the blocks of `step`, both
// direct steps over the whole array at once (no loop dimensions) of the
// served passes: the faster dimensions of a contiguous array, as the rows of
// a volume lie in its planes. A block of `step` then holds whole blocks of
// `next`.
bool nests_next(const Step& step, const Step& next) {
    const BlockRun& a = step.run;
    const BlockRun& b = next.run;
    return !step.buffered && !next.buffered && step.loop_count == 0 && next.loop_count == 0 &&
           a.plan != nullptr && b.plan != nullptr && a.plan->chirp == nullptr && b.plan->chirp == nullptr &&
           a.stride == b.stride && a.span % b.span == 0 && a.blocks * a.span == b.blocks * b.span;
}

// Whole blocks of the first step go to the threads when they split evenly
// enough (as the engine shares a call's blocks): a multiple of the threads,
// or at least this many per thread.
constexpr int64_t nested_blocks_per_thread_for_any_split = 4;

// Runs steps[0 .. count - 1], each nested in the one before (nests_next),
// block of the first step by block: every step on one block before the
// next block, so that the faster dimensions find the block in the cache
// instead of sweeping the array once each. On the pool the blocks go to
// the threads, each block on one thread, in the calls one thread makes (a
// step's call on some of its blocks gives their bits). False when the
// blocks are too few to share (the caller runs the steps one by one).
bool run_nested(const Step* steps, int count, Data out, ThreadPool* pool) {
    const BlockRun& first = steps[0].run;
    const int64_t blocks = first.blocks;
    // Small arrays stay on the calling thread, as a step of their own would.
    if (pool != nullptr && !pool_pays(static_cast<int32_t>(std::min<int64_t>(
                               blocks * first.span, std::numeric_limits<int32_t>::max())))) {
        pool = nullptr;
    }
    const int threads = pool == nullptr ? 1 : pool->threads();
    if (threads == 1 ? first.blocks * first.span <= block_tuning.cached_elements
                     : blocks < threads || (blocks % threads != 0 &&
                                            blocks < nested_blocks_per_thread_for_any_split * threads)) {
        return false;
    }
    const int64_t block_elements = first.span * first.stride;
    const int64_t tasks = std::min<int64_t>(blocks, ThreadPool::most_tasks);
    auto task = [&](int32_t t) {
        for (int64_t b = blocks * t / tasks; b < blocks * (t + 1) / tasks; ++b) {
            const Data here = out.at(b * block_elements);
            for (int k = 0; k < count; ++k) {
                // Served passes only (nests_next): no any-length work.
                run_blocks(steps[k].run, here, nullptr, nullptr, first.span / steps[k].run.span);
            }
        }
    };
    if (threads == 1) {
        for (int32_t t = 0; t < tasks; ++t) task(t);
    } else {
        pool->run(static_cast<int32_t>(tasks), task);
    }
    return true;
}

}  // namespace

void copy_layout(const Layout& layout, ConstData in, const int64_t* in_strides, Data out,
                 const int64_t* out_strides) {
    // Outermost output stride first; nested runs merged so that the last
    // dimension is as long as can be.
    int order[most_dims];
    int count = 0;
    for (int k = 0; k < layout.count; ++k) order[count++] = k;
    order_by_stride(order, count, out_strides);
    int64_t n[most_dims], a[most_dims], b[most_dims];
    int merged = 0;
    for (int i = 0; i < count; ++i) {
        const int k = order[i];
        if (merged > 0 && a[merged - 1] == layout.n[k] * in_strides[k] && b[merged - 1] == layout.n[k] * out_strides[k]) {
            n[merged - 1] *= layout.n[k];
            a[merged - 1] = in_strides[k];
            b[merged - 1] = out_strides[k];
            continue;
        }
        n[merged] = layout.n[k];
        a[merged] = in_strides[k];
        b[merged] = out_strides[k];
        ++merged;
    }
    const int64_t run = merged == 0 ? 1 : n[merged - 1];
    const int64_t run_in = merged == 0 ? 1 : a[merged - 1];
    const int64_t run_out = merged == 0 ? 1 : b[merged - 1];
    Odometer od;
    for (int i = 0; i + 1 < merged; ++i) od.add(n[i], a[i], b[i]);
    const bool contiguous = run_in == 1 && run_out == 1 && in.scale == out.scale;
    do {
        const int64_t from = od.offset_a() * in.scale;
        const int64_t to = od.offset_b() * out.scale;
        if (contiguous && in.scale == 2) {
            std::memcpy(out.re + to, in.re + from, sizeof(double) * 2 * static_cast<std::size_t>(run));
        } else if (contiguous) {
            std::memcpy(out.re + to, in.re + from, sizeof(double) * static_cast<std::size_t>(run));
            std::memcpy(out.im + to, in.im + from, sizeof(double) * static_cast<std::size_t>(run));
        } else {
            for (int64_t j = 0; j < run; ++j) {
                out.re[to + j * run_out * out.scale] = in.re[from + j * run_in * in.scale];
                out.im[to + j * run_out * out.scale] = in.im[from + j * run_in * in.scale];
            }
        }
    } while (od.advance());
}

void run_program(const Program& program, ConstData in, const int64_t* in_strides, Data out, bool in_place,
                 ThreadPool* pool, double* work) {
    const Layout& l = program.layout;
    double* line_work = work + program.work_doubles;
    std::size_t first = 0;
    if (!in_place) {
        if (!program.steps.empty() && program.steps[0].buffered) {
            run_buffered(program.steps[0], l, in, in_strides, out, work, line_work);
            first = 1;
        } else {
            copy_layout(l, in, in_strides, out, l.os);
        }
    }
    const ConstData out_as_in{out.re, out.im, out.scale};
    for (std::size_t i = first; i < program.steps.size(); ++i) {
        const Step& step = program.steps[i];
        std::size_t nested = 1;
        while (i + nested < program.steps.size() && nests_next(program.steps[i + nested - 1], program.steps[i + nested])) {
            ++nested;
        }
        if (nested > 1 && run_nested(&program.steps[i], static_cast<int>(nested), out, pool)) {
            i += nested - 1;
            continue;
        }
        if (step.buffered) {
            run_buffered(step, l, out_as_in, l.os, out, work, line_work);
        } else {
            run_direct(step, l, out, pool, line_work);
        }
    }
}

}  // namespace layered

}  // namespace engine

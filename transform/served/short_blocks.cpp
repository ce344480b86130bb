// Plans whose every transform is one short-kernel call: the record of a
// length only a kernel serves, and the calls over a plan's blocks and columns.
#include <algorithm>
#include <new>

#include "transform/served/plan_internal.h"
#include "transform/threads/thread_pool.h"

namespace engine {

namespace {

// The transforms of a call: `units` of them, unit u being column u %
// columns of block u / columns; element j of a unit `point` doubles after
// element j - 1. With column kernels (neighbouring columns column_doubles
// apart: element stride 1), the columns of a block go two at a time, the
// odd last column of a block or a unit range alone.
struct ShortCall {
    ShortKernel kernel;
    ShortColumnKernel column_kernel;  // or null
    double* first;   // the real parts
    double* second;  // the imaginary parts
    int64_t columns;
    int64_t block_doubles;
    int64_t column_doubles;
    std::ptrdiff_t point;

    void run(int64_t unit_begin, int64_t unit_end) const {
        if (columns == 1) {  // one transform a block: no division
            for (int64_t u = unit_begin; u < unit_end; ++u) {
                const int64_t at = u * block_doubles;
                kernel(first + at, second + at, point, first + at, second + at, point);
            }
            return;
        }
        if (column_kernel != nullptr) {
            run_columns(unit_begin, unit_end);
            return;
        }
        for (int64_t u = unit_begin; u < unit_end; ++u) {
            const int64_t at = (u / columns) * block_doubles + (u % columns) * column_doubles;
            kernel(first + at, second + at, point, first + at, second + at, point);
        }
    }

    void run_columns(int64_t unit_begin, int64_t unit_end) const {
        int64_t u = unit_begin;
        while (u < unit_end) {
            const int64_t block = u / columns;
            const int64_t block_end = std::min(unit_end, (block + 1) * columns);
            const int64_t at = block * block_doubles + (u % columns) * column_doubles;
            const int64_t groups = (block_end - u) / short_column_group;
            if (groups > 0) column_kernel(first + at, second + at, point, groups);
            for (u += groups * short_column_group; u < block_end; ++u) {
                const int64_t rest = block * block_doubles + (u % columns) * column_doubles;
                kernel(first + rest, second + rest, point, first + rest, second + rest, point);
            }
        }
    }
};

}  // namespace

void set_short_kernel(mixedradix_plan& plan, const ShortKernelSet* kernels, bool column_kernels) {
    plan.short_kernel = kernels;
    plan.short_columns = plan.span_count / plan.length;
    plan.short_units = plan.total_count / plan.length;
    const bool unit_stride = plan.direction == 1 || plan.direction == -1;
    plan.short_column_kernel = kernels != nullptr && column_kernels && unit_stride &&
                                       plan.short_columns >= short_column_group
                                   ? short_column_kernel_for(plan.length)
                                   : nullptr;
}

int build_short_kernel_plan(mixedradix_plan** plan, int32_t total_count, int32_t length, int32_t span_count,
                            int16_t direction, unsigned flags) {
    auto* made = new (std::nothrow) mixedradix_plan{};
    if (made == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = plan_kind::complex;
    made->total_count = total_count;
    made->length = length;
    made->span_count = span_count;
    made->direction = direction;
    made->flags = flags;
    const int64_t stride = direction < 0 ? -static_cast<int64_t>(direction) : direction;
    made->serves_interleaved = 2 * stride <= INT16_MAX && 2 * stride * (int64_t{total_count} + span_count) <= INT32_MAX;
    set_short_kernel(*made, short_kernel_for(length));
    *plan = made;
    return MIXEDRADIX_OK;
}

void run_short_blocks(ThreadPool* pool, const mixedradix_plan& plan, double* real_part, double* imag_part,
                      int16_t step, int32_t total_count) {
    const int64_t stride = plan.direction < 0 ? -int64_t{plan.direction} : plan.direction;
    const int64_t position = stride * step;  // doubles between neighbouring elements
    const int64_t columns = plan.short_columns;
    const bool interleaved = step == 2 && imag_part == real_part + 1;
    // Column kernels need neighbouring columns one element apart: split
    // parts, or interleaved pairs with im = re + 1.
    const ShortColumnKernel column_kernel =
        plan.short_column_kernel != nullptr && (step == 1 || interleaved)
            ? plan.short_column_kernel->get(interleaved, plan.direction < 0)
            : nullptr;
    const ShortCall call{plan.short_kernel->get(interleaved, plan.direction < 0),
                         column_kernel,
                         real_part,
                         imag_part,
                         columns,
                         plan.span_count * position,
                         position,
                         static_cast<std::ptrdiff_t>(columns * position)};
    const int64_t units = total_count == plan.total_count ? plan.short_units : total_count / plan.length;
    if (pool == nullptr || units < 2 || !pool_pays(total_count)) {
        call.run(0, units);
        return;
    }
    const int32_t tasks = static_cast<int32_t>(std::min<int64_t>(units, pool->threads()));
    auto task = [&](int32_t t) { call.run(units * t / tasks, units * (t + 1) / tasks); };
    pool->run(tasks, task);
}

}  // namespace engine

// The C entries of the rank-n plans: arguments checked into statuses, the
// plan record built around its program, and the executes, which take the
// plan's threads and work memory and run the program.
#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "transform/plan_v2/layered_plan.h"
#include "transform/plan_v2/odometer.h"
#include "transform/plan_v2/program.h"
#include "transform/plan_v2/real_plan.h"
#include "transform/threads/thread_pool.h"

namespace engine {

layered_plan::~layered_plan() {
    for (mixedradix_plan* p : engine_plans) destroy_plan(p);
}

std::size_t layered_bytes(const layered_plan& plan) {
    std::size_t bytes = sizeof(layered_plan) + sizeof(double) * plan.work_doubles +
                        sizeof(layered::Step) * (plan.program.steps.capacity() + plan.item_program.steps.capacity()) +
                        sizeof(mixedradix_plan*) * plan.engine_plans.capacity();
    if (plan.real_pairs) bytes += sizeof(double) * 2 * static_cast<std::size_t>(plan.real.length / 4 + 1);
    for (const mixedradix_plan* p : plan.engine_plans) bytes += plan_bytes(*p);
    return bytes;
}

void layered_destroy(layered_plan* plan) { delete plan; }

namespace layered {

WorkLease::WorkLease(const layered_plan& plan) : plan_(plan) {
    if (plan.work_doubles == 0) return;
    if (plan.own_work_lock.try_lock()) {
        data_ = plan.own_work.get();
        own_ = true;
        return;
    }
    data_ = new (std::nothrow) double[plan.work_doubles];
    if (data_ == nullptr) {
        plan.own_work_lock.lock();
        data_ = plan.own_work.get();
        own_ = true;
    }
}

WorkLease::~WorkLease() {
    if (own_) {
        plan_.own_work_lock.unlock();
    } else {
        delete[] data_;
    }
}

namespace {

constexpr int64_t largest_extent = int64_t{1} << 62;  // elements, and the reach of the strides
constexpr int64_t largest_length = std::numeric_limits<int32_t>::max();
constexpr unsigned known_flags = MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH;

// The engine plans' flags for the caller's: accurate and any length unless
// faithful is asked for (then any length only when asked for too).
int flags_status(unsigned flags, unsigned* engine_flags) {
    if ((flags & ~known_flags) != 0) return MIXEDRADIX_ERROR_FLAGS;
    const bool faithful = (flags & MIXEDRADIX_FAITHFUL) != 0;
    if (faithful && (flags & MIXEDRADIX_ACCURATE) != 0) return MIXEDRADIX_ERROR_FLAGS;
    *engine_flags = faithful ? (flags & MIXEDRADIX_ANY_LENGTH)
                             : static_cast<unsigned>(MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH);
    return MIXEDRADIX_OK;
}

int sign_status(int sign) {
    return sign == MIXEDRADIX_FORWARD || sign == MIXEDRADIX_BACKWARD ? MIXEDRADIX_OK : MIXEDRADIX_ERROR_SIGN;
}

// a * b when it stays within largest_extent (a, b >= 0), else -1.
int64_t checked_product(int64_t a, int64_t b) {
    if (a < 0 || b < 0 || (b != 0 && a > largest_extent / b)) return -1;
    return a * b;
}

int64_t magnitude(int64_t s) { return s < 0 ? -s : s; }

}  // namespace

// The layout statuses of guru dimensions: counts, lengths and pointers; then
// the elements and the reach of the strides within 2^62 (each length times
// its stride too, so that no product of the layer's passes 64 bits).
int dims_status(int rank, const mixedradix_iodim* dims, int howmany_rank, const mixedradix_iodim* howmany_dims) {
    if (rank < 1 || rank > MIXEDRADIX_MAX_RANK || howmany_rank < 0 || howmany_rank > MIXEDRADIX_MAX_RANK) {
        return MIXEDRADIX_ERROR_LAYOUT;
    }
    if (dims == nullptr || (howmany_rank > 0 && howmany_dims == nullptr)) return MIXEDRADIX_ERROR_LAYOUT;
    for (int k = 0; k < rank + howmany_rank; ++k) {
        const mixedradix_iodim& d = k < rank ? dims[k] : howmany_dims[k - rank];
        if (d.n < 1 || (d.n > 1 && d.os == 0)) return MIXEDRADIX_ERROR_LAYOUT;
    }
    int64_t elements = 1;
    int64_t reach_in = 0;
    int64_t reach_out = 0;
    for (int k = 0; k < rank + howmany_rank; ++k) {
        const mixedradix_iodim& d = k < rank ? dims[k] : howmany_dims[k - rank];
        if (k < rank && d.n > largest_length) return MIXEDRADIX_ERROR_TOO_LARGE;
        elements = checked_product(elements, d.n);
        if (d.is == std::numeric_limits<int64_t>::min() || d.os == std::numeric_limits<int64_t>::min()) {
            return MIXEDRADIX_ERROR_TOO_LARGE;
        }
        const int64_t in = checked_product(d.n, magnitude(d.is));
        const int64_t out = checked_product(d.n, magnitude(d.os));
        if (elements < 0 || in < 0 || out < 0) return MIXEDRADIX_ERROR_TOO_LARGE;
        reach_in += in - magnitude(d.is);
        reach_out += out - magnitude(d.os);
        if (reach_in > largest_extent || reach_out > largest_extent) return MIXEDRADIX_ERROR_TOO_LARGE;
    }
    return MIXEDRADIX_OK;
}

// The status of a contiguous shape (plan_dft and the real plans): counts,
// pointers, lengths; then its elements (of `row_last` along the last
// dimension: its length or the half spectrum's, in place twice that) within 2^62.
int shape_status(int rank, const int64_t* n, int64_t howmany) {
    if (rank < 1 || rank > MIXEDRADIX_MAX_RANK || n == nullptr || howmany < 1) return MIXEDRADIX_ERROR_LAYOUT;
    for (int d = 0; d < rank; ++d) {
        if (n[d] < 1) return MIXEDRADIX_ERROR_LAYOUT;
    }
    int64_t elements = howmany;
    for (int d = 0; d < rank; ++d) {
        if (n[d] > largest_length) return MIXEDRADIX_ERROR_TOO_LARGE;
        // Real rows in place take 2 (n/2 + 1) <= n + 2 doubles.
        elements = checked_product(elements, d + 1 == rank ? n[d] + 2 : n[d]);
        if (elements < 0) return MIXEDRADIX_ERROR_TOO_LARGE;
    }
    return MIXEDRADIX_OK;
}

namespace {

// The layout of guru dimensions: every length above 1, the transform's first.
Layout layout_of(int rank, const mixedradix_iodim* dims, int howmany_rank, const mixedradix_iodim* howmany_dims) {
    Layout l;
    for (int k = 0; k < rank + howmany_rank; ++k) {
        const mixedradix_iodim& d = k < rank ? dims[k] : howmany_dims[k - rank];
        if (k == rank) l.rank = l.count;
        if (d.n < 2) continue;
        l.n[l.count] = d.n;
        l.is[l.count] = d.is;
        l.os[l.count] = d.os;
        ++l.count;
    }
    if (howmany_rank == 0) l.rank = l.count;
    return l;
}

// The short path of a program of one transformed dimension (and at most one
// batch dimension) whose engine plan runs a short kernel; none otherwise.
ShortPath short_path_of(const Program& program) {
    const Layout& l = program.layout;
    ShortPath path;
    if (l.rank != 1 || l.count > 2 || program.steps.size() != 1) return path;
    const mixedradix_plan* plan = program.steps[0].run.plan;
    if (plan == nullptr || plan->short_kernel == nullptr) return path;
    path.kernel = plan->short_kernel;
    path.forward = plan->direction < 0;
    path.same_strides = program.same_strides;
    path.length = l.n[0];
    path.n_stride_in = l.is[0];
    path.n_stride_out = l.os[0];
    if (l.count == 2) {
        path.arrays = l.n[1];
        path.array_in = l.is[1];
        path.array_out = l.os[1];
    }
    // Column kernels are the accurate kernels' (faithful plans have none).
    const bool accurate = (plan->flags & MIXEDRADIX_ACCURATE) != 0;
    if (accurate && path.arrays >= short_column_group && path.array_in == 1 && path.array_out == 1 &&
        path.n_stride_in == path.n_stride_out) {
        path.columns = short_column_kernel_for(static_cast<int32_t>(l.n[0]));
    }
    return path;
}

// Copies the columns of a short path from `in` to `out` (the same strides).
void copy_columns(const ShortPath& path, ConstData in, Data out) {
    const int64_t n = path.length;
    for (int64_t j = 0; j < n; ++j) {
        for (int64_t c = 0; c < path.arrays; ++c) {
            const int64_t at = (j * path.n_stride_in + c) * in.scale;
            out.re[at] = in.re[at];
            out.im[at] = in.im[at];
        }
    }
}

// Runs the short path: array b from element b * array_in of `in` to element
// b * array_out of `out`, each one kernel call of the layout's kernel.
inline void run_short_path(const ShortPath& path, ConstData in, Data out) {
    const ShortKernel kernel = path.kernel->get(in.scale == 2, path.forward);
    const std::ptrdiff_t is = path.n_stride_in * in.scale;
    const std::ptrdiff_t os = path.n_stride_out * out.scale;
    if (path.arrays == 1) {
        kernel(in.re, in.im, is, out.re, out.im, os);
        return;
    }
    int64_t b = 0;
    // Columns in place (or copied to the output first): two a vector, the
    // odd last one by the pair kernel below. Element strides of 1 are what
    // the column kernels read; the interleaved ones need im = re + 1.
    if (path.columns != nullptr && (in.scale == 1 || out.im == out.re + 1)) {
        if (in.re != out.re) copy_columns(path, in, out);
        const int64_t groups = path.arrays / short_column_group;
        path.columns->get(out.scale == 2, path.forward)(out.re, out.im, os, groups);
        b = groups * short_column_group;
        in = ConstData{out.re, out.im, out.scale};
    }
    for (; b < path.arrays; ++b) {
        const int64_t from = b * path.array_in * in.scale;
        const int64_t to = b * path.array_out * out.scale;
        kernel(in.re + from, in.im + from, is, out.re + to, out.im + to, os);
    }
}

// True when an execute goes straight to the plan's short kernel: one array
// at a time reads all its inputs before writing, so in place needs the same
// strides; a batch large enough for the plan's threads takes the program's
// path (the same bits).
// The record's own short_kernel (null for every other rank-n plan) spares
// a visit to the program for the plans that have none.
inline bool takes_short_path(const mixedradix_plan& record, bool in_place) {
    if (record.short_kernel == nullptr) return false;
    const ShortPath& path = record.layered->short_path;
    if (in_place && !path.same_strides) return false;
    if (record.pool == nullptr) return true;
    const int64_t elements = path.arrays * record.layered->program.layout.n[0];
    return !pool_pays(static_cast<int32_t>(std::min<int64_t>(elements, std::numeric_limits<int32_t>::max())));
}

// Wraps a built rank-n plan in a plan record with its own work buffer.
int finish(mixedradix_plan** plan, std::unique_ptr<layered_plan> made) {
    if (made->work_doubles != 0) {
        made->own_work.reset(new (std::nothrow) double[made->work_doubles]);
        if (!made->own_work) return MIXEDRADIX_ERROR_MEMORY;
    }
    auto* record = new (std::nothrow) mixedradix_plan{};
    if (record == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    record->short_kernel = made->short_path.kernel;
    record->layered = made.release();
    *plan = record;
    return MIXEDRADIX_OK;
}

int plan_complex(mixedradix_plan** plan, int rank, const mixedradix_iodim* dims, int howmany_rank,
                 const mixedradix_iodim* howmany_dims, int sign, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_LAYOUT;
    *plan = nullptr;
    unsigned engine_flags = 0;
    int status = dims_status(rank, dims, howmany_rank, howmany_dims);
    if (status == MIXEDRADIX_OK) status = sign_status(sign);
    if (status == MIXEDRADIX_OK) status = flags_status(flags, &engine_flags);
    if (status != MIXEDRADIX_OK) return status;
    std::unique_ptr<layered_plan> made(new (std::nothrow) layered_plan{});
    if (!made) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = Kind::dft;
    made->sign = sign;
    try {
        status = build_program(made->program, layout_of(rank, dims, howmany_rank, howmany_dims), sign, engine_flags,
                               made->engine_plans);
    } catch (const std::bad_alloc&) {
        return MIXEDRADIX_ERROR_MEMORY;
    }
    if (status != MIXEDRADIX_OK) return status;
    made->short_path = short_path_of(made->program);
    made->line_offset = made->program.work_doubles;
    made->work_doubles = made->line_offset + engine_work_doubles(made->engine_plans);
    return finish(plan, std::move(made));
}

int plan_real(mixedradix_plan** plan, Kind kind, int rank, const int64_t* n, int64_t howmany, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_LAYOUT;
    *plan = nullptr;
    unsigned engine_flags = 0;
    int status = shape_status(rank, n, howmany);
    if (status == MIXEDRADIX_OK) status = flags_status(flags, &engine_flags);
    if (status != MIXEDRADIX_OK) return status;
    std::unique_ptr<layered_plan> made(new (std::nothrow) layered_plan{});
    if (!made) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = kind;
    made->sign = kind == Kind::r2c ? MIXEDRADIX_FORWARD : MIXEDRADIX_BACKWARD;
    try {
        status = build_real(*made, rank, n, howmany, engine_flags);
    } catch (const std::bad_alloc&) {
        return MIXEDRADIX_ERROR_MEMORY;
    }
    if (status != MIXEDRADIX_OK) return status;
    return finish(plan, std::move(made));
}

// The plan's threads for one execute: its pool when it has one and no other
// execute holds it, otherwise none (the calling thread alone, same bits).
class PoolLease {
public:
    explicit PoolLease(const mixedradix_plan& plan) : pool_(plan.pool) {
        if (pool_ != nullptr && !pool_->try_acquire()) pool_ = nullptr;
    }
    ~PoolLease() {
        if (pool_ != nullptr) pool_->release();
    }
    PoolLease(const PoolLease&) = delete;
    PoolLease& operator=(const PoolLease&) = delete;
    ThreadPool* get() const { return pool_; }

private:
    ThreadPool* pool_;
};

const layered_plan* layered_of(const mixedradix_plan* plan, Kind kind) {
    if (plan == nullptr || plan->layered == nullptr || plan->layered->kind != kind) return nullptr;
    return plan->layered;
}

// Contiguous strides for a copy of the layout: the dimensions in the order of
// their output strides, the smallest varying fastest.
void contiguous_strides(const Layout& l, int64_t* strides) {
    int order[most_dims];
    for (int k = 0; k < l.count; ++k) order[k] = k;
    order_by_stride(order, l.count, l.os);
    int64_t stride = 1;
    for (int i = l.count - 1; i >= 0; --i) {
        strides[order[i]] = stride;
        stride *= l.n[order[i]];
    }
}

void execute_complex(const mixedradix_plan& record, ConstData in, Data out, bool in_place) {
    const layered_plan& plan = *record.layered;
    const Program& program = plan.program;
    const WorkLease work(plan);
    const PoolLease pool(record);
    if (!in_place || program.same_strides) {
        run_program(program, in, program.layout.is, out, in_place, pool.get(), work.data());
        return;
    }
    // In place with other output strides: the input is copied first, as
    // interleaved pairs, and the transform runs out of place from the copy.
    int64_t elements = 1;
    for (int k = 0; k < program.layout.count; ++k) elements *= program.layout.n[k];
    const std::unique_ptr<double[]> copy(new (std::nothrow) double[2 * static_cast<std::size_t>(elements)]);
    if (!copy) return;
    int64_t strides[most_dims];
    contiguous_strides(program.layout, strides);
    copy_layout(program.layout, in, program.layout.is, Data{copy.get(), copy.get() + 1, 2}, strides);
    run_program(program, ConstData{copy.get(), copy.get() + 1, 2}, strides, out, false, pool.get(), work.data());
}

}  // namespace

}  // namespace layered

}  // namespace engine

using engine::layered::Kind;

extern "C" int mixedradix_plan_guru(mixedradix_plan** plan, int rank, const mixedradix_iodim* dims, int howmany_rank,
                                    const mixedradix_iodim* howmany_dims, int sign, unsigned flags) {
    return engine::layered::plan_complex(plan, rank, dims, howmany_rank, howmany_dims, sign, flags);
}

extern "C" int mixedradix_plan_dft(mixedradix_plan** plan, int rank, const int64_t* n, int64_t howmany, int sign,
                                   unsigned flags) {
    if (plan != nullptr) *plan = nullptr;
    const int status = engine::layered::shape_status(rank, n, howmany);
    if (status != MIXEDRADIX_OK) return plan == nullptr ? MIXEDRADIX_ERROR_LAYOUT : status;
    // Row-major strides, the arrays one after another.
    mixedradix_iodim dims[MIXEDRADIX_MAX_RANK];
    int64_t stride = 1;
    for (int d = rank - 1; d >= 0; --d) {
        dims[d] = mixedradix_iodim{n[d], stride, stride};
        stride *= n[d];
    }
    const mixedradix_iodim batch{howmany, stride, stride};
    return engine::layered::plan_complex(plan, rank, dims, 1, &batch, sign, flags);
}

extern "C" int mixedradix_plan_dft_r2c(mixedradix_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                       unsigned flags) {
    return engine::layered::plan_real(plan, Kind::r2c, rank, n, howmany, flags);
}

extern "C" int mixedradix_plan_dft_c2r(mixedradix_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                       unsigned flags) {
    return engine::layered::plan_real(plan, Kind::c2r, rank, n, howmany, flags);
}

extern "C" void mixedradix_execute_dft(const mixedradix_plan* plan, const double* in, double* out) {
    const engine::layered_plan* layered = engine::layered::layered_of(plan, Kind::dft);
    if (layered == nullptr || in == nullptr || out == nullptr) return;
    if (engine::layered::takes_short_path(*plan, in == out)) {
        engine::layered::run_short_path(layered->short_path, {in, in + 1, 2}, {out, out + 1, 2});
        return;
    }
    engine::layered::execute_complex(*plan, {in, in + 1, 2}, {out, out + 1, 2}, in == out);
}

extern "C" void mixedradix_execute_split(const mixedradix_plan* plan, const double* in_re, const double* in_im,
                                         double* out_re, double* out_im) {
    const engine::layered_plan* layered = engine::layered::layered_of(plan, Kind::dft);
    if (layered == nullptr || in_re == nullptr || in_im == nullptr || out_re == nullptr || out_im == nullptr) {
        return;
    }
    const bool re_in_place = in_re == out_re;
    if (re_in_place != (in_im == out_im)) return;
    if (engine::layered::takes_short_path(*plan, re_in_place)) {
        engine::layered::run_short_path(layered->short_path, {in_re, in_im, 1}, {out_re, out_im, 1});
        return;
    }
    engine::layered::execute_complex(*plan, {in_re, in_im, 1}, {out_re, out_im, 1}, re_in_place);
}

extern "C" void mixedradix_execute_r2c(const mixedradix_plan* plan, const double* in, double* out) {
    const engine::layered_plan* layered = engine::layered::layered_of(plan, Kind::r2c);
    if (layered == nullptr || in == nullptr || out == nullptr) return;
    const engine::layered::WorkLease work(*layered);
    const engine::layered::PoolLease pool(*plan);
    engine::layered::run_r2c(*layered, in, out, pool.get(), work.data());
}

extern "C" void mixedradix_execute_c2r(const mixedradix_plan* plan, const double* in, double* out) {
    const engine::layered_plan* layered = engine::layered::layered_of(plan, Kind::c2r);
    if (layered == nullptr || in == nullptr || out == nullptr) return;
    const engine::layered::WorkLease work(*layered);
    const engine::layered::PoolLease pool(*plan);
    engine::layered::run_c2r(*layered, in, out, pool.get(), work.data());
}

// The C entries of the single-precision rank-n plans. A complex plan whose
// transformed lengths all compute in float (dimension_computes_in_float:
// powers of two from 256, products of powers of 5, 7 and 13 above 64)
// computes in float: the engine's passes and reordering run on the float
// data, in place on the output when its layout is contiguous (otherwise on
// a contiguous float buffer), every dimension at its stride, with rotation
// factors correctly rounded to float. A real plan computes in float when the
// complex float plans of its rows' half-length and of its other dimensions
// would (see plan_real_in_float). A complex plan whose transformed dimensions
// all have short lengths the float kernels serve (single_short.h) calls the
// kernels for every transform, dimension by dimension, at the caller's
// strides (a dimension's transforms shared among the plan's threads).
// Every other plan holds the double rank-n plan
// of the same lengths over a contiguous double buffer: an execute gathers the
// float input into the buffer, runs the double plan in place there and rounds
// every output component to the nearest float at its place in the caller's
// layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "realseries/real_series_internal.h"
#include "transform/engine_internal.h"
#include "transform/kernels/fused_radix2.h"
#include "transform/loop/pass_loop.h"
#include "transform/loop/plan_steps.h"
#include "transform/plan_v2/float_odd_tables.h"
#include "transform/plan_v2/float_plan_steps.h"
#include "transform/plan_v2/layered_plan.h"
#include "transform/plan_v2/odometer.h"
#include "transform/plan_v2/real_plan.h"
#include "transform/plan_v2/single_short.h"
#include "transform/threads/pool_transform.h"
#include "transform/threads/thread_pool.h"
#include "transform/twiddles/exact_rotation.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_factors.h"

struct mixedradixf_plan {
    engine::layered::Kind kind = engine::layered::Kind::dft;
    mixedradix_plan* inner = nullptr;  // the double plan over the buffer (null: computed in float)
    // Every transformed dimension of a short length: the first one's float
    // kernels (null: not so), beside the fields an execute reads first (the
    // plan is large), and each dimension's (the float buffer serves in-place
    // executes whose strides differ).
    const engine::ShortKernelSetOf<float>* short_kernels = nullptr;
    const engine::ShortKernelSetOf<float>* dimension_kernels[engine::layered::most_dims] = {};
    // Complex plans: the caller's dimensions, batch first then the
    // transform's (the order of the buffer, the last fastest), with the
    // caller's strides (is, os) and the buffer's (contiguous).
    int dim_count = 0;
    int64_t n[engine::layered::most_dims] = {};
    int64_t is[engine::layered::most_dims] = {};
    int64_t os[engine::layered::most_dims] = {};
    int64_t buffer_stride[engine::layered::most_dims] = {};
    // Real plans: the rows' shape (the buffer holds every row padded to
    // 2 * half doubles, the double plan's in-place layout).
    engine::layered::RealShape real;
    std::size_t buffer_doubles = 0;
    std::unique_ptr<double[]> own_buffer;
    mutable std::mutex own_buffer_lock;
    // Computed in float: the transform's sign, the first transformed
    // dimension, the exact half table of every transformed dimension (of
    // more than one point) and the float buffer (2 floats an element) for
    // outputs not contiguous.
    int sign = MIXEDRADIX_FORWARD;
    int first_transformed = 0;
    // Dimensions first_transformed .. transformed_end - 1 are transformed;
    // those after them (a real plan's half rows) are a batch too.
    int transformed_end = 0;
    engine::PlanTables float_tables[engine::layered::most_dims] = {};
    std::unique_ptr<float[]> float_factors;
    std::size_t float_factor_count = 0;
    std::unique_ptr<float[]> own_floats;
    std::size_t buffer_floats = 0;
    std::unique_ptr<float[]> float_rows4;  // w, w^2, w^3 of the tables' radix-4 passes
    std::size_t float_rows4_count = 0;
    std::unique_ptr<float[]> float_fused_rows;  // of the tables' fused radix-2 steps
    std::size_t float_fused_row_count = 0;
    // The steps of every transformed dimension, split and interleaved
    // (float_tables[k].float_steps), in one allocation.
    engine::FloatStepList float_step_lists[engine::layered::most_dims][2] = {};
    std::unique_ptr<engine::FloatPassStep[]> float_step_storage;
    std::size_t float_step_count = 0;
    engine::FloatOddStorage float_odd[engine::layered::most_dims];  // odd tables, member tables, cycles
    engine::ThreadPool* float_pool = nullptr;  // computed in float on more than one thread
    // Real plans computed in float (see plan_real_in_float): the rows' complex
    // plan of the half-length, the other dimensions' over the half spectra
    // (null in one dimension), and the real-series step's pairs.
    mixedradixf_plan* float_rows = nullptr;
    mixedradixf_plan* float_spectra = nullptr;
    std::unique_ptr<float[]> float_pairs;
    std::size_t float_pair_count = 0;

    ~mixedradixf_plan() {
        engine::ThreadPool::stop(float_pool);
        mixedradix_plan_destroy(inner);
        delete float_rows;
        delete float_spectra;
    }
};

namespace engine {

namespace layered {

namespace {

constexpr unsigned known_flags = MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH;

// The double plan's flags: accurate and any length, whatever the caller's
// (faithful bits exist for the double engine only).
int single_flags_status(unsigned flags) {
    if ((flags & ~known_flags) != 0) return MIXEDRADIX_ERROR_FLAGS;
    const bool faithful = (flags & MIXEDRADIX_FAITHFUL) != 0;
    if (faithful && (flags & MIXEDRADIX_ACCURATE) != 0) return MIXEDRADIX_ERROR_FLAGS;
    return faithful ? MIXEDRADIX_ERROR_PRECISION : MIXEDRADIX_OK;
}
constexpr unsigned inner_flags = MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH;

template <typename T>
T* allocate_elements(std::size_t count);

// The float plan's buffer of `count` elements of type T for one execute:
// its own (`own`, guarded by the plan's lock) when free, otherwise one of
// the caller's own, otherwise its own after waiting for it.
template <typename T>
class BufferLease {
public:
    BufferLease(const mixedradixf_plan& plan, T* own, std::size_t count) : plan_(plan) {
        if (plan.own_buffer_lock.try_lock()) {
            data_ = own;
            own_ = true;
            return;
        }
        data_ = allocate_elements<T>(count);
        if (data_ == nullptr) {
            plan.own_buffer_lock.lock();
            data_ = own;
            own_ = true;
        }
    }
    ~BufferLease() {
        if (own_) {
            plan_.own_buffer_lock.unlock();
        } else {
            delete[] data_;
        }
    }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    T* data() const { return data_; }

private:
    const mixedradixf_plan& plan_;
    T* data_ = nullptr;
    bool own_ = false;
};

// Float arrays of one side of an execute: element e's parts at re[e * scale]
// and im[e * scale] (2: interleaved pairs, 1: split).
struct FloatData {
    float* re;
    float* im;
    int64_t scale;
};
struct ConstFloatData {
    const float* re;
    const float* im;
    int64_t scale;
};

// A buffer of `count` elements, or null when it cannot be had (an array
// new beyond the address space would throw even without exceptions asked).
template <typename T>
T* allocate_elements(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T) / 2) return nullptr;
    return new (std::nothrow) T[count == 0 ? 1 : count];
}

// Allocates the plan's own buffer and hands the plan out.
int finish_single(mixedradixf_plan** plan, std::unique_ptr<mixedradixf_plan> made) {
    if (made->inner != nullptr) {
        made->own_buffer.reset(allocate_elements<double>(made->buffer_doubles));
        if (!made->own_buffer) return MIXEDRADIX_ERROR_MEMORY;
    } else {
        made->own_floats.reset(allocate_elements<float>(made->buffer_floats));
        if (!made->own_floats) return MIXEDRADIX_ERROR_MEMORY;
    }
    *plan = made.release();
    return MIXEDRADIX_OK;
}

// Threads a plan may be given (as the double plans).
constexpr int most_float_threads = 256;

// True when the output layout is contiguous (the buffer's), and when in
// addition the input has the same strides: every execute then transforms
// on the output, in place or after copying the input there.
bool contiguous_output(const mixedradixf_plan& plan) {
    for (int k = 0; k < plan.dim_count; ++k) {
        if (plan.os[k] != plan.buffer_stride[k]) return false;
    }
    return true;
}
// True when the input and output layouts have the same strides.
bool same_strides(const mixedradixf_plan& plan) {
    for (int k = 0; k < plan.dim_count; ++k) {
        if (plan.is[k] != plan.os[k]) return false;
    }
    return true;
}
bool transformed_on_output(const mixedradixf_plan& plan) { return same_strides(plan) && contiguous_output(plan); }

// Longest dimension whose float kernel has fftwf_'s error (the same
// butterflies): alone it passes, beside other dimensions fftwf_'s rank-n
// transforms lie up to 0.1 % below (4 x 4, 2 x 3), so such plans keep the
// double route.
constexpr int64_t longest_level_with_fftwf = 4;

// True, with the plan's kernels set, when every transformed dimension of
// the plan has float short kernels (single_short.h): the plan then calls
// them for every transform, dimension by dimension.
bool short_float_dimensions(mixedradixf_plan& plan) {
    const bool several = plan.dim_count - plan.first_transformed > 1;
    for (int k = plan.first_transformed; k < plan.dim_count; ++k) {
        if (several && plan.n[k] <= longest_level_with_fftwf) return false;
        plan.dimension_kernels[k] = float_short_kernel(plan.n[k]);
        if (plan.dimension_kernels[k] == nullptr) return false;
    }
    plan.short_kernels = plan.dimension_kernels[plan.first_transformed];
    return true;
}

// Shortest dimension computed in float: the float passes round every
// product of a rotation, and below 256 points their error is not reliably
// below fftwf_'s (measured); the double plans, rounded once, keep them.
constexpr int64_t shortest_float_dimension = 256;

// Lengths up to this one with an odd factor keep the double route (the
// straight-line kernels of the short lengths).
constexpr int64_t longest_short_odd_dimension = 64;

// The odd primes whose lengths compute in float: the products of their
// powers have an error at or below fftwf_ MEASURE's in the float passes (5
// and 13 1-12 % below it, 7 level with it or just below; measured by
// single_precision_accuracy, docs/precision.md). With 3, with 2 or 4 beside
// an odd factor, and with 11, 17, 19 or 23 the float passes err level with
// fftwf_ or up to 10 % above it, so those lengths keep the double route.
constexpr int64_t float_odd_primes[] = {5, 7, 13};

// True when an n-point dimension (n > 1) computes in float: a power of two
// of at least shortest_float_dimension points, or a product of powers of
// float_odd_primes above longest_short_odd_dimension points.
bool dimension_computes_in_float(int64_t n) {
    if ((n & (n - 1)) == 0) return n >= shortest_float_dimension;
    if (n <= longest_short_odd_dimension) return false;
    for (const int64_t p : float_odd_primes) {
        while (n % p == 0) n /= p;
    }
    return n == 1;
}

// True when every transformed dimension of the plan computes in float
// (dimension_computes_in_float, or one point) and the engine serves each of
// them on the whole data at the interleaved stride: the plan then computes
// in float.
bool computes_in_float(const mixedradixf_plan& plan, int first_transformed, int sign) {
    int64_t total = 1;
    for (int k = 0; k < plan.dim_count; ++k) total *= plan.n[k];
    if (total < 1 || 2 * total > std::numeric_limits<int32_t>::max()) return false;
    for (int k = first_transformed; k < plan.transformed_end; ++k) {
        const int64_t n = plan.n[k];
        if (n == 1) continue;
        if (!dimension_computes_in_float(n)) return false;
        if (!square_free_product_within_limit(static_cast<int32_t>(n))) return false;
        const char* message = nullptr;
        const int64_t span = n * plan.buffer_stride[k];
        if (engine::refusal_before_passes(static_cast<int32_t>(total), static_cast<int32_t>(n),
                                          static_cast<int32_t>(span), static_cast<int16_t>(2 * sign), &message) != 0) {
            return false;
        }
    }
    return true;
}

// The record as set-up and factorization leave it for dimension k on the
// whole contiguous data, split (index 0) and interleaved (index 1), kept so
// that an execute skips them (the passes read their rotations from the
// exact table, not from the record's steps).
void prepare_float_records(const mixedradixf_plan& plan, int k, PlanTables& t) {
    int64_t total = 1;
    for (int d = 0; d < plan.dim_count; ++d) total *= plan.n[d];
    for (int form = 0; form < 2; ++form) {
        TransformState st{};
        set_up_state(st, static_cast<int32_t>(total), static_cast<int32_t>(plan.n[k]),
                     static_cast<int32_t>(plan.n[k] * plan.buffer_stride[k]),
                     static_cast<int16_t>(form == 0 ? plan.sign : 2 * plan.sign));
        st.interleaved = form == 1;
        factorize_length(st, static_cast<int32_t>(plan.n[k]));
        t.prepared_record[form] = PreparedRecord{};
        copy_setup_fields(t.prepared_record[form], st);
    }
    t.prepared = true;
}

// Calls visit(table, pass, points) for every radix-4 pass of the plan's
// float tables, `points` the sub-sequence length the pass covers.
template <typename Visit>
void each_tabulated_pass4(mixedradixf_plan& plan, Visit&& visit) {
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] == 1) continue;
        PlanTables& t = plan.float_tables[k];
        const PreparedRecord& r = t.prepared_record[0];
        int64_t points = plan.n[k];
        for (int32_t i = 0; i < r.factor_count; ++i) {
            if (r.factors[i] == 4) visit(t, i, points);
            points /= r.factors[i];
        }
    }
}

// The rows of w, w^2, w^3 of the tabulated radix-4 passes (six rows of
// L/4 floats a pass), from each dimension's exact half table (the values
// the passes read from it). Returns a status.
int make_float_rows4(mixedradixf_plan& plan) {
    constexpr std::size_t rows_per_pass = 6;
    std::size_t count = 0;
    each_tabulated_pass4(plan, [&](PlanTables&, int32_t, int64_t points) {
        count += rows_per_pass * static_cast<std::size_t>(points / 4);
    });
    plan.float_rows4.reset(new (std::nothrow) float[count == 0 ? 1 : count]);
    if (!plan.float_rows4) return MIXEDRADIX_ERROR_MEMORY;
    plan.float_rows4_count = count;
    float* next = plan.float_rows4.get();
    each_tabulated_pass4(plan, [&](PlanTables& t, int32_t pass, int64_t points) {
        const int32_t offsets = static_cast<int32_t>(points / 4);
        const ExactView<float> view{&t, t.exact_n / points};
        float* row[rows_per_pass];
        for (std::size_t r = 0; r < rows_per_pass; ++r, next += offsets) row[r] = next;
        view.multiples(0, offsets, 1, row[0], row[1]);
        view.multiples(0, offsets, 2, row[2], row[3]);
        view.multiples(0, offsets, 3, row[4], row[5]);
        t.float_rows4[pass] = Rows4<float>{row[0], row[1], row[2], row[3], row[4], row[5]};
    });
    return MIXEDRADIX_OK;
}

// The record dimension k's passes run on (split), as prepared.
TransformState prepared_split_record(const PlanTables& t) {
    TransformState st{};
    copy_setup_fields(st, t.prepared_record[0]);
    return st;
}

// The rows of rotation pairs of every fused radix-2 step of the plan's
// float tables, from each dimension's exact half table (the pairs the
// sweep would gather per call). Returns a status.
int make_float_fused_rows(mixedradixf_plan& plan) {
    std::size_t entries = 0;
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] > 1) entries += fused_row_entries(prepared_split_record(plan.float_tables[k]));
    }
    if (entries == 0) return MIXEDRADIX_OK;
    plan.float_fused_rows.reset(allocate_elements<float>(entries));
    if (!plan.float_fused_rows) return MIXEDRADIX_ERROR_MEMORY;
    plan.float_fused_row_count = entries;
    float* next = plan.float_fused_rows.get();
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] == 1) continue;
        next = fill_fused_steps(prepared_split_record(plan.float_tables[k]), plan.float_tables[k], next);
    }
    return MIXEDRADIX_OK;
}

// The step list of each form of every transformed dimension, from its
// prepared records and filled tables; the fusion switch is read here.
// Returns a status.
int make_float_steps(mixedradixf_plan& plan) {
    std::size_t capacity = 0;  // a step per factor and the reordering, per form
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] == 1) continue;
        for (const PreparedRecord& r : plan.float_tables[k].prepared_record) capacity += r.factor_count + 1;
    }
    if (capacity == 0) return MIXEDRADIX_OK;
    plan.float_step_storage.reset(new (std::nothrow) FloatPassStep[capacity]);
    if (!plan.float_step_storage) return MIXEDRADIX_ERROR_MEMORY;
    plan.float_step_count = capacity;
    FloatPassStep* next = plan.float_step_storage.get();
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] == 1) continue;
        PlanTables& t = plan.float_tables[k];
        for (int form = 0; form < 2; ++form) {
            TransformState st{};
            copy_setup_fields(st, t.prepared_record[form]);
            const int16_t direction = static_cast<int16_t>(form == 0 ? plan.sign : 2 * plan.sign);
            const int32_t count = build_steps(st, t, direction, next);
            plan.float_step_lists[k][form] = FloatStepList{next, count, static_cast<int32_t>(plan.n[k]), form == 1};
            t.float_steps[form] = &plan.float_step_lists[k][form];
            next += count;
        }
    }
    return MIXEDRADIX_OK;
}

// The exact half table of every transformed dimension of more than one
// point: exp(i * sign * 2*pi*k/n), k = 0 .. n/2, each part correctly rounded
// to float. Returns a status.
int make_float_tables(mixedradixf_plan& plan) {
    std::size_t entries = 0;
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] > 1) entries += 2 * static_cast<std::size_t>(plan.n[k] / 2 + 1);
    }
    plan.float_factors.reset(allocate_elements<float>(entries));
    if (!plan.float_factors) return MIXEDRADIX_ERROR_MEMORY;
    plan.float_factor_count = entries;
    float* next = plan.float_factors.get();
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        const int32_t n = static_cast<int32_t>(plan.n[k]);
        if (n == 1) continue;
        const int32_t half_entries = n / 2 + 1;
        float* c = next;
        float* s = next + half_entries;
        next += 2 * static_cast<std::size_t>(half_entries);
        exact_turn_table_float(half_entries, n, c, s);
        if (plan.sign < 0) {
            for (int32_t j = 0; j < half_entries; ++j) s[j] = -s[j];
        }
        PlanTables& t = plan.float_tables[k];
        t = PlanTables{};
        t.accurate = true;
        t.fused_radix2_float = fused_radix2_sweep;
        t.exact_n = n;
        t.exact_float_c = c;
        t.exact_float_s = s;
        prepare_float_records(plan, k, t);
        const int status = make_float_odd_tables(t, n, plan.sign, plan.float_odd[k]);
        if (status != MIXEDRADIX_OK) return status;
    }
    int status = make_float_fused_rows(plan);
    if (status == MIXEDRADIX_OK) status = make_float_rows4(plan);
    if (status == MIXEDRADIX_OK) status = make_float_steps(plan);
    return status;
}

// A complex plan's dimensions: the batch outermost, then the transform's,
// with the caller's strides, and the buffer's (row-major). Returns the
// element count.
int64_t set_complex_layout(mixedradixf_plan& plan, int rank, const mixedradix_iodim* dims, int howmany_rank,
                           const mixedradix_iodim* howmany_dims) {
    plan.dim_count = howmany_rank + rank;
    plan.transformed_end = plan.dim_count;
    for (int k = 0; k < plan.dim_count; ++k) {
        const mixedradix_iodim& d = k < howmany_rank ? howmany_dims[k] : dims[k - howmany_rank];
        plan.n[k] = d.n;
        plan.is[k] = d.is;
        plan.os[k] = d.os;
    }
    int64_t stride = 1;
    for (int k = plan.dim_count - 1; k >= 0; --k) {
        plan.buffer_stride[k] = stride;
        stride *= plan.n[k];
    }
    return stride;
}

int plan_single_complex(mixedradixf_plan** plan, int rank, const mixedradix_iodim* dims, int howmany_rank,
                        const mixedradix_iodim* howmany_dims, int sign, unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_LAYOUT;
    *plan = nullptr;
    int status = dims_status(rank, dims, howmany_rank, howmany_dims);
    if (status == MIXEDRADIX_OK && sign != MIXEDRADIX_FORWARD && sign != MIXEDRADIX_BACKWARD) {
        status = MIXEDRADIX_ERROR_SIGN;
    }
    if (status == MIXEDRADIX_OK) status = single_flags_status(flags);
    if (status != MIXEDRADIX_OK) return status;
    std::unique_ptr<mixedradixf_plan> made(new (std::nothrow) mixedradixf_plan{});
    if (!made) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = Kind::dft;
    const int64_t stride = set_complex_layout(*made, rank, dims, howmany_rank, howmany_dims);
    made->sign = sign;
    made->first_transformed = howmany_rank;
    if (short_float_dimensions(*made)) {
        made->buffer_floats = same_strides(*made) ? 0 : 2 * static_cast<std::size_t>(stride);
        return finish_single(plan, std::move(made));
    }
    if (computes_in_float(*made, howmany_rank, sign)) {
        // A buffer only for layouts that are not transformed on the output.
        made->buffer_floats = transformed_on_output(*made) ? 0 : 2 * static_cast<std::size_t>(stride);
        status = make_float_tables(*made);
        if (status != MIXEDRADIX_OK) return status;
        return finish_single(plan, std::move(made));
    }
    made->buffer_doubles = 2 * static_cast<std::size_t>(stride);
    mixedradix_iodim inner_dims[MIXEDRADIX_MAX_RANK];
    mixedradix_iodim inner_batch[MIXEDRADIX_MAX_RANK];
    for (int k = 0; k < made->dim_count; ++k) {
        const mixedradix_iodim d{made->n[k], made->buffer_stride[k], made->buffer_stride[k]};
        if (k < howmany_rank) {
            inner_batch[k] = d;
        } else {
            inner_dims[k - howmany_rank] = d;
        }
    }
    status = mixedradix_plan_guru(&made->inner, rank, inner_dims, howmany_rank, inner_batch, sign, inner_flags);
    if (status != MIXEDRADIX_OK) return status;
    return finish_single(plan, std::move(made));
}

// Real plans computed in float: an even last length L whose half-length
// N = L/2 transform computes in float, and the other dimensions' transform
// of the half spectra too. Forward, the rows halved (the step gives 2X),
// read as N complex values and transformed in float, then the real-series
// step in float turns each into its half spectrum, whose other dimensions
// are transformed last; backward the same the other way round (as the
// double plans do, real_plan.cpp). The step's pairs are exp(i pi j/N),
// j = 0 .. N/2, each part correctly rounded to float from the exact angle
// (the inverse's cosines negated: it starts from half a turn), the double
// plans' accurate pairs in float.
constexpr float float_step_gain_undone = 0.5f;
// Rows of 2 points (a half-length of 1, which the predicate passes) stay
// with the double plans: nothing to gain, and a 256x2 c2r measured 4 %
// above fftwf_'s error.
constexpr int64_t shortest_float_real_length = 4;

// The layouts of a real plan's rows plan: N points, the rows back to back,
// in place.
struct RowsLayout {
    mixedradix_iodim row{};
    mixedradix_iodim row_batch{};
};

RowsLayout rows_layout(const RealShape& shape) {
    const int64_t points = shape.length / 2;
    return {{points, 1, 1}, {shape.rows, points, points}};
}

// True when a complex float plan of the layout would compute in float.
bool layout_computes_in_float(int rank, const mixedradix_iodim* dims, int howmany_rank,
                              const mixedradix_iodim* howmany_dims, int sign) {
    mixedradixf_plan probe;
    set_complex_layout(probe, rank, dims, howmany_rank, howmany_dims);
    return computes_in_float(probe, howmany_rank, sign);
}

// The plan of the half spectra's other dimensions (rank - 1 of them): the
// arrays, those dimensions and the half row, contiguous (row-major, as the
// real plans lay the spectra out), the half row a batch after the
// transformed dimensions, so that it transforms in place on the spectra.
void set_spectra_layout(mixedradixf_plan& plan, int rank, const int64_t* n, int64_t howmany, int64_t half,
                        int sign) {
    mixedradix_iodim dims[MIXEDRADIX_MAX_RANK] = {};
    int64_t stride = half;
    dims[rank - 1] = {half, 1, 1};
    for (int d = rank - 2; d >= 0; --d) {
        dims[d] = {n[d], stride, stride};
        stride *= n[d];
    }
    const mixedradix_iodim batch{howmany, stride, stride};
    plan.kind = Kind::dft;
    set_complex_layout(plan, rank, dims, 1, &batch);
    plan.transformed_end = plan.dim_count - 1;
    plan.sign = sign;
    plan.first_transformed = 1;
}

// Makes the spectra plan when it computes in float (made null otherwise);
// returns a status.
int plan_spectra_in_float(mixedradixf_plan** made, int rank, const int64_t* n, int64_t howmany, int64_t half,
                          int sign) {
    *made = nullptr;
    std::unique_ptr<mixedradixf_plan> plan(new (std::nothrow) mixedradixf_plan{});
    if (!plan) return MIXEDRADIX_ERROR_MEMORY;
    set_spectra_layout(*plan, rank, n, howmany, half, sign);
    if (!computes_in_float(*plan, plan->first_transformed, sign)) return MIXEDRADIX_OK;
    const int status = make_float_tables(*plan);
    if (status != MIXEDRADIX_OK) return status;
    return finish_single(made, std::move(plan));
}

// The step's pairs of half-length N = L/2: N/2 + 1 cosines, then the sines.
int make_float_pairs(mixedradixf_plan& made, int sign) {
    const int64_t points = made.real.length / 2;
    const int32_t entries = static_cast<int32_t>(points / 2 + 1);
    made.float_pair_count = 2 * static_cast<std::size_t>(entries);
    made.float_pairs.reset(allocate_elements<float>(made.float_pair_count));
    if (!made.float_pairs) return MIXEDRADIX_ERROR_MEMORY;
    float* c = made.float_pairs.get();
    float* s = c + entries;
    exact_turn_table_float(entries, 2 * points, c, s);
    if (sign > 0) {
        for (int32_t j = 0; j < entries; ++j) c[j] = -c[j];
    }
    return MIXEDRADIX_OK;
}

// Makes the real plan (its shape set) compute in float when it can: its
// complex float plans and pairs, and for c2r the buffer of a copy of the
// half spectra (out of place the input stays as it was). Leaves
// made.float_rows null when the plan cannot; returns a status.
int plan_real_in_float(mixedradixf_plan& made, int rank, const int64_t* n, int64_t howmany) {
    const RealShape& shape = made.real;
    if (shape.length % 2 != 0 || shape.length < shortest_float_real_length) return MIXEDRADIX_OK;
    const int sign = made.kind == Kind::r2c ? MIXEDRADIX_FORWARD : MIXEDRADIX_BACKWARD;
    const RowsLayout l = rows_layout(shape);
    if (!layout_computes_in_float(1, &l.row, 1, &l.row_batch, sign)) return MIXEDRADIX_OK;
    if (rank > 1) {
        const int status = plan_spectra_in_float(&made.float_spectra, rank, n, howmany, shape.half, sign);
        if (status != MIXEDRADIX_OK || made.float_spectra == nullptr) return status;
    }
    int status = plan_single_complex(&made.float_rows, 1, &l.row, 1, &l.row_batch, sign, 0);
    if (status != MIXEDRADIX_OK) return status;
    if (made.float_rows->inner != nullptr) {  // the probe's layout is the plan's: never, but keep the double route
        delete made.float_rows;
        made.float_rows = nullptr;
        return MIXEDRADIX_OK;
    }
    status = make_float_pairs(made, sign);
    if (made.kind == Kind::c2r) {
        made.buffer_floats = 2 * static_cast<std::size_t>(shape.half) * static_cast<std::size_t>(shape.rows);
    }
    return status;
}

int plan_single_real(mixedradixf_plan** plan, Kind kind, int rank, const int64_t* n, int64_t howmany,
                     unsigned flags) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_LAYOUT;
    *plan = nullptr;
    int status = shape_status(rank, n, howmany);
    if (status == MIXEDRADIX_OK) status = single_flags_status(flags);
    if (status != MIXEDRADIX_OK) return status;
    std::unique_ptr<mixedradixf_plan> made(new (std::nothrow) mixedradixf_plan{});
    if (!made) return MIXEDRADIX_ERROR_MEMORY;
    made->kind = kind;
    made->real.length = n[rank - 1];
    made->real.half = made->real.length / 2 + 1;
    made->real.rows = howmany;
    for (int d = 0; d + 1 < rank; ++d) made->real.rows *= n[d];
    status = plan_real_in_float(*made, rank, n, howmany);
    if (status != MIXEDRADIX_OK) return status;
    if (made->float_rows != nullptr) return finish_single(plan, std::move(made));
    made->buffer_doubles = 2 * static_cast<std::size_t>(made->real.half) * static_cast<std::size_t>(made->real.rows);
    status = kind == Kind::r2c ? mixedradix_plan_dft_r2c(&made->inner, rank, n, howmany, inner_flags)
                               : mixedradix_plan_dft_c2r(&made->inner, rank, n, howmany, inner_flags);
    if (status != MIXEDRADIX_OK) return status;
    return finish_single(plan, std::move(made));
}

// Walks the plan's dimensions but the last: the caller's element offset
// (input or output strides) in a, the buffer's in b.
Odometer outer_walk(const mixedradixf_plan& plan, const int64_t* caller_strides) {
    Odometer walk;
    for (int k = 0; k + 1 < plan.dim_count; ++k) walk.add(plan.n[k], caller_strides[k], plan.buffer_stride[k]);
    return walk;
}

// Copies the input into the buffer as interleaved double pairs.
void gather(const mixedradixf_plan& plan, ConstFloatData in, double* buffer) {
    Odometer walk = outer_walk(plan, plan.is);
    const int last = plan.dim_count - 1;
    const int64_t length = plan.n[last];
    const int64_t step = plan.is[last] * in.scale;
    do {
        const float* re = in.re + walk.offset_a() * in.scale;
        const float* im = in.im + walk.offset_a() * in.scale;
        double* to = buffer + 2 * walk.offset_b();
        if (step == 2 && in.scale == 2) {  // contiguous pairs: one run of floats
            for (int64_t t = 0; t < 2 * length; ++t) to[t] = static_cast<double>(re[t]);
            continue;
        }
        for (int64_t j = 0; j < length; ++j) {
            to[2 * j] = static_cast<double>(re[j * step]);
            to[2 * j + 1] = static_cast<double>(im[j * step]);
        }
    } while (walk.advance());
}

// Rounds the buffer's pairs to floats at their output places.
void scatter(const mixedradixf_plan& plan, const double* buffer, FloatData out) {
    Odometer walk = outer_walk(plan, plan.os);
    const int last = plan.dim_count - 1;
    const int64_t length = plan.n[last];
    const int64_t step = plan.os[last] * out.scale;
    do {
        float* re = out.re + walk.offset_a() * out.scale;
        float* im = out.im + walk.offset_a() * out.scale;
        const double* from = buffer + 2 * walk.offset_b();
        if (step == 2 && out.scale == 2) {
            for (int64_t t = 0; t < 2 * length; ++t) re[t] = static_cast<float>(from[t]);
            continue;
        }
        for (int64_t j = 0; j < length; ++j) {
            re[j * step] = static_cast<float>(from[2 * j]);
            im[j * step] = static_cast<float>(from[2 * j + 1]);
        }
    } while (walk.advance());
}

// Copies every element from `from` (element offsets by from_strides) to
// `to` (offsets by to_strides), in the plan's dimensions.
void copy_elements(const mixedradixf_plan& plan, ConstFloatData from, const int64_t* from_strides, FloatData to,
                   const int64_t* to_strides) {
    Odometer walk;
    for (int k = 0; k + 1 < plan.dim_count; ++k) walk.add(plan.n[k], from_strides[k], to_strides[k]);
    const int last = plan.dim_count - 1;
    const int64_t length = plan.n[last];
    const int64_t from_step = from_strides[last] * from.scale;
    const int64_t to_step = to_strides[last] * to.scale;
    do {
        const float* from_re = from.re + walk.offset_a() * from.scale;
        const float* from_im = from.im + walk.offset_a() * from.scale;
        float* to_re = to.re + walk.offset_b() * to.scale;
        float* to_im = to.im + walk.offset_b() * to.scale;
        for (int64_t j = 0; j < length; ++j) {
            to_re[j * to_step] = from_re[j * from_step];
            to_im[j * to_step] = from_im[j * from_step];
        }
    } while (walk.advance());
}

// The plan's threads for one execute: its pool when it has one and no other
// execute holds it, otherwise none (the calling thread alone, same bits).
class FloatPoolLease {
public:
    explicit FloatPoolLease(const mixedradixf_plan& plan) : pool_(plan.float_pool) {
        if (pool_ != nullptr && !pool_->try_acquire()) pool_ = nullptr;
    }
    ~FloatPoolLease() {
        if (pool_ != nullptr) pool_->release();
    }
    FloatPoolLease(const FloatPoolLease&) = delete;
    FloatPoolLease& operator=(const FloatPoolLease&) = delete;
    ThreadPool* get() const { return pool_; }

private:
    ThreadPool* pool_;
};

// Columns a thread copies out and transforms at a time: 16 of them keep a
// 1024-point dimension's copy (128 KiB) in a core's cache.
constexpr int32_t columns_per_copy = 16;

// Transforms the `columns` columns of n points (`columns` elements apart)
// of contiguous data in place, on the pool's threads: each thread takes a
// contiguous range of columns and runs it, columns_per_copy at a time, in a
// copy of its own (the same form, split or interleaved, at the copy's own
// column count), so that every column gets the operations of the one-call
// order: the same bits. False when the copies cannot be allocated (nothing
// is done then).
bool transform_columns_on_pool(ThreadPool& pool, const PlanTables* tables, FloatData data, int32_t n,
                               int32_t columns, int16_t direction) {
    const int32_t tasks = columns < pool.threads() ? columns : pool.threads();
    const int64_t copy_floats = 2 * static_cast<int64_t>(n) * columns_per_copy;
    std::unique_ptr<float[]> copies(allocate_elements<float>(static_cast<std::size_t>(copy_floats * tasks)));
    if (!copies) return false;
    const bool interleaved = data.scale == 2;
    // The tables' prepared records are for the whole data's stride: the
    // copies' calls set their records up afresh.
    PlanTables copy_tables = *tables;
    copy_tables.prepared = false;
    auto task = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(static_cast<int64_t>(columns) * t / tasks);
        const int32_t last = static_cast<int32_t>(static_cast<int64_t>(columns) * (t + 1) / tasks);
        float* copy = copies.get() + copy_floats * t;
        for (int32_t c0 = first; c0 < last; c0 += columns_per_copy) {
            const int32_t width = last - c0 < columns_per_copy ? last - c0 : columns_per_copy;
            const int64_t count = static_cast<int64_t>(n) * width;
            const FloatData work = interleaved ? FloatData{copy, copy + 1, 2} : FloatData{copy, copy + count, 1};
            for (int32_t j = 0; j < n; ++j) {
                for (int32_t c = 0; c < width; ++c) {
                    const int64_t from = (static_cast<int64_t>(j) * columns + c0 + c) * data.scale;
                    const int64_t to = (static_cast<int64_t>(j) * width + c) * work.scale;
                    work.re[to] = data.re[from];
                    work.im[to] = data.im[from];
                }
            }
            const int32_t elements = static_cast<int32_t>(count);
            transform_served(&copy_tables, work.re, work.im, elements, n, elements, direction, interleaved);
            for (int32_t j = 0; j < n; ++j) {
                for (int32_t c = 0; c < width; ++c) {
                    const int64_t from = (static_cast<int64_t>(j) * width + c) * work.scale;
                    const int64_t to = (static_cast<int64_t>(j) * columns + c0 + c) * data.scale;
                    data.re[to] = work.re[from];
                    data.im[to] = work.im[from];
                }
            }
        }
    };
    pool.run(tasks, task);
    return true;
}

// Transforms blocks first .. last - 1 of contiguous data (blocks of `span`
// elements, each the independent transforms of a dimension of n points) in
// place, a few blocks an engine call: every pass of a call sweeps all its
// blocks, so a call keeps to about layered_tuning.call_elements elements
// (whole blocks, one at least) to stay in a core's cache. Each block gets
// the operations of one call on all of them: the same bits.
void transform_blocks_in_chunks(const PlanTables* tables, FloatData data, int32_t first, int32_t last, int32_t n,
                                int32_t span, int16_t direction) {
    const bool interleaved = data.scale == 2;
    const int64_t per_call = std::max<int64_t>(1, layered_tuning.call_elements / span);
    for (int64_t b = first; b < last; b += per_call) {
        const int64_t count = std::min<int64_t>(per_call, last - b);
        const int64_t offset = b * span * data.scale;
        transform_served(tables, data.re + offset, data.im + offset, static_cast<int32_t>(count * span), n, span,
                         direction, interleaved);
    }
}

// Transforms dimension k of contiguous data in place in float: its blocks
// (the data's runs of n[k] * stride elements, independent transforms of
// the dimension) shared among the pool's threads in contiguous ranges, one
// range per thread, when the data is large enough (pool_pays) and there are
// at least two blocks; a single block of columns (the outermost dimension
// of one array) shares its columns (transform_columns_on_pool); otherwise
// the whole data in one call. Each element gets the operations of the
// one-call order: the same bits.
void transform_dimension_in_float(const mixedradixf_plan& plan, int k, FloatData data, int32_t total,
                                  ThreadPool* pool) {
    const int16_t direction = static_cast<int16_t>(plan.sign * data.scale);
    const int32_t n = static_cast<int32_t>(plan.n[k]);
    const int32_t span = static_cast<int32_t>(plan.n[k] * plan.buffer_stride[k]);
    const int32_t blocks = total / span;
    const PlanTables* tables = &plan.float_tables[k];
    if (pool != nullptr && blocks == 1 && span > n && pool_pays(total) &&
        transform_columns_on_pool(*pool, tables, data, n, span / n, direction)) {
        return;
    }
    if (pool == nullptr || blocks < 2 || !pool_pays(total)) {
        transform_blocks_in_chunks(tables, data, 0, blocks, n, span, direction);
        return;
    }
    const int32_t tasks = blocks < pool->threads() ? blocks : pool->threads();
    auto task = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(static_cast<int64_t>(blocks) * t / tasks);
        const int32_t last = static_cast<int32_t>(static_cast<int64_t>(blocks) * (t + 1) / tasks);
        transform_blocks_in_chunks(tables, data, first, last, n, span, direction);
    };
    pool->run(tasks, task);
}

// Transforms contiguous data in place in float, dimension by dimension
// (scale 2: interleaved pairs, 1: split arrays), on the plan's threads when
// it has them and no other execute holds them.
void transform_in_float(const mixedradixf_plan& plan, FloatData data) {
    int64_t total = 1;
    for (int k = 0; k < plan.dim_count; ++k) total *= plan.n[k];
    const FloatPoolLease pool(plan);
    for (int k = plan.first_transformed; k < plan.transformed_end; ++k) {
        if (plan.n[k] == 1) continue;
        transform_dimension_in_float(plan, k, data, static_cast<int32_t>(total), pool.get());
    }
}

// In place on the output when its layout is contiguous (the input copied
// there first unless it is the output), else through the float buffer.
void execute_in_float(const mixedradixf_plan& plan, ConstFloatData in, FloatData out) {
    const bool in_place = in.re == out.re;
    if (transformed_on_output(plan) || (contiguous_output(plan) && !in_place)) {
        if (!in_place) copy_elements(plan, in, plan.is, out, plan.os);
        transform_in_float(plan, out);
        return;
    }
    const BufferLease<float> buffer(plan, plan.own_floats.get(), plan.buffer_floats);
    const FloatData work{buffer.data(), buffer.data() + 1, 2};
    copy_elements(plan, in, plan.is, work, plan.buffer_stride);
    transform_in_float(plan, work);
    copy_elements(plan, ConstFloatData{work.re, work.im, 2}, plan.buffer_stride, out, plan.os);
}

// The kernel of dimension d on its transforms first .. last - 1 (counted
// over the other dimensions' indices, the last fastest) from (from_re,
// from_im) to (to_re, to_im) at the given element strides, both sides split
// (scale 1) or both interleaved (scale 2). Plain pointers rather than the
// data structs: at a few nanoseconds a transform, structs passed through
// the stack cost more than the kernel.
void run_short_transforms(const mixedradixf_plan& plan, int d, const float* from_re, const float* from_im,
                          const int64_t* from_strides, float* to_re, float* to_im, const int64_t* to_strides,
                          int64_t scale, int64_t first, int64_t last) {
    const ShortKernelOf<float> kernel = plan.dimension_kernels[d]->get(scale == 2, plan.sign == MIXEDRADIX_FORWARD);
    const int64_t from_step = from_strides[d] * scale;
    const int64_t to_step = to_strides[d] * scale;
    if (plan.dim_count == 1 || (plan.dim_count == 2 && d == 1)) {
        // One transform, or one batch dimension before it: a plain loop
        // (the odometer's set-up would cost more than a short transform).
        const int64_t from_distance = plan.dim_count == 1 ? 0 : from_strides[0] * scale;
        const int64_t to_distance = plan.dim_count == 1 ? 0 : to_strides[0] * scale;
        for (int64_t b = first; b < last; ++b) {
            kernel(from_re + b * from_distance, from_im + b * from_distance, from_step, to_re + b * to_distance,
                   to_im + b * to_distance, to_step);
        }
        return;
    }
    Odometer walk;
    for (int k = 0; k < plan.dim_count; ++k) {
        if (k != d) walk.add(plan.n[k], from_strides[k] * scale, to_strides[k] * scale);
    }
    walk.seek(first);
    for (int64_t t = first; t < last; ++t) {
        kernel(from_re + walk.offset_a(), from_im + walk.offset_a(), from_step, to_re + walk.offset_b(),
               to_im + walk.offset_b(), to_step);
        walk.advance();
    }
}

// Elements (of all the plan's transforms) from which a short plan shares
// its transforms among its threads: below it waking them costs about what
// they save (bench/single_precision_timing --short-threads, 4 and 6 cores
// of a shared machine: 60-point batches 0.8-1.8 times as fast at 3840 and
// 7680 elements, 2.2-3 times from 15360; 5-point ones, cheaper an
// element, 1.0-1.2 times at 5120, 1.4-2.5 at 10240).
constexpr int64_t shortest_threaded_short_work = 1 << 13;

// The number of transforms along dimension d: the product of the other
// dimensions' lengths (d = -1: of all of them, the plan's elements).
int64_t transforms_along(const mixedradixf_plan& plan, int d) {
    int64_t transforms = 1;
    for (int k = 0; k < plan.dim_count; ++k) {
        if (k != d) transforms *= plan.n[k];
    }
    return transforms;
}

// Every transformed dimension as run_short_kernels, on the plan's threads:
// each dimension's transforms shared among them in contiguous ranges (each
// run ends, on every thread, before the next dimension's begins), each
// transform one kernel call whatever the split, so the bits of one thread.
// False, with nothing done, when another execute holds the threads.
bool run_short_kernels_on_pool(const mixedradixf_plan& plan, const float* from_re, const float* from_im,
                               const int64_t* from_strides, float* to_re, float* to_im, const int64_t* to_strides,
                               int64_t scale) {
    const FloatPoolLease lease(plan);
    ThreadPool* pool = lease.get();
    if (pool == nullptr) return false;
    for (int d = plan.first_transformed; d < plan.dim_count; ++d) {
        const int64_t transforms = transforms_along(plan, d);
        const int32_t tasks = static_cast<int32_t>(transforms < pool->threads() ? transforms : pool->threads());
        auto task = [&](int32_t t) {
            const int64_t first = transforms * t / tasks;
            const int64_t last = transforms * (t + 1) / tasks;
            run_short_transforms(plan, d, from_re, from_im, from_strides, to_re, to_im, to_strides, scale, first,
                                 last);
        };
        pool->run(tasks, task);
        // The later dimensions in place on the output.
        from_re = to_re;
        from_im = to_im;
        from_strides = to_strides;
    }
    return true;
}

// Every transformed dimension, outermost first: the first from the input to
// the output, the others in place on the output. On the plan's threads
// (run_short_kernels_on_pool) when it has them, no other execute holds
// them and the work is at least shortest_threaded_short_work elements.
void run_short_kernels(const mixedradixf_plan& plan, const float* from_re, const float* from_im,
                       const int64_t* from_strides, float* to_re, float* to_im, const int64_t* to_strides,
                       int64_t scale) {
    if (plan.float_pool != nullptr && transforms_along(plan, -1) >= shortest_threaded_short_work &&
        run_short_kernels_on_pool(plan, from_re, from_im, from_strides, to_re, to_im, to_strides, scale)) {
        return;
    }
    run_short_transforms(plan, plan.first_transformed, from_re, from_im, from_strides, to_re, to_im, to_strides,
                         scale, 0, transforms_along(plan, plan.first_transformed));
    for (int d = plan.first_transformed + 1; d < plan.dim_count; ++d) {
        run_short_transforms(plan, d, to_re, to_im, to_strides, to_re, to_im, to_strides, scale, 0,
                             transforms_along(plan, d));
    }
}

// Short kernels straight from the input to the output (a kernel reads all
// its inputs before it writes, so a transform in place at the same strides
// is safe); in place at other strides through the float buffer. A plan of
// one transform calls its kernel here (the calls through run_short_kernels
// cost a third of a kernel of a few points).
void execute_short_in_float(const mixedradixf_plan& plan, const float* in_re, const float* in_im, float* out_re,
                            float* out_im, int64_t scale) {
    const int last = plan.dim_count - 1;
    if (plan.first_transformed == last && transforms_along(plan, last) == 1 &&
        (in_re != out_re || plan.buffer_floats == 0)) {
        const ShortKernelOf<float> kernel = plan.short_kernels->get(scale == 2, plan.sign == MIXEDRADIX_FORWARD);
        kernel(in_re, in_im, plan.is[last] * scale, out_re, out_im, plan.os[last] * scale);
        return;
    }
    if (in_re != out_re || plan.buffer_floats == 0) {
        run_short_kernels(plan, in_re, in_im, plan.is, out_re, out_im, plan.os, scale);
        return;
    }
    const BufferLease<float> buffer(plan, plan.own_floats.get(), plan.buffer_floats);
    const FloatData work{buffer.data(), buffer.data() + 1, 2};
    copy_elements(plan, ConstFloatData{in_re, in_im, scale}, plan.is, work, plan.buffer_stride);
    run_short_kernels(plan, work.re, work.im, plan.buffer_stride, work.re, work.im, plan.buffer_stride, 2);
    copy_elements(plan, ConstFloatData{work.re, work.im, 2}, plan.buffer_stride, FloatData{out_re, out_im, scale},
                  plan.os);
}

void execute_single_complex(const mixedradixf_plan& plan, ConstFloatData in, FloatData out) {
    if (plan.inner == nullptr) {
        execute_in_float(plan, in, out);
        return;
    }
    const BufferLease<double> buffer(plan, plan.own_buffer.get(), plan.buffer_doubles);
    gather(plan, in, buffer.data());
    mixedradix_execute_dft(plan.inner, buffer.data(), buffer.data());
    scatter(plan, buffer.data(), out);
}

// The real-series step in float on every row of half spectra (pitch
// 2 * half floats), the N/2 + 1 pairs of positions of each: forward 2X
// from the packed transform of the halved row, backward (after clearing
// the imaginary parts a real row's spectrum cannot have) 2Z. On the rows
// plan's threads when it has them and the data is large enough: the rows,
// or a single row's pairs, in contiguous ranges (the pairs are independent:
// the same bits).
void step_rows_in_float(const mixedradixf_plan& plan, float* rows, int16_t direction) {
    const RealShape& shape = plan.real;
    const int32_t points = static_cast<int32_t>(shape.length / 2);
    const int64_t pitch = 2 * shape.half;
    const int32_t positions = points / 2 + 1;
    const float* c = plan.float_pairs.get();
    const float* s = c + positions;
    if (direction > 0) {
        for (int64_t r = 0; r < shape.rows; ++r) {
            rows[r * pitch + 1] = 0.0f;
            rows[r * pitch + 2 * points + 1] = 0.0f;
        }
    }
    const auto step = [&](int64_t first_row, int64_t last_row, int32_t first, int32_t last) {
        for (int64_t r = first_row; r < last_row; ++r) {
            float* row = rows + r * pitch;
            real_series_positions(row, row + 1, 2, points, direction, c, s, first, last);
        }
    };
    const FloatPoolLease lease(*plan.float_rows);
    ThreadPool* pool = lease.get();
    const int64_t elements = shape.rows * shape.half;
    if (pool == nullptr || elements > std::numeric_limits<int32_t>::max() ||
        !pool_pays(static_cast<int32_t>(elements))) {
        step(0, shape.rows, 0, positions);
        return;
    }
    const int64_t parts = shape.rows > 1 ? shape.rows : positions;
    const int32_t tasks = static_cast<int32_t>(parts < pool->threads() ? parts : pool->threads());
    auto task = [&](int32_t t) {
        const int64_t first = parts * t / tasks;
        const int64_t last = parts * (t + 1) / tasks;
        if (shape.rows > 1) {
            step(first, last, 0, positions);
        } else {
            step(0, 1, static_cast<int32_t>(first), static_cast<int32_t>(last));
        }
    };
    pool->run(tasks, task);
}

// The rows' transform in place on `rows` (packed, L floats a row).
void transform_rows_in_float(const mixedradixf_plan& plan, float* rows) {
    transform_in_float(*plan.float_rows, FloatData{rows, rows + 1, 2});
}

// The other dimensions' transform of the half spectra in place (none in one
// dimension).
void transform_spectra_in_float(const mixedradixf_plan& plan, float* spectra) {
    if (plan.float_spectra == nullptr) return;
    execute_in_float(*plan.float_spectra, ConstFloatData{spectra, spectra + 1, 2}, FloatData{spectra, spectra + 1, 2});
}

// r2c in float (see plan_real_in_float): in place the rows are packed
// first; out of place they are halved into the output, which holds the
// packed rows until the step spreads them to the half spectra's pitch.
void r2c_in_float(const mixedradixf_plan& plan, const float* in, float* out) {
    const RealShape& shape = plan.real;
    const int64_t pitch = 2 * shape.half;
    const int64_t reals = shape.rows * shape.length;
    if (in == out) {
        repitch_rows(out, shape.rows, shape.length, pitch, shape.length);
        for (int64_t k = 0; k < reals; ++k) out[k] *= float_step_gain_undone;
    } else {
        for (int64_t k = 0; k < reals; ++k) out[k] = in[k] * float_step_gain_undone;
    }
    transform_rows_in_float(plan, out);
    repitch_rows(out, shape.rows, shape.length, shape.length, pitch);
    step_rows_in_float(plan, out, -1);
    transform_spectra_in_float(plan, out);
}

// c2r in float: in place on the caller's half spectra; out of place on a
// copy of them in the plan's buffer, the stepped rows packed into the
// output for the rows' transform.
void c2r_in_float(const mixedradixf_plan& plan, const float* in, float* out) {
    const RealShape& shape = plan.real;
    const int64_t pitch = 2 * shape.half;
    if (in == out) {
        transform_spectra_in_float(plan, out);
        step_rows_in_float(plan, out, 1);
        repitch_rows(out, shape.rows, shape.length, pitch, shape.length);
        transform_rows_in_float(plan, out);
        repitch_rows(out, shape.rows, shape.length, shape.length, pitch);
        return;
    }
    const BufferLease<float> buffer(plan, plan.own_floats.get(), plan.buffer_floats);
    float* spectra = buffer.data();
    std::memcpy(spectra, in, sizeof(float) * plan.buffer_floats);
    transform_spectra_in_float(plan, spectra);
    step_rows_in_float(plan, spectra, 1);
    for (int64_t r = 0; r < shape.rows; ++r) {
        std::memcpy(out + r * shape.length, spectra + r * pitch,
                    sizeof(float) * static_cast<std::size_t>(shape.length));
    }
    transform_rows_in_float(plan, out);
}

// The real plan's threads when it computes in float: its complex plans'.
int set_real_threads_in_float(mixedradixf_plan& plan, int threads) {
    int status = mixedradixf_plan_set_threads(plan.float_rows, threads);
    if (status == MIXEDRADIX_OK && plan.float_spectra != nullptr) {
        status = mixedradixf_plan_set_threads(plan.float_spectra, threads);
    }
    return status;
}

// Copies `rows` rows of `count` floats (`from_row` floats apart) into the
// buffer's rows (`to_row` doubles apart), or back, rounded.
void copy_rows(const float* from, int64_t from_row, double* to, int64_t to_row, int64_t rows, int64_t count) {
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t j = 0; j < count; ++j) to[r * to_row + j] = static_cast<double>(from[r * from_row + j]);
    }
}
void round_rows(const double* from, int64_t from_row, float* to, int64_t to_row, int64_t rows, int64_t count) {
    for (int64_t r = 0; r < rows; ++r) {
        for (int64_t j = 0; j < count; ++j) to[r * to_row + j] = static_cast<float>(from[r * from_row + j]);
    }
}

// The real transforms run in place on the buffer, every row padded to the
// half spectrum's 2 * half doubles; the caller's rows are the same in place
// and of their own size out of place.
void execute_single_r2c(const mixedradixf_plan& plan, const float* in, float* out) {
    if (plan.float_rows != nullptr) {
        r2c_in_float(plan, in, out);
        return;
    }
    const RealShape& s = plan.real;
    const int64_t padded = 2 * s.half;
    const BufferLease<double> buffer(plan, plan.own_buffer.get(), plan.buffer_doubles);
    copy_rows(in, in == out ? padded : s.length, buffer.data(), padded, s.rows, s.length);
    mixedradix_execute_r2c(plan.inner, buffer.data(), buffer.data());
    round_rows(buffer.data(), padded, out, padded, s.rows, padded);
}

void execute_single_c2r(const mixedradixf_plan& plan, const float* in, float* out) {
    if (plan.float_rows != nullptr) {
        c2r_in_float(plan, in, out);
        return;
    }
    const RealShape& s = plan.real;
    const int64_t padded = 2 * s.half;
    const BufferLease<double> buffer(plan, plan.own_buffer.get(), plan.buffer_doubles);
    copy_rows(in, padded, buffer.data(), padded, s.rows, padded);
    mixedradix_execute_c2r(plan.inner, buffer.data(), buffer.data());
    round_rows(buffer.data(), padded, out, in == out ? padded : s.length, s.rows, s.length);
}

const mixedradixf_plan* single_of(const mixedradixf_plan* plan, Kind kind) {
    return plan != nullptr && plan->kind == kind ? plan : nullptr;
}

}  // namespace

}  // namespace layered

}  // namespace engine

using engine::layered::Kind;

extern "C" int mixedradixf_plan_guru(mixedradixf_plan** plan, int rank, const mixedradixf_iodim* dims,
                                     int howmany_rank, const mixedradixf_iodim* howmany_dims, int sign,
                                     unsigned flags) {
    return engine::layered::plan_single_complex(plan, rank, dims, howmany_rank, howmany_dims, sign, flags);
}

extern "C" int mixedradixf_plan_dft(mixedradixf_plan** plan, int rank, const int64_t* n, int64_t howmany, int sign,
                                    unsigned flags) {
    if (plan != nullptr) *plan = nullptr;
    const int status = engine::layered::shape_status(rank, n, howmany);
    if (status != MIXEDRADIX_OK) return plan == nullptr ? MIXEDRADIX_ERROR_LAYOUT : status;
    // Row-major strides, the arrays one after another.
    mixedradixf_iodim dims[MIXEDRADIX_MAX_RANK];
    int64_t stride = 1;
    for (int d = rank - 1; d >= 0; --d) {
        dims[d] = mixedradixf_iodim{n[d], stride, stride};
        stride *= n[d];
    }
    const mixedradixf_iodim batch{howmany, stride, stride};
    return engine::layered::plan_single_complex(plan, rank, dims, 1, &batch, sign, flags);
}

extern "C" int mixedradixf_plan_dft_r2c(mixedradixf_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                        unsigned flags) {
    return engine::layered::plan_single_real(plan, Kind::r2c, rank, n, howmany, flags);
}

extern "C" int mixedradixf_plan_dft_c2r(mixedradixf_plan** plan, int rank, const int64_t* n, int64_t howmany,
                                        unsigned flags) {
    return engine::layered::plan_single_real(plan, Kind::c2r, rank, n, howmany, flags);
}

extern "C" void mixedradixf_execute_dft(const mixedradixf_plan* plan, const float* in, float* out) {
    const mixedradixf_plan* p = engine::layered::single_of(plan, Kind::dft);
    if (p == nullptr || in == nullptr || out == nullptr) return;
    if (p->short_kernels != nullptr) {
        engine::layered::execute_short_in_float(*p, in, in + 1, out, out + 1, 2);
        return;
    }
    engine::layered::execute_single_complex(*p, {in, in + 1, 2}, {out, out + 1, 2});
}

extern "C" void mixedradixf_execute_split(const mixedradixf_plan* plan, const float* in_re, const float* in_im,
                                          float* out_re, float* out_im) {
    const mixedradixf_plan* p = engine::layered::single_of(plan, Kind::dft);
    if (p == nullptr || in_re == nullptr || in_im == nullptr || out_re == nullptr || out_im == nullptr) return;
    if ((in_re == out_re) != (in_im == out_im)) return;
    if (p->short_kernels != nullptr) {
        engine::layered::execute_short_in_float(*p, in_re, in_im, out_re, out_im, 1);
        return;
    }
    engine::layered::execute_single_complex(*p, {in_re, in_im, 1}, {out_re, out_im, 1});
}

extern "C" void mixedradixf_execute_r2c(const mixedradixf_plan* plan, const float* in, float* out) {
    const mixedradixf_plan* p = engine::layered::single_of(plan, Kind::r2c);
    if (p == nullptr || in == nullptr || out == nullptr) return;
    engine::layered::execute_single_r2c(*p, in, out);
}

extern "C" void mixedradixf_execute_c2r(const mixedradixf_plan* plan, const float* in, float* out) {
    const mixedradixf_plan* p = engine::layered::single_of(plan, Kind::c2r);
    if (p == nullptr || in == nullptr || out == nullptr) return;
    engine::layered::execute_single_c2r(*p, in, out);
}

extern "C" int mixedradixf_plan_set_threads(mixedradixf_plan* plan, int threads) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (plan->float_rows != nullptr) return engine::layered::set_real_threads_in_float(*plan, threads);
    if (plan->inner == nullptr) {
        // Computed in float: a pool of the plan's own (as the double plans'),
        // replaced when inherited through fork().
        if (threads < 1 || threads > engine::layered::most_float_threads) return MIXEDRADIX_ERROR_ARGUMENTS;
        engine::ThreadPool*& pool = plan->float_pool;
        const bool own = pool == nullptr || pool->started_here();
        const int now = pool == nullptr ? 1 : pool->threads();
        if (own && threads == now) return MIXEDRADIX_OK;
        engine::ThreadPool::stop(pool);
        pool = nullptr;
        if (threads == 1) return MIXEDRADIX_OK;
        pool = engine::ThreadPool::start(threads);
        return pool == nullptr ? MIXEDRADIX_ERROR_MEMORY : MIXEDRADIX_OK;
    }
    return mixedradix_plan_set_threads(plan->inner, threads);
}

extern "C" size_t mixedradixf_plan_bytes(const mixedradixf_plan* plan) {
    if (plan == nullptr) return 0;
    if (plan->float_rows != nullptr) {
        return sizeof(mixedradixf_plan) + sizeof(float) * (plan->buffer_floats + plan->float_pair_count) +
               mixedradixf_plan_bytes(plan->float_rows) + mixedradixf_plan_bytes(plan->float_spectra);
    }
    if (plan->inner == nullptr) {
        std::size_t odd_bytes = 0;
        for (const engine::FloatOddStorage& odd : plan->float_odd) {
            odd_bytes += sizeof(float) * odd.float_count + sizeof(int32_t) * odd.cycle_count;
        }
        return sizeof(mixedradixf_plan) +
               sizeof(float) * (plan->buffer_floats + plan->float_factor_count + plan->float_fused_row_count) +
               sizeof(float) * plan->float_rows4_count + odd_bytes +
               sizeof(engine::FloatPassStep) * plan->float_step_count;
    }
    return sizeof(mixedradixf_plan) + sizeof(double) * plan->buffer_doubles + mixedradix_plan_bytes(plan->inner);
}

extern "C" void mixedradixf_plan_destroy(mixedradixf_plan* plan) { delete plan; }

const engine::FloatStepList* engine::float_plan_steps(const mixedradixf_plan* plan, int dimension,
                                                      bool interleaved) {
    if (plan == nullptr || plan->inner != nullptr || dimension < 0) return nullptr;
    const int k = plan->first_transformed + dimension;
    if (k >= plan->transformed_end) return nullptr;
    return plan->float_tables[k].float_steps[interleaved ? 1 : 0];
}

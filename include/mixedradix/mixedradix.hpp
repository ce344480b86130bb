// C++ calls of the transform over std::span (C++20). Nothing here ends the
// process: every refusal throws std::invalid_argument (mixedradix::error for
// the rank-n plans, which carries the status) with a sentence that says why;
// a plan whose memory cannot be had, and set_threads when its workers
// cannot start, throw std::bad_alloc. No scaling (a
// forward and an inverse transform return n times the input). Split data
// (two spans of doubles) and interleaved data (one span of
// std::complex<double>) give the same bits.
//
// Rank-n plans (the 2.0 calls: any rank, strides, batches, out of place,
// real transforms; accurate and any length by default):
//   const std::size_t shape[] = {rows, columns};
//   mixedradix::plan p(shape, mixedradix::Direction::forward);     // a 2-D transform
//   p.execute(in, out);                                             // spans of std::complex<double>
//   p.execute(values);                                              // in place
//   mixedradix::plan r = mixedradix::plan::r2c(shape);             // real in, half spectrum out
//   r.execute(samples, spectrum);                                   // doubles -> std::complex<double>
//   p.set_threads(4);
//
// Float data: mixedradix::planf, the same rank-n constructors and executes on
// spans of float and std::complex<float> (accurate only).
//
// One-dimension plans (the 1.x calls, faithful by default) and one-off calls:
//   mixedradix::plan q(n, mixedradix::Direction::forward);   // tables built once
//   q.execute(re, im);                                        // in place, as often as needed
//   mixedradix::transform(re, im, mixedradix::Direction::forward);  // one-off, no plan
#ifndef MIXEDRADIX_HPP
#define MIXEDRADIX_HPP

#if __cplusplus < 202002L
#error "mixedradix.hpp needs C++20 (std::span); the C API in mixedradix/mixedradix.h needs no C++ standard"
#endif

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace mixedradix {

// The sign of the exponent: forward exp(-2 pi i j k / n), inverse exp(+...);
// the values are the C calls' directions.
enum class Direction : int16_t { forward = -1, inverse = 1 };

// Plan flags. One-dimension plans: faithful (their default) reproduces
// run_transform bit for bit; any_length, or-ed with either, also serves the
// lengths the passes do not (Mode::accurate | Mode::any_length), through a
// convolution that needs work memory (plan::work_size). Rank-n plans:
// accurate and every length by default; faithful asks for run_transform's
// arithmetic (served lengths only, unless or-ed with any_length).
// Infinities and NaN as mixedradix.h says.
enum class Mode : unsigned {
    faithful = MIXEDRADIX_FAITHFUL,
    accurate = MIXEDRADIX_ACCURATE,
    any_length = MIXEDRADIX_ANY_LENGTH
};

// Flags or-ed together: Mode::accurate | Mode::any_length.
constexpr Mode operator|(Mode a, Mode b) noexcept {
    return static_cast<Mode>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// One dimension of a rank-n layout: length n, input stride is, output stride
// os (complex elements for interleaved data, doubles for split data).
using iodim = mixedradix_iodim;

// A refusal of a rank-n plan: the status's sentence, and the status.
class error : public std::invalid_argument {
public:
    // The refusal of `status`: what() is mixedradix_status_message(status).
    explicit error(int status) : std::invalid_argument(mixedradix_status_message(status)), status_(status) {}
    // The status the C call returned (MIXEDRADIX_ERROR_...).
    int status() const noexcept { return status_; }

private:
    int status_;
};

namespace detail {

constexpr std::size_t count_limit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());

inline int32_t count_of(std::size_t n, const char* what) {
    if (n > count_limit) throw std::invalid_argument(std::string(what) + " exceeds 2^31 - 1 elements");
    return static_cast<int32_t>(n);
}

inline int16_t sign_of(Direction direction) {
    if (direction != Direction::forward && direction != Direction::inverse) {
        throw std::invalid_argument("the direction must be Direction::forward or Direction::inverse");
    }
    return static_cast<int16_t>(direction);
}

inline std::string status_text(int status, int32_t length) {
    return "length " + std::to_string(length) + ": " + mixedradix_status_message(status);
}

inline void throw_unless_ok(int status, int32_t length) {
    if (status != MIXEDRADIX_OK) throw std::invalid_argument(status_text(status, length));
}

// A one-dimension plan's status: memory that cannot be had is
// std::bad_alloc, as for the rank-n plans; any other refusal as above.
inline void throw_plan_status(int status, int32_t length) {
    if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
    throw_unless_ok(status, length);
}

inline void checked_transform(std::span<double> re, std::span<double> im, int32_t total, int32_t length,
                              int32_t span_count, Direction direction) {
    const int16_t sign = sign_of(direction);
    throw_unless_ok(mixedradix_check(total, length, span_count, sign, MIXEDRADIX_FAITHFUL), length);
    run_transform(re.data(), im.data(), total, length, span_count, sign);
}

// Interleaved values are the split elements at twice the stride: element k's
// real part at double 2k, its imaginary part at double 2k + 1 (the layout
// the standard guarantees for std::complex<double> arrays).
constexpr int16_t interleaved_stride = 2;

inline double* doubles_of(std::span<std::complex<double>> values) {
    return reinterpret_cast<double*>(values.data());
}

// Transforms interleaved values through run_transform at stride 2, after the
// checks that keep it from ending the process: the length's own refusals
// first (they read as for split data), then the extent at stride 2, which
// allows half the elements of split data.
inline void checked_interleaved_transform(std::span<std::complex<double>> values, int32_t total, int32_t length,
                                          int32_t span_count, Direction direction) {
    const int16_t sign = sign_of(direction);
    throw_unless_ok(mixedradix_check(total, length, span_count, sign, MIXEDRADIX_FAITHFUL), length);
    const auto strided = static_cast<int16_t>(interleaved_stride * sign);
    // The length is served (checked above), so run_transform's only refusal
    // left at stride 2 is the extent.
    if (check_transform(total, length, span_count, strided) != 0) {
        throw std::invalid_argument("interleaved data of " + std::to_string(total) +
                                    " values exceed the engine's extent: 2 * (total + span) doubles must "
                                    "stay within 2^31 - 1");
    }
    double* data = doubles_of(values);
    run_transform(data, data + 1, total, length, span_count, strided);
}

// The element count of a row-major shape and the elements from `axis` on,
// refused when the product passes 2^31 - 1 (checked before each product, so
// it cannot wrap).
struct ShapeCounts {
    int32_t total;
    int32_t along_axis;
};

inline ShapeCounts shape_counts(std::span<const std::size_t> shape, std::size_t axis) {
    if (axis >= shape.size()) throw std::invalid_argument("axis outside the shape");
    std::size_t total = 1;
    std::size_t from_axis = 1;
    for (std::size_t d = shape.size(); d-- > 0;) {
        if (shape[d] == 0) throw std::invalid_argument("a dimension of the shape is 0");
        if (shape[d] > count_limit / total) throw std::invalid_argument("the array exceeds 2^31 - 1 elements");
        total *= shape[d];
        if (d >= axis) from_axis = total;
    }
    return {static_cast<int32_t>(total), static_cast<int32_t>(from_axis)};
}

// The part of an array that a rank-n layout addresses on one side (or both):
// `elements` from the lowest offset to the highest, the origin (index 0 of
// every dimension) at index `origin` among them.
struct Reach {
    std::size_t elements = 0;
    std::size_t origin = 0;
};

enum class Side { input, output, both };

inline Reach reach_of(std::span<const iodim> dims, std::span<const iodim> howmany, Side side) {
    int64_t low = 0;
    int64_t high = 0;
    for (Side one : {Side::input, Side::output}) {
        if (side != Side::both && side != one) continue;
        int64_t side_low = 0;
        int64_t side_high = 0;
        for (std::span<const iodim> list : {dims, howmany}) {
            for (const iodim& d : list) {
                const int64_t reach = (d.n - 1) * (one == Side::input ? d.is : d.os);
                if (reach < 0) side_low += reach;
                if (reach > 0) side_high += reach;
            }
        }
        low = low < side_low ? low : side_low;
        high = high > side_high ? high : side_high;
    }
    return {static_cast<std::size_t>(high - low + 1), static_cast<std::size_t>(-low)};
}

// Throws the refusal of a rank-n plan, if any.
inline void throw_rank_n(int status) {
    if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
    if (status != MIXEDRADIX_OK) throw error(status);
}

// A shape's lengths as the C calls take them.
inline std::vector<int64_t> lengths_of(std::span<const std::size_t> shape) {
    std::vector<int64_t> n;
    for (std::size_t d : shape) {
        if (d > static_cast<std::size_t>(std::numeric_limits<int64_t>::max())) throw error(MIXEDRADIX_ERROR_TOO_LARGE);
        n.push_back(static_cast<int64_t>(d));
    }
    return n;
}

inline int rank_of(std::span<const std::size_t> shape) {
    return shape.size() > static_cast<std::size_t>(MIXEDRADIX_MAX_RANK) ? MIXEDRADIX_MAX_RANK + 1
                                                                        : static_cast<int>(shape.size());
}

inline int64_t count_of64(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<int64_t>::max())) throw error(MIXEDRADIX_ERROR_TOO_LARGE);
    return static_cast<int64_t>(n);
}

// True when [a, a + a_size) and [b, b + b_size) share a byte.
inline bool overlap(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const std::less<const void*> before;
    const auto* a_begin = static_cast<const unsigned char*>(a);
    const auto* b_begin = static_cast<const unsigned char*>(b);
    return before(a_begin, b_begin + b_bytes) && before(b_begin, a_begin + a_bytes);
}

// The spans a rank-n plan's executes take (plan and planf alike): each
// side's reach, and whether spans must hold exactly that (plans of a shape)
// or at least (guru plans).
struct RankReaches {
    Reach in, out, both;
    bool exact = false;
};

// howmany arrays of `elements` each, back to back, in place or not.
inline RankReaches shape_reaches(std::size_t elements) { return {{elements, 0}, {elements, 0}, {elements, 0}, true}; }

inline RankReaches guru_reaches(std::span<const iodim> dims, std::span<const iodim> howmany) {
    return {reach_of(dims, howmany, Side::input), reach_of(dims, howmany, Side::output),
            reach_of(dims, howmany, Side::both), false};
}

// howmany real arrays of the shape and their half spectra (shape[last]/2 + 1
// along the last dimension): r2c takes the reals, c2r the spectra.
inline RankReaches real_reaches(bool r2c, std::span<const std::size_t> shape, std::size_t howmany) {
    std::size_t reals = howmany;
    for (std::size_t d : shape) reals *= d;
    const std::size_t spectra = reals / shape.back() * (shape.back() / 2 + 1);
    const Reach in{r2c ? reals : spectra, 0};
    return {in, {r2c ? spectra : reals, 0}, in, true};
}

// Refuses a call on a moved-from plan (no handle) or of another kind than
// the plan's; `what` names the kind the call needs.
inline void require_plan(const void* handle, bool right_kind, const char* what) {
    if (handle == nullptr) throw std::invalid_argument("the plan was moved from");
    if (!right_kind) throw std::invalid_argument(std::string("this call needs ") + what);
}

inline void check_exact(std::size_t given, std::size_t needed, const char* what) {
    if (given != needed) {
        throw std::invalid_argument(std::string(what) + " must hold " + std::to_string(needed) +
                                    " values for this plan");
    }
}

// Plans of a shape take exactly their sizes, guru plans at least theirs.
inline void check_size(const RankReaches& reaches, std::size_t given, std::size_t needed, const char* what) {
    if (reaches.exact) {
        check_exact(given, needed, what);
    } else if (given < needed) {
        throw std::invalid_argument(std::string(what) + " must hold at least " + std::to_string(needed) +
                                    " values for this plan");
    }
}

inline void check_apart(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    if (overlap(a, a_bytes, b, b_bytes)) {
        throw std::invalid_argument("out of place, the input and output arrays must not overlap");
    }
}

// Checks the spans of a complex execute (interleaved): in place when both
// are the same array, else apart. Returns the reaches of the input and the
// output to offset the pointers by.
template <typename Real>
std::pair<Reach, Reach> check_complex(const RankReaches& r, std::span<const std::complex<Real>> in,
                                      std::span<std::complex<Real>> out) {
    if (in.data() == out.data()) {
        check_size(r, in.size(), r.both.elements, "the array");
        return {r.both, r.both};
    }
    check_size(r, in.size(), r.in.elements, "the input");
    check_size(r, out.size(), r.out.elements, "the output");
    check_apart(in.data(), in.size_bytes(), out.data(), out.size_bytes());
    return {r.in, r.out};
}

// The same for split data: in place when each part is its own output.
template <typename Real>
std::pair<Reach, Reach> check_split(const RankReaches& r, std::span<const Real> in_re, std::span<const Real> in_im,
                                    std::span<Real> out_re, std::span<Real> out_im) {
    const bool in_place = in_re.data() == out_re.data() && in_im.data() == out_im.data();
    const Reach& from = in_place ? r.both : r.in;
    const Reach& to = in_place ? r.both : r.out;
    check_size(r, in_re.size(), from.elements, "the input's real part");
    check_size(r, in_im.size(), from.elements, "the input's imaginary part");
    check_size(r, out_re.size(), to.elements, "the output's real part");
    check_size(r, out_im.size(), to.elements, "the output's imaginary part");
    if (!in_place) {
        // The parts of one side may share an array (pairs at stride 2); the sides may not.
        for (std::span<const Real> a : {in_re, in_im}) {
            for (std::span<Real> b : {out_re, out_im}) check_apart(a.data(), a.size_bytes(), b.data(), b.size_bytes());
        }
    }
    return {from, to};
}

// Checks the spans of a real execute (r2c or c2r): exactly the plan's sizes,
// apart; `in_what` and `out_what` name them.
template <typename In, typename Out>
void check_real(const RankReaches& r, std::span<const In> in, std::span<Out> out, const char* in_what,
                const char* out_what) {
    check_exact(in.size(), r.in.elements, in_what);
    check_exact(out.size(), r.out.elements, out_what);
    check_apart(in.data(), in.size_bytes(), out.data(), out.size_bytes());
}

// Throws the refusal of a set_threads call, if any.
inline void throw_threads(int status) {
    if (status == MIXEDRADIX_ERROR_MEMORY) throw std::bad_alloc();
    if (status != MIXEDRADIX_OK) throw std::invalid_argument("the thread count must be 1 to 256");
}

}  // namespace detail

// Transforms the n = re.size() complex values re[k] + i im[k] in place.
inline void transform(std::span<double> re, std::span<double> im, Direction direction) {
    if (re.size() != im.size()) throw std::invalid_argument("real and imaginary parts differ in size");
    const int32_t n = detail::count_of(re.size(), "the series");
    detail::checked_transform(re, im, n, n, n, direction);
}

// Transforms dimension `axis` of the row-major array of the given shape, held
// in re and im (as many elements as the shape's product).
inline void transform(std::span<double> re, std::span<double> im, std::span<const std::size_t> shape,
                      std::size_t axis, Direction direction) {
    if (re.size() != im.size()) throw std::invalid_argument("real and imaginary parts differ in size");
    const detail::ShapeCounts counts = detail::shape_counts(shape, axis);
    if (static_cast<std::size_t>(counts.total) != re.size()) {
        throw std::invalid_argument("the arrays do not hold the shape's elements");
    }
    detail::checked_transform(re, im, counts.total, static_cast<int32_t>(shape[axis]), counts.along_axis,
                              direction);
}

// Transforms the n = values.size() complex values in place (interleaved:
// std::complex<double>); the same bits as the split call on their parts.
inline void transform(std::span<std::complex<double>> values, Direction direction) {
    const int32_t n = detail::count_of(values.size(), "the series");
    detail::checked_interleaved_transform(values, n, n, n, direction);
}

// Transforms dimension `axis` of the row-major array of the given shape, held
// as std::complex<double> values (as many as the shape's product).
inline void transform(std::span<std::complex<double>> values, std::span<const std::size_t> shape,
                      std::size_t axis, Direction direction) {
    const detail::ShapeCounts counts = detail::shape_counts(shape, axis);
    if (static_cast<std::size_t>(counts.total) != values.size()) {
        throw std::invalid_argument("the array does not hold the shape's elements");
    }
    detail::checked_interleaved_transform(values, counts.total, static_cast<int32_t>(shape[axis]),
                                          counts.along_axis, direction);
}

// The real-series step over positions 0 .. N of both spans (N + 1 values each).
inline void real_series(std::span<double> re, std::span<double> im, Direction direction) {
    if (re.size() != im.size() || re.size() < 2) {
        throw std::invalid_argument("the real-series step needs N + 1 >= 2 values in each part");
    }
    const int32_t n = detail::count_of(re.size() - 1, "the half-length");
    real_series_step(re.data(), im.data(), static_cast<uint32_t>(n), detail::sign_of(direction));
}

// An immutable, shareable plan: the tables of one transform built once. Any
// number of threads may execute one plan at once on different arrays (an
// any-length one-dimension plan whose length runs as a convolution
// serialises execute(re, im) on its own work buffer; execute(re, im, work)
// does not). Two kinds: rank-n plans (the first constructors and r2c, c2r)
// and one-dimension plans (the others), which transform in place.
// Every execute throws std::invalid_argument, the data untouched, for a
// moved-from plan, a call of another kind than the plan's, spans of other
// sizes than the plan's, overlapping arrays out of place, and interleaved
// data beyond the plan's extent (plan::execute(values) of a one-dimension
// plan).
class plan {
public:
    // ---- Rank-n plans --------------------------------------------------
    // `howmany` transforms of the row-major shape, the arrays back to back.
    // Spans given to execute hold exactly howmany times the shape's product.
    plan(std::span<const std::size_t> shape, Direction direction, std::size_t howmany = 1,
         Mode mode = Mode::accurate) {
        const std::vector<int64_t> n = detail::lengths_of(shape);
        detail::throw_rank_n(mixedradix_plan_dft(&handle_, detail::rank_of(shape), n.data(),
                                                 detail::count_of64(howmany), detail::sign_of(direction),
                                                 static_cast<unsigned>(mode)));
        kind_ = kind::complex;
        extent_ = howmany;
        for (std::size_t d : shape) extent_ *= d;
        reach_ = detail::shape_reaches(extent_);
    }

    // The general layout: dims transformed, howmany the batch, each with its
    // input and output stride (see mixedradix_plan_guru). A span given to
    // execute holds at least every element its side addresses; with negative
    // strides the origin (index 0 everywhere) is not its first element but
    // the one after all elements that lie before the origin. In place, the
    // span covers both sides, the origin found the same way.
    plan(std::span<const iodim> dims, std::span<const iodim> howmany, Direction direction,
         Mode mode = Mode::accurate) {
        detail::throw_rank_n(mixedradix_plan_guru(&handle_, static_cast<int>(dims.size()), dims.data(),
                                                  static_cast<int>(howmany.size()), howmany.data(),
                                                  detail::sign_of(direction), static_cast<unsigned>(mode)));
        kind_ = kind::complex;
        reach_ = detail::guru_reaches(dims, howmany);
        extent_ = reach_.both.elements;
    }

    // Real to complex: howmany real arrays of the shape (doubles) to their
    // half spectra (std::complex<double>, shape[last]/2 + 1 along the last
    // dimension), unscaled; out of place.
    static plan r2c(std::span<const std::size_t> shape, std::size_t howmany = 1, Mode mode = Mode::accurate) {
        return real_plan(kind::r2c, shape, howmany, mode);
    }
    // The inverse, unscaled (the shape's product times the arrays); out of
    // place, the input left as it was.
    static plan c2r(std::span<const std::size_t> shape, std::size_t howmany = 1, Mode mode = Mode::accurate) {
        return real_plan(kind::c2r, shape, howmany, mode);
    }

    // Complex data out of place (in place when both spans are the same
    // array); the arrays must not overlap otherwise.
    void execute(std::span<const std::complex<double>> in, std::span<std::complex<double>> out) const {
        require(kind::complex, "a complex plan");
        const auto [from, to] = detail::check_complex<double>(reach_, in, out);
        mixedradix_execute_dft(handle_, reinterpret_cast<const double*>(in.data()) + 2 * from.origin,
                               reinterpret_cast<double*>(out.data()) + 2 * to.origin);
    }

    // Split data out of place (strides in doubles); in place when each part
    // is given as its own output.
    void execute(std::span<const double> in_re, std::span<const double> in_im, std::span<double> out_re,
                 std::span<double> out_im) const {
        require(kind::complex, "a complex plan");
        const auto [from, to] = detail::check_split<double>(reach_, in_re, in_im, out_re, out_im);
        mixedradix_execute_split(handle_, in_re.data() + from.origin, in_im.data() + from.origin,
                                 out_re.data() + to.origin, out_im.data() + to.origin);
    }

    // Real to complex (an r2c plan): exactly the plan's reals in, its half
    // spectra out.
    void execute(std::span<const double> in, std::span<std::complex<double>> out) const {
        require(kind::r2c, "a real-to-complex plan (plan::r2c)");
        detail::check_real(reach_, in, out, "the real input", "the half spectra");
        mixedradix_execute_r2c(handle_, in.data(), reinterpret_cast<double*>(out.data()));
    }

    // Complex to real (a c2r plan): exactly the plan's half spectra in, its
    // reals out; the input is left as it was.
    void execute(std::span<const std::complex<double>> in, std::span<double> out) const {
        require(kind::c2r, "a complex-to-real plan (plan::c2r)");
        detail::check_real(reach_, in, out, "the half spectra", "the real output");
        mixedradix_execute_c2r(handle_, reinterpret_cast<const double*>(in.data()), out.data());
    }

    // Elements each side's span must hold (rank-n plans; exactly, for plans
    // of a shape), in place for a complex plan both.
    std::size_t input_size() const noexcept { return kind_ == kind::one_dimension ? extent_ : reach_.in.elements; }
    std::size_t output_size() const noexcept { return kind_ == kind::one_dimension ? extent_ : reach_.out.elements; }

    // ---- Either kind ---------------------------------------------------
    // Shares every later execute among `threads` threads (1 to 256; see
    // mixedradix_plan_set_threads). Not while the plan executes.
    void set_threads(int threads) {
        detail::require_plan(handle_, true, "");
        detail::throw_threads(mixedradix_plan_set_threads(handle_, threads));
    }

    // ---- One-dimension plans ---------------------------------------------
    // One-dimensional transform of n points.
    plan(std::size_t n, Direction direction, Mode mode = Mode::faithful)
        : plan(n, n, n, 1, direction, mode) {}

    // Dimension `axis` of a row-major array of the given shape.
    plan(std::span<const std::size_t> shape, std::size_t axis, Direction direction, Mode mode = Mode::faithful) {
        const detail::ShapeCounts counts = detail::shape_counts(shape, axis);
        create(counts.total, static_cast<int32_t>(shape[axis]), counts.along_axis, direction, mode);
        extent_ = static_cast<std::size_t>(counts.total);
    }

    // The real series of 2N samples packed in N + 1 complex positions.
    static plan real(std::size_t half_length, Direction direction, Mode mode = Mode::faithful) {
        plan made;
        const int32_t n = detail::count_of(half_length, "the half-length");
        const int status = mixedradix_plan_create_real(&made.handle_, n, detail::sign_of(direction),
                                                       static_cast<unsigned>(mode));
        detail::throw_plan_status(status, n);
        made.extent_ = half_length + 1;
        return made;
    }

    // Plans are moved, never copied; a moved-from plan's executes and
    // set_threads throw std::invalid_argument. The destructor releases the
    // plan.
    plan(const plan&) = delete;
    plan& operator=(const plan&) = delete;
    plan(plan&& other) noexcept { take(other); }
    plan& operator=(plan&& other) noexcept {
        if (this != &other) {
            mixedradix_plan_destroy(handle_);
            take(other);
        }
        return *this;
    }
    ~plan() { mixedradix_plan_destroy(handle_); }

    // Transforms re and im in place; each must hold exactly size() values (a
    // rank-n complex plan: split data in place, sizes as for its execute).
    void execute(std::span<double> re, std::span<double> im) const {
        if (handle_ == nullptr) throw std::invalid_argument("the plan was moved from");
        if (kind_ != kind::one_dimension) {
            execute(std::span<const double>(re), std::span<const double>(im), re, im);
            return;
        }
        if (re.size() != extent_ || im.size() != extent_) {
            throw std::invalid_argument("the arrays must hold " + std::to_string(extent_) +
                                        " values each for this plan");
        }
        mixedradix_execute(handle_, re.data(), im.data());
    }

    // Transforms interleaved values in place (std::complex<double>, exactly
    // size() of them): the same bits as execute(re, im) on their parts.
    // Served up to half the elements of split data (one dimension:
    // n <= 536,870,911).
    void execute(std::span<std::complex<double>> values) const {
        if (handle_ == nullptr) throw std::invalid_argument("the plan was moved from");
        if (kind_ != kind::one_dimension) {
            execute(std::span<const std::complex<double>>(values), values);
            return;
        }
        if (mixedradix_plan_serves_interleaved(handle_) == 0) {
            throw std::invalid_argument("this plan's extent is too large for interleaved data");
        }
        if (values.size() != extent_) {
            throw std::invalid_argument("the array must hold " + std::to_string(extent_) +
                                        " complex values for this plan");
        }
        mixedradix_execute_interleaved(handle_, detail::doubles_of(values));
    }

    // The same transform with caller work memory of at least work_size()
    // doubles: no lock, so threads sharing the plan each pass their own.
    void execute(std::span<double> re, std::span<double> im, std::span<double> work) const {
        if (handle_ == nullptr) throw std::invalid_argument("the plan was moved from");
        if (kind_ != kind::one_dimension) {  // rank-n plans bring their own work
            execute(re, im);
            return;
        }
        if (re.size() != extent_ || im.size() != extent_) {
            throw std::invalid_argument("the arrays must hold " + std::to_string(extent_) +
                                        " values each for this plan");
        }
        if (work.size() < work_size()) {
            throw std::invalid_argument("the work memory must hold " + std::to_string(work_size()) +
                                        " values for this plan");
        }
        mixedradix_execute_with_work(handle_, re.data(), im.data(), work.data());
    }

    // Doubles of work memory one execute needs (0 for plans that need none).
    std::size_t work_size() const noexcept { return mixedradix_plan_work_size(handle_); }

    // Values each array must hold (rank-n plans: the input's, or for a
    // complex plan in place the array's).
    std::size_t size() const noexcept { return extent_; }
    // Heap bytes of the plan's tables and work memory.
    std::size_t bytes() const noexcept { return mixedradix_plan_bytes(handle_); }
    // The C handle, for calls of the C API.
    const mixedradix_plan* handle() const noexcept { return handle_; }

private:
    enum class kind { one_dimension, complex, r2c, c2r };

    plan() = default;

    void take(plan& other) noexcept {
        handle_ = std::exchange(other.handle_, nullptr);
        extent_ = std::exchange(other.extent_, 0);
        kind_ = other.kind_;
        reach_ = other.reach_;
    }

    static plan real_plan(kind k, std::span<const std::size_t> shape, std::size_t howmany, Mode mode) {
        plan made;
        const std::vector<int64_t> n = detail::lengths_of(shape);
        const int rank = detail::rank_of(shape);
        const int64_t count = detail::count_of64(howmany);
        const unsigned flags = static_cast<unsigned>(mode);
        detail::throw_rank_n(k == kind::r2c ? mixedradix_plan_dft_r2c(&made.handle_, rank, n.data(), count, flags)
                                            : mixedradix_plan_dft_c2r(&made.handle_, rank, n.data(), count, flags));
        made.kind_ = k;
        made.reach_ = detail::real_reaches(k == kind::r2c, shape, howmany);
        made.extent_ = made.reach_.in.elements;
        return made;
    }

    void require(kind k, const char* what) const { detail::require_plan(handle_, kind_ == k, what); }

    plan(std::size_t total, std::size_t length, std::size_t span_count, int, Direction direction, Mode mode) {
        create(detail::count_of(total, "the series"), detail::count_of(length, "the series"),
               detail::count_of(span_count, "the series"), direction, mode);
        extent_ = total;
    }

    void create(int32_t total, int32_t length, int32_t span_count, Direction direction, Mode mode) {
        const int status = mixedradix_plan_create(&handle_, total, length, span_count,
                                                  detail::sign_of(direction), static_cast<unsigned>(mode));
        detail::throw_plan_status(status, length);
    }

    mixedradix_plan* handle_ = nullptr;
    std::size_t extent_ = 0;
    kind kind_ = kind::one_dimension;
    detail::RankReaches reach_;
};

// A rank-n plan for float data (the mixedradixf_ calls): the constructors,
// r2c, c2r and executes of plan's rank-n part on spans of float and
// std::complex<float> (strides in complex elements, or floats for split
// data). Accurate only: Mode::faithful throws mixedradix::error with
// MIXEDRADIX_ERROR_PRECISION. Same sharing rules as plan.
class planf {
public:
    planf(std::span<const std::size_t> shape, Direction direction, std::size_t howmany = 1,
          Mode mode = Mode::accurate) {
        const std::vector<int64_t> n = detail::lengths_of(shape);
        detail::throw_rank_n(mixedradixf_plan_dft(&handle_, detail::rank_of(shape), n.data(),
                                                  detail::count_of64(howmany), detail::sign_of(direction),
                                                  static_cast<unsigned>(mode)));
        kind_ = kind::complex;
        std::size_t elements = howmany;
        for (std::size_t d : shape) elements *= d;
        reach_ = detail::shape_reaches(elements);
    }

    planf(std::span<const iodim> dims, std::span<const iodim> howmany, Direction direction,
          Mode mode = Mode::accurate) {
        detail::throw_rank_n(mixedradixf_plan_guru(&handle_, static_cast<int>(dims.size()), dims.data(),
                                                   static_cast<int>(howmany.size()), howmany.data(),
                                                   detail::sign_of(direction), static_cast<unsigned>(mode)));
        kind_ = kind::complex;
        reach_ = detail::guru_reaches(dims, howmany);
    }

    static planf r2c(std::span<const std::size_t> shape, std::size_t howmany = 1, Mode mode = Mode::accurate) {
        return real_plan(kind::r2c, shape, howmany, mode);
    }
    static planf c2r(std::span<const std::size_t> shape, std::size_t howmany = 1, Mode mode = Mode::accurate) {
        return real_plan(kind::c2r, shape, howmany, mode);
    }

    planf(const planf&) = delete;
    planf& operator=(const planf&) = delete;
    planf(planf&& other) noexcept { take(other); }
    planf& operator=(planf&& other) noexcept {
        if (this != &other) {
            mixedradixf_plan_destroy(handle_);
            take(other);
        }
        return *this;
    }
    ~planf() { mixedradixf_plan_destroy(handle_); }

    // Complex data out of place (in place when both spans are the same array).
    void execute(std::span<const std::complex<float>> in, std::span<std::complex<float>> out) const {
        require(kind::complex, "a complex plan");
        const auto [from, to] = detail::check_complex<float>(reach_, in, out);
        mixedradixf_execute_dft(handle_, reinterpret_cast<const float*>(in.data()) + 2 * from.origin,
                                reinterpret_cast<float*>(out.data()) + 2 * to.origin);
    }
    void execute(std::span<std::complex<float>> values) const {
        execute(std::span<const std::complex<float>>(values), values);
    }

    // Split data (strides in floats); in place when each part is its own output.
    void execute(std::span<const float> in_re, std::span<const float> in_im, std::span<float> out_re,
                 std::span<float> out_im) const {
        require(kind::complex, "a complex plan");
        const auto [from, to] = detail::check_split<float>(reach_, in_re, in_im, out_re, out_im);
        mixedradixf_execute_split(handle_, in_re.data() + from.origin, in_im.data() + from.origin,
                                  out_re.data() + to.origin, out_im.data() + to.origin);
    }
    void execute(std::span<float> re, std::span<float> im) const {
        execute(std::span<const float>(re), std::span<const float>(im), re, im);
    }

    // Real to complex: exactly the plan's reals in, its half spectra out.
    void execute(std::span<const float> in, std::span<std::complex<float>> out) const {
        require(kind::r2c, "a real-to-complex plan (planf::r2c)");
        detail::check_real(reach_, in, out, "the real input", "the half spectra");
        mixedradixf_execute_r2c(handle_, in.data(), reinterpret_cast<float*>(out.data()));
    }
    // Complex to real: exactly the plan's half spectra in, its reals out.
    void execute(std::span<const std::complex<float>> in, std::span<float> out) const {
        require(kind::c2r, "a complex-to-real plan (planf::c2r)");
        detail::check_real(reach_, in, out, "the half spectra", "the real output");
        mixedradixf_execute_c2r(handle_, reinterpret_cast<const float*>(in.data()), out.data());
    }

    std::size_t input_size() const noexcept { return reach_.in.elements; }
    std::size_t output_size() const noexcept { return reach_.out.elements; }

    void set_threads(int threads) {
        detail::require_plan(handle_, true, "");
        detail::throw_threads(mixedradixf_plan_set_threads(handle_, threads));
    }

    std::size_t bytes() const noexcept { return mixedradixf_plan_bytes(handle_); }
    const mixedradixf_plan* handle() const noexcept { return handle_; }

private:
    enum class kind { complex, r2c, c2r };

    planf() = default;

    void take(planf& other) noexcept {
        handle_ = std::exchange(other.handle_, nullptr);
        kind_ = other.kind_;
        reach_ = other.reach_;
    }

    static planf real_plan(kind k, std::span<const std::size_t> shape, std::size_t howmany, Mode mode) {
        planf made;
        const std::vector<int64_t> n = detail::lengths_of(shape);
        const int rank = detail::rank_of(shape);
        const int64_t count = detail::count_of64(howmany);
        const unsigned flags = static_cast<unsigned>(mode);
        detail::throw_rank_n(k == kind::r2c ? mixedradixf_plan_dft_r2c(&made.handle_, rank, n.data(), count, flags)
                                            : mixedradixf_plan_dft_c2r(&made.handle_, rank, n.data(), count, flags));
        made.kind_ = k;
        made.reach_ = detail::real_reaches(k == kind::r2c, shape, howmany);
        return made;
    }

    void require(kind k, const char* what) const { detail::require_plan(handle_, kind_ == k, what); }

    mixedradixf_plan* handle_ = nullptr;
    kind kind_ = kind::complex;
    detail::RankReaches reach_;
};

}  // namespace mixedradix

#endif

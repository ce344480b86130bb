// C++ calls of the transform over std::span (C++20). Nothing here ends the
// process: every refusal throws std::invalid_argument with a sentence that
// says why. The arrays are transformed in place; no scaling (a forward and an
// inverse transform return n times the input). Split data (two spans of
// doubles) and interleaved data (one span of std::complex<double>) give the
// same bits.
//
//   mixedradix::plan p(n, mixedradix::Direction::forward);   // tables built once
//   p.execute(re, im);                                        // as often as needed
//   p.execute(values);                                        // std::complex<double> values
//   mixedradix::transform(re, im, mixedradix::Direction::forward);  // one-off, no plan
#ifndef MIXEDRADIX_HPP
#define MIXEDRADIX_HPP

#if __cplusplus < 202002L
#error "mixedradix.hpp needs C++20 (std::span); the C API in mixedradix/mixedradix.h needs no C++ standard"
#endif

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "mixedradix/mixedradix.h"

namespace mixedradix {

enum class Direction : int16_t { forward = -1, inverse = 1 };

// Plan flags: faithful (the default) reproduces run_transform bit for bit;
// any_length, or-ed with either, also serves the lengths the passes do not
// (Mode::accurate | Mode::any_length), through a convolution that needs
// work memory (plan::work_size).
enum class Mode : unsigned {
    faithful = MIXEDRADIX_FAITHFUL,
    accurate = MIXEDRADIX_ACCURATE,
    any_length = MIXEDRADIX_ANY_LENGTH
};

constexpr Mode operator|(Mode a, Mode b) noexcept {
    return static_cast<Mode>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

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
// any-length plan whose length runs as a convolution serialises execute(re,
// im) on its own work buffer; execute(re, im, work) does not).
class plan {
public:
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
        detail::throw_unless_ok(status, n);
        made.extent_ = half_length + 1;
        return made;
    }

    plan(const plan&) = delete;
    plan& operator=(const plan&) = delete;
    plan(plan&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), extent_(std::exchange(other.extent_, 0)) {}
    plan& operator=(plan&& other) noexcept {
        if (this != &other) {
            mixedradix_plan_destroy(handle_);
            handle_ = std::exchange(other.handle_, nullptr);
            extent_ = std::exchange(other.extent_, 0);
        }
        return *this;
    }
    ~plan() { mixedradix_plan_destroy(handle_); }

    // Transforms re and im in place; each must hold exactly size() values.
    void execute(std::span<double> re, std::span<double> im) const {
        if (handle_ == nullptr) throw std::invalid_argument("the plan was moved from");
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

    // Values each array must hold.
    std::size_t size() const noexcept { return extent_; }
    // Heap bytes of the plan's tables and work memory.
    std::size_t bytes() const noexcept { return mixedradix_plan_bytes(handle_); }
    // The C handle, for calls of the C API.
    const mixedradix_plan* handle() const noexcept { return handle_; }

private:
    plan() = default;

    plan(std::size_t total, std::size_t length, std::size_t span_count, int, Direction direction, Mode mode) {
        create(detail::count_of(total, "the series"), detail::count_of(length, "the series"),
               detail::count_of(span_count, "the series"), direction, mode);
        extent_ = total;
    }

    void create(int32_t total, int32_t length, int32_t span_count, Direction direction, Mode mode) {
        const int status = mixedradix_plan_create(&handle_, total, length, span_count,
                                                  detail::sign_of(direction), static_cast<unsigned>(mode));
        detail::throw_unless_ok(status, length);
    }

    mixedradix_plan* handle_ = nullptr;
    std::size_t extent_ = 0;
};

}  // namespace mixedradix

#endif

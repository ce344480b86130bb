// The extension module mixedradix._core: argument checks on numpy arrays,
// the GIL released around the engine, C++ refusals raised as ValueError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "batches.h"
#include "mixedradix/mixedradix.h"
#include "output_memory.h"
#include "plan_cache.h"
#include "single_precision.h"
#include "transform/threads/thread_start_hook.h"

namespace py = pybind11;
using namespace mixedradix_python;

namespace {

// The data of a writable C-contiguous complex128 array, or TypeError/ValueError.
std::complex<double>* complex_data(py::array& array) {
    // The flag 0 makes this a test of the dtype alone, with no conversion, so an array of another
    // dtype is refused instead of being transformed in a temporary copy the caller would not see.
    if (!py::isinstance<py::array_t<std::complex<double>, 0>>(array)) {
        throw py::type_error("mixedradix: the engine transforms complex128 arrays only");
    }
    // The engine gets a bare pointer and extents, without strides, so the elements must lie in C
    // order with no gaps.
    if (!(array.flags() & py::array::c_style)) throw py::value_error("mixedradix: the array must be C-contiguous");
    if (!array.writeable()) throw py::value_error("mixedradix: the array must be writable");
    return static_cast<std::complex<double>*>(array.mutable_data());
}

// The argument checks shared by the entry points that take a setting. The single-precision
// functions call it too, but drop the result and pass the plain numbers on.
transform_setting setting_of(int direction, bool accurate, int workers) {
    if (direction != forward_direction && direction != inverse_direction) {
        throw py::value_error("mixedradix: direction must be -1 (forward) or +1 (inverse)");
    }
    if (workers < 1) throw py::value_error("mixedradix: workers must be at least 1");
    return {direction, accurate, workers};
}

// Transforms the array in place along `axis`: every line of that axis gets
// the unscaled transform of sign `direction`.
void transform_axis(py::array array, int axis, int direction, bool accurate, int workers) {
    std::complex<double>* data = complex_data(array);
    const transform_setting setting = setting_of(direction, accurate, workers);
    const int ndim = static_cast<int>(array.ndim());
    if (axis < 0 || axis >= ndim) throw py::value_error("mixedradix: axis out of range");
    // The array is seen as outer x length x inner: for shape (4, 8, 5) and axis 1, outer is 4,
    // length 8 and inner 5. On a 1-D array both products stay 1.
    std::int64_t outer = 1, inner = 1;
    for (int d = 0; d < axis; ++d) outer *= array.shape(d);
    for (int d = axis + 1; d < ndim; ++d) inner *= array.shape(d);
    const std::int64_t length = array.shape(axis);
    // Only the transformed axis must be non-empty. A zero extent on another axis passes, and
    // reaches the engine as an outer or inner of 0.
    if (length < 1) throw py::value_error("mixedradix: the transform length must be at least 1");
    // From here on only the raw pointer and plain integers are used, since Python objects must not
    // be touched without the GIL. The by-value `array` holds a reference that keeps the data alive
    // meanwhile, and `release` is destroyed before it, so the GIL is back when that reference is
    // dropped.
    py::gil_scoped_release release;
    transform_dimension(data, outer, length, inner, setting);
}

// Transforms a copy of `source` along `axis` into `output` (a new array of
// the same shape and type, both C-contiguous complex128), its parts then
// multiplied by `scale`: the copy made by the threads that transform it.
void transform_axis_from(py::array source, py::array output, int axis, int direction, bool accurate, int workers,
                         double scale) {
    // The source is tested here and not through complex_data, which would also demand that it be
    // writable; a read-only source is accepted.
    if (!py::isinstance<py::array_t<std::complex<double>, 0>>(source) || !(source.flags() & py::array::c_style)) {
        throw py::type_error("mixedradix: the source must be a C-contiguous complex128 array");
    }
    std::complex<double>* data = complex_data(output);
    if (source.ndim() != output.ndim()) throw py::value_error("mixedradix: source and output shapes differ");
    // Extents are compared one by one because equal sizes are not enough: (2, 6) and (3, 4) both
    // hold 12 elements, but their lines differ.
    for (py::ssize_t d = 0; d < source.ndim(); ++d) {
        if (source.shape(d) != output.shape(d)) throw py::value_error("mixedradix: source and output shapes differ");
    }
    const auto* from = static_cast<const std::complex<double>*>(source.data());
    const std::int64_t size = static_cast<std::int64_t>(source.size());
    // Both arrays are contiguous, so each is one half-open range and two comparisons find any
    // common element. With 10 elements each, an output starting at from + 10 passes and one at
    // from + 9 is refused. Passing the same array twice is refused as well; transform_axis is the
    // in-place entry.
    if (size > 0 && from < data + size && data < from + size) {
        throw py::value_error("mixedradix: source and output overlap");
    }
    const transform_setting setting = setting_of(direction, accurate, workers);
    const int ndim = static_cast<int>(output.ndim());
    if (axis < 0 || axis >= ndim) throw py::value_error("mixedradix: axis out of range");
    // The same split as in transform_axis; the output's shape serves for both arrays, as they were
    // found equal above.
    std::int64_t outer = 1, inner = 1;
    for (int d = 0; d < axis; ++d) outer *= output.shape(d);
    for (int d = axis + 1; d < ndim; ++d) inner *= output.shape(d);
    const std::int64_t length = output.shape(axis);
    if (length < 1) throw py::value_error("mixedradix: the transform length must be at least 1");
    py::gil_scoped_release release;
    transform_dimension_from(from, data, outer, length, inner, setting, scale);
}

// Transforms each last-axis line of N + 1 elements as a real series of 2N
// samples (see transform_real_series); false when the engine has no such plan.
bool real_series_lines(py::array array, std::int64_t half_length, int direction, bool accurate, int workers) {
    std::complex<double>* data = complex_data(array);
    const transform_setting setting = setting_of(direction, accurate, workers);
    // The dimension count is tested first, since a 0-d array has no last extent to read. For N =
    // 4, a series of 8 samples, each line must have 5 elements.
    if (array.ndim() < 1 || array.shape(array.ndim() - 1) != half_length + 1) {
        throw py::value_error("mixedradix: a real series of 2N samples needs lines of N + 1 elements");
    }
    // The last extent was just checked, so the division is exact: shape (3, 5) with N = 4 gives 15
    // / 5 = 3 lines, however many leading axes there are.
    const std::int64_t lines = array.size() / (half_length + 1);
    py::gil_scoped_release release;
    // A missing plan comes back to Python as False, not as an exception, so the caller has to look
    // at the result.
    return transform_real_series(data, lines, half_length, setting);
}

// The forward real series of each last-axis line of `samples` (C-contiguous
// float64, 2N per line) into `output` (a new C-contiguous complex128 array,
// N + 1 per line): the samples halved and packed line by line, then
// transformed (2 X of the halved samples: X). False when the engine has no
// such plan (output then holds nothing of use).
bool real_forward_lines(py::array samples, py::array output, std::int64_t half_length, bool accurate, int workers) {
    if (!py::isinstance<py::array_t<double, 0>>(samples) || !(samples.flags() & py::array::c_style)) {
        throw py::type_error("mixedradix: the samples must be a C-contiguous float64 array");
    }
    std::complex<double>* data = complex_data(output);
    const transform_setting setting = setting_of(forward_direction, accurate, workers);
    const py::ssize_t ndim = samples.ndim();
    // The order of the tests matters: each shape() call is reached only once the dimension counts
    // before it have shown that the axis exists. The last extents differ by design, for N = 4
    // being 8 samples against 5 complex values.
    bool same = ndim >= 1 && output.ndim() == ndim && samples.shape(ndim - 1) == 2 * half_length &&
                output.shape(ndim - 1) == half_length + 1;
    // The leading extents must match one by one, so that line i of the samples belongs to line i
    // of the output. The loop stops at the first difference.
    for (py::ssize_t d = 0; same && d + 1 < ndim; ++d) same = samples.shape(d) == output.shape(d);
    if (!same) throw py::value_error("mixedradix: a real series of 2N samples needs lines of N + 1 elements");
    const auto* from = static_cast<const double*>(samples.data());
    // The output is viewed as doubles so that both ranges are measured in one unit. A complex128
    // value is two doubles, hence the factor 2 below: one line of N = 4 spans 8 doubles of samples
    // and 10 of output.
    const auto* to = reinterpret_cast<const double*>(data);
    if (samples.size() > 0 && from < to + 2 * output.size() && to < from + samples.size()) {
        throw py::value_error("mixedradix: samples and output overlap");
    }
    const std::int64_t lines = output.size() / (half_length + 1);
    py::gil_scoped_release release;
    // With `from` given, the lines are filled from the samples; real_series_lines leaves that
    // argument out because its array already holds the input. As there, false goes back to the
    // caller instead of an exception.
    return transform_real_series(data, lines, half_length, setting, from);
}

// The shape and strides (in elements of `itemsize` bytes) of an array, or
// ValueError for strides that are not whole elements.
strided_shape layout_of(const py::array& array, py::ssize_t itemsize) {
    // numpy counts strides in bytes, the engine in elements. For complex64, of 8 bytes, a stride
    // of 24 becomes 3 and one of -16 becomes -2, so reversed views work, while 12 is refused
    // because 12 % 8 is 4.
    strided_shape layout;
    for (py::ssize_t d = 0; d < array.ndim(); ++d) {
        if (array.strides(d) % itemsize != 0) throw py::value_error("mixedradix: strides must be whole elements");
        layout.shape.push_back(array.shape(d));
        layout.strides.push_back(array.strides(d) / itemsize);
    }
    return layout;
}

// Checks that the dtype is T without converting. `what` is the rest of the TypeError's text, and
// the two flags say which further demands apply, so inputs can be read-only and strided arrays can
// be let through.
template <typename T>
void check_single(const py::array& array, const char* what, bool writable, bool contiguous) {
    if (!py::isinstance<py::array_t<T, 0>>(array)) throw py::type_error(std::string("mixedradix: ") + what);
    if (writable && !array.writeable()) throw py::value_error("mixedradix: the output array must be writable");
    if (contiguous && !(array.flags() & py::array::c_style)) {
        throw py::value_error("mixedradix: the array must be C-contiguous");
    }
}

// Transforms the complex64 input (any strides) along `axes` into the output
// (the same shape; the input itself: in place), unscaled, with a float plan.
void transform_axes_single(py::array input, py::array output, const std::vector<int>& axes, int direction,
                           int workers) {
    // The input may be read-only and neither array need be contiguous, as their strides are passed
    // on to the engine.
    check_single<std::complex<float>>(input, "the single-precision engine transforms complex64 arrays only", false,
                                      false);
    check_single<std::complex<float>>(output, "the single-precision output must be complex64", true, false);
    // Called for its exceptions only; the `true` is a filler that goes nowhere, since the float
    // engine is given no accuracy choice here.
    setting_of(direction, true, workers);
    if (input.ndim() != output.ndim()) throw py::value_error("mixedradix: input and output shapes differ");
    for (py::ssize_t d = 0; d < input.ndim(); ++d) {
        if (input.shape(d) != output.shape(d)) throw py::value_error("mixedradix: input and output shapes differ");
    }
    // Marks the axes seen so far, so that {0, 2, 0} is refused at its third entry. The range test
    // comes first because the axis then indexes this vector.
    std::vector<bool> named(static_cast<std::size_t>(input.ndim()), false);
    for (const int axis : axes) {
        if (axis < 0 || axis >= input.ndim()) throw py::value_error("mixedradix: axis out of range");
        if (named[static_cast<std::size_t>(axis)]) throw py::value_error("mixedradix: an axis named twice");
        named[static_cast<std::size_t>(axis)] = true;
    }
    const auto itemsize = static_cast<py::ssize_t>(sizeof(std::complex<float>));
    // The layouts are copied into plain vectors while the GIL is held, so the transform below
    // needs nothing more from the numpy objects.
    const strided_shape in_layout = layout_of(input, itemsize), out_layout = layout_of(output, itemsize);
    const auto* in = static_cast<const std::complex<float>*>(input.data());
    auto* out = static_cast<std::complex<float>*>(output.mutable_data());
    py::gil_scoped_release release;
    transform_single(in, in_layout, out, out_layout, axes, direction, workers);
}

// The lines along the last axis of the array, whose length must be `length`.
std::int64_t lines_of(const py::array& array, std::int64_t length) {
    // Also the shape check for the half spectra: their callers pass n / 2 + 1 as `length`, and a
    // last axis of another extent raises the error.
    if (array.ndim() < 1 || array.shape(array.ndim() - 1) != length) {
        throw py::value_error("mixedradix: a real series of n samples has n // 2 + 1 values");
    }
    // Shape (2, 3, 9) with length 9 gives 54 / 9 = 6 lines. The zero case guards the division.
    return length == 0 ? 0 : static_cast<std::int64_t>(array.size()) / length;
}

// The half spectra of the float32 lines along the last axis (C-contiguous)
// into the complex64 output (C-contiguous, n // 2 + 1 per line), unscaled.
void real_forward_lines_single(py::array samples, py::array spectra, int workers) {
    check_single<float>(samples, "the single-precision real transform takes float32 samples", false, true);
    check_single<std::complex<float>>(spectra, "the single-precision half spectra must be complex64", true, true);
    // The direction is fixed, so this call checks only `workers`; its result is not needed.
    setting_of(forward_direction, true, workers);
    if (samples.ndim() < 1) throw py::value_error("mixedradix: the samples need an axis");
    const std::int64_t n = samples.shape(samples.ndim() - 1);
    if (n < 1) throw py::value_error("mixedradix: the transform length must be at least 1");
    // This cannot throw, n being the samples' own last extent, so it only counts the lines.
    const std::int64_t lines = lines_of(samples, n);
    // The division rounds down: n = 8 and n = 9 both need 5 values per line. The dimension counts
    // are compared before lines_of looks at the spectra's last axis.
    if (spectra.ndim() != samples.ndim() || lines_of(spectra, n / 2 + 1) != lines) {
        throw py::value_error("mixedradix: a real series of n samples has n // 2 + 1 values");
    }
    const auto* in = static_cast<const float*>(samples.data());
    auto* out = static_cast<std::complex<float>*>(spectra.mutable_data());
    py::gil_scoped_release release;
    real_forward_single(in, out, lines, n, workers);
}

// The inverse: the float32 samples (times n) from the complex64 half
// spectra, which are left as they were.
void real_inverse_lines_single(py::array spectra, py::array samples, int workers) {
    // The spectra need not be writable, since they are only read; the samples are the output here
    // and must be.
    check_single<std::complex<float>>(spectra, "the single-precision inverse real transform takes complex64 values",
                                      false, true);
    check_single<float>(samples, "the single-precision real output must be float32", true, true);
    setting_of(inverse_direction, true, workers);
    if (samples.ndim() < 1) throw py::value_error("mixedradix: the samples need an axis");
    // The length has to come from the samples: spectra of 5 values per line fit both n = 8 and n =
    // 9, so they cannot tell which one is meant.
    const std::int64_t n = samples.shape(samples.ndim() - 1);
    if (n < 1) throw py::value_error("mixedradix: the transform length must be at least 1");
    const std::int64_t lines = lines_of(samples, n);
    if (spectra.ndim() != samples.ndim() || lines_of(spectra, n / 2 + 1) != lines) {
        throw py::value_error("mixedradix: a real series of n samples has n // 2 + 1 values");
    }
    const auto* in = static_cast<const std::complex<float>*>(spectra.data());
    auto* out = static_cast<float*>(samples.mutable_data());
    py::gil_scoped_release release;
    real_inverse_single(in, out, lines, n, workers);
}

// The engine's direct entry on split arrays, for comparing bits with plans.
void direct_transform(py::array_t<double, 0> real_part, py::array_t<double, 0> imag_part, std::int32_t total_count,
                      std::int32_t length, std::int32_t span_count, std::int16_t direction) {
    if (real_part.ndim() != 1 || imag_part.ndim() != 1 || !(real_part.flags() & py::array::c_style) ||
        !(imag_part.flags() & py::array::c_style) || !real_part.writeable() || !imag_part.writeable()) {
        throw py::type_error("mixedradix: direct_transform needs writable contiguous 1-D float64 arrays");
    }
    // The engine's own check comes before the size computation, so `needed` is worked out only
    // from arguments the engine accepts.
    if (check_transform(total_count, length, span_count, direction) != 0) {
        throw py::value_error("mixedradix: the direct entry refuses these arguments");
    }
    // Here `direction` carries a magnitude as well as a sign, and the magnitude spaces the
    // elements: 8 elements with direction -2 need 2 * 7 + 1 = 15 doubles in each array. The cast
    // comes before the multiplication so that the product is formed in 64 bits.
    const std::int64_t needed = static_cast<std::int64_t>(std::abs(direction)) * (total_count - 1) + 1;
    if (real_part.shape(0) < needed || imag_part.shape(0) < needed) {
        throw py::value_error("mixedradix: direct_transform arrays too short");
    }
    double* re = real_part.mutable_data();
    double* im = imag_part.mutable_data();
    py::gil_scoped_release release;
    run_transform(re, im, total_count, length, span_count, direction);
}

}  // namespace

// Runs once at import. pybind11 turns the type_error and value_error thrown by the functions above
// into Python's TypeError and ValueError.
PYBIND11_MODULE(_core, module) {
    module.doc() = "The mixed-radix engine's plans, cached: double ones on complex128 arrays, float ones on complex64 and float32.";
    module.attr("__version__") = MIXEDRADIX_VERSION;
    module.def("transform_axis", &transform_axis, py::arg("array"), py::arg("axis"), py::arg("direction"),
               py::arg("accurate"), py::arg("workers"),
               "Transforms a C-contiguous complex128 array in place along one axis (unscaled).");
    module.def("transform_axis_from", &transform_axis_from, py::arg("source"), py::arg("output"), py::arg("axis"),
               py::arg("direction"), py::arg("accurate"), py::arg("workers"), py::arg("scale") = 1.0,
               "Transforms a copy of a C-contiguous complex128 array along one axis into a new array, "
               "its parts then multiplied by scale.");
    module.def("real_series_lines", &real_series_lines, py::arg("array"), py::arg("half_length"),
               py::arg("direction"), py::arg("accurate"), py::arg("workers"),
               "Transforms each line of N + 1 complex128 elements as a real series of 2N samples, in place.");
    module.def("real_forward_lines", &real_forward_lines, py::arg("samples"), py::arg("output"),
               py::arg("half_length"), py::arg("accurate"), py::arg("workers"),
               "The half spectra of C-contiguous float64 lines of 2N samples into N + 1 complex128 values each.");
    // The Python name is bound to the checking wrapper transform_axes_single, not to the C++
    // transform_single which that wrapper calls; the two real entries below are bound likewise.
    module.def("transform_single", &transform_axes_single, py::arg("input"), py::arg("output"), py::arg("axes"),
               py::arg("direction"), py::arg("workers"),
               "Transforms a complex64 array (any strides) along axes into the output (unscaled; in place when the same).");
    module.def("real_forward_single", &real_forward_lines_single, py::arg("samples"), py::arg("spectra"),
               py::arg("workers"), "Half spectra of C-contiguous float32 lines into complex64 ones (unscaled).");
    module.def("real_inverse_single", &real_inverse_lines_single, py::arg("spectra"), py::arg("samples"),
               py::arg("workers"), "float32 lines (times n) from C-contiguous complex64 half spectra, left as they were.");
    // Done during import, so numpy's C interface is set up before Python code can call new_array.
    // A false result does not stop the import: new_array still works, without kept blocks.
    const bool kept_blocks = output_memory_start();
    module.attr("_keeps_blocks") = kept_blocks;
    module.def("new_array", &new_array, py::arg("shape"), py::arg("dtype"),
               "A new uninitialized C-contiguous array; from 4 MiB on its block is one kept from a freed result.");
    module.def("release_blocks", &release_kept_blocks, "Frees the blocks kept for new arrays.");
    module.def("_kept_bytes", &kept_bytes, "Bytes of the blocks kept for new arrays.");
    module.def("next_supported_length", &next_supported_length, py::arg("n"),
               "The smallest length >= n that the engine serves directly (-1 past its largest).");
    module.def("any_length", &engine_plans_any_length, "Whether the engine plans every length.");
    // These lambdas call plans() each time instead of holding a reference, because after a fork
    // the child must get its own cache and not the one its parent had.
    module.def("cache_size", [] { return plans().size(); }, "Plans held in the cache.");
    module.def("cache_capacity", [] { return plans().capacity(); }, "Most plans the cache holds.");
    module.def("clear_cache", [] { plans().clear(); }, "Drops every cached plan.");
    module.def("_cached_workers", [] { return plans().workers(); }, "Worker threads the cached plans hold.");
    // A static member, so asking for the limit neither creates nor locks a cache.
    module.def("_cached_workers_limit", &plan_cache::cached_workers_limit,
               "Most worker threads the cached plans hold together.");
    module.def("direct_transform", &direct_transform, py::arg("real_part"), py::arg("imag_part"),
               py::arg("total_count"), py::arg("length"), py::arg("span_count"), py::arg("direction"),
               "run_transform on split float64 arrays (checked first).");
    module.def("_fail_thread_starts", &engine::refuse_thread_starts_for_test, py::arg("allowed"), py::arg("refused"),
               "For tests: the next `allowed` worker starts of plans succeed, the `refused` after them fail.");
}

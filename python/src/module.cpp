// The extension module mixedradix._core: argument checks on numpy arrays,
// the GIL released around the engine, C++ refusals raised as ValueError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>
#include <cstdlib>

#include "batches.h"
#include "mixedradix/mixedradix.h"
#include "plan_cache.h"
#include "transform/threads/thread_start_hook.h"

namespace py = pybind11;
using namespace mixedradix_python;

namespace {

// The data of a writable C-contiguous complex128 array, or TypeError/ValueError.
std::complex<double>* complex_data(py::array& array) {
    if (!py::isinstance<py::array_t<std::complex<double>, 0>>(array)) {
        throw py::type_error("mixedradix: the engine transforms complex128 arrays only");
    }
    if (!(array.flags() & py::array::c_style)) throw py::value_error("mixedradix: the array must be C-contiguous");
    if (!array.writeable()) throw py::value_error("mixedradix: the array must be writable");
    return static_cast<std::complex<double>*>(array.mutable_data());
}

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
    std::int64_t outer = 1, inner = 1;
    for (int d = 0; d < axis; ++d) outer *= array.shape(d);
    for (int d = axis + 1; d < ndim; ++d) inner *= array.shape(d);
    const std::int64_t length = array.shape(axis);
    if (length < 1) throw py::value_error("mixedradix: the transform length must be at least 1");
    py::gil_scoped_release release;
    transform_dimension(data, outer, length, inner, setting);
}

// Transforms each last-axis line of N + 1 elements as a real series of 2N
// samples (see transform_real_series); false when the engine has no such plan.
bool real_series_lines(py::array array, std::int64_t half_length, int direction, bool accurate, int workers) {
    std::complex<double>* data = complex_data(array);
    const transform_setting setting = setting_of(direction, accurate, workers);
    if (array.ndim() < 1 || array.shape(array.ndim() - 1) != half_length + 1) {
        throw py::value_error("mixedradix: a real series of 2N samples needs lines of N + 1 elements");
    }
    const std::int64_t lines = array.size() / (half_length + 1);
    py::gil_scoped_release release;
    return transform_real_series(data, lines, half_length, setting);
}

// The engine's direct entry on split arrays, for comparing bits with plans.
void direct_transform(py::array_t<double, 0> real_part, py::array_t<double, 0> imag_part, std::int32_t total_count,
                      std::int32_t length, std::int32_t span_count, std::int16_t direction) {
    if (real_part.ndim() != 1 || imag_part.ndim() != 1 || !(real_part.flags() & py::array::c_style) ||
        !(imag_part.flags() & py::array::c_style) || !real_part.writeable() || !imag_part.writeable()) {
        throw py::type_error("mixedradix: direct_transform needs writable contiguous 1-D float64 arrays");
    }
    if (check_transform(total_count, length, span_count, direction) != 0) {
        throw py::value_error("mixedradix: the direct entry refuses these arguments");
    }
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

PYBIND11_MODULE(_core, module) {
    module.doc() = "The mixed-radix engine's plans, cached, on complex128 arrays.";
    module.attr("__version__") = MIXEDRADIX_VERSION;
    module.def("transform_axis", &transform_axis, py::arg("array"), py::arg("axis"), py::arg("direction"),
               py::arg("accurate"), py::arg("workers"),
               "Transforms a C-contiguous complex128 array in place along one axis (unscaled).");
    module.def("real_series_lines", &real_series_lines, py::arg("array"), py::arg("half_length"),
               py::arg("direction"), py::arg("accurate"), py::arg("workers"),
               "Transforms each line of N + 1 complex128 elements as a real series of 2N samples, in place.");
    module.def("next_supported_length", &next_supported_length, py::arg("n"),
               "The smallest length >= n that the engine serves directly (-1 past its largest).");
    module.def("any_length", &engine_plans_any_length, "Whether the engine plans every length.");
    module.def("cache_size", [] { return plans().size(); }, "Plans held in the cache.");
    module.def("cache_capacity", [] { return plans().capacity(); }, "Most plans the cache holds.");
    module.def("clear_cache", [] { plans().clear(); }, "Drops every cached plan.");
    module.def("_cached_workers", [] { return plans().workers(); }, "Worker threads the cached plans hold.");
    module.def("_cached_workers_limit", &plan_cache::cached_workers_limit,
               "Most worker threads the cached plans hold together.");
    module.def("direct_transform", &direct_transform, py::arg("real_part"), py::arg("imag_part"),
               py::arg("total_count"), py::arg("length"), py::arg("span_count"), py::arg("direction"),
               "run_transform on split float64 arrays (checked first).");
    module.def("_fail_thread_starts", &engine::refuse_thread_starts_for_test, py::arg("allowed"), py::arg("refused"),
               "For tests: the next `allowed` worker starts of plans succeed, the `refused` after them fail.");
}

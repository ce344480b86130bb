// mixedradix._mpi: the distributed transform (mixedradix_mpi.h) for the
// Python package's module mixedradix.mpi, which checks the arrays and lays
// them out. A communicator comes as its Fortran handle (mpi4py's
// Comm.py2f()); an array as one writable, contiguous float64 buffer of the
// plan's doubles (two per complex element of mixedradix_mpi_local_size),
// transformed in place with the interpreter lock released. Statuses are
// returned as numbers, with the library's sentence for each.
#include <mpi.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"

namespace py = pybind11;

namespace {

// What a plan transforms (the Python layer's numbers).
enum kind { complex_kind = 0, r2c_kind = 1, c2r_kind = 2 };

// One distributed plan; destroyed by close() or with the object (the
// library itself leaves MPI alone once MPI is finalized).
class distributed_plan {
public:
    distributed_plan(int transform, int64_t comm_handle, const std::vector<int32_t>& shape, int direction,
                     unsigned flags, std::optional<std::array<int, 2>> grid)
        : kind_(transform), rank_(static_cast<int>(shape.size())) {
        int initialized = 0;
        MPI_Initialized(&initialized);
        if (!initialized) {
            status_ = MIXEDRADIX_ERROR_ARGUMENTS;
            return;
        }
        const MPI_Comm comm = MPI_Comm_f2c(static_cast<MPI_Fint>(comm_handle));
        const int* chosen = grid ? grid->data() : nullptr;
        const int32_t* sizes = shape.empty() ? nullptr : shape.data();
        py::gil_scoped_release unlocked;
        switch (kind_) {
            case r2c_kind:
                status_ = mixedradix_mpi_plan_dft_r2c(&plan_, comm, rank_, sizes, flags, chosen);
                break;
            case c2r_kind:
                status_ = mixedradix_mpi_plan_dft_c2r(&plan_, comm, rank_, sizes, flags, chosen);
                break;
            default:
                status_ = mixedradix_mpi_plan_create_grid(&plan_, comm, rank_, sizes, static_cast<int16_t>(direction),
                                                          flags, chosen);
        }
    }
    distributed_plan(const distributed_plan&) = delete;
    distributed_plan& operator=(const distributed_plan&) = delete;
    ~distributed_plan() { close(); }

    int status() const { return status_; }

    // (starts, counts) of this process's input (which 0) or output (1) box.
    std::pair<std::vector<int64_t>, std::vector<int64_t>> local_box(int which) const {
        std::vector<int64_t> starts(static_cast<std::size_t>(rank_), 0);
        std::vector<int64_t> counts(static_cast<std::size_t>(rank_), 0);
        if (mixedradix_mpi_local_box(open_plan(), which, starts.data(), counts.data()) != MIXEDRADIX_OK)
            throw std::invalid_argument("the box is the input's (0) or the output's (1)");
        return {starts, counts};
    }

    int64_t local_size() const { return mixedradix_mpi_local_size(open_plan()); }

    std::array<int, 2> grid() const {
        std::array<int, 2> shape{0, 0};
        mixedradix_mpi_plan_grid(open_plan(), shape.data());
        return shape;
    }

    int set_threads(int threads) { return mixedradix_mpi_plan_set_threads(open_plan(), threads); }

    std::size_t bytes() const { return mixedradix_mpi_plan_bytes(open_plan()); }

    // Collective: every process calls it. An array that is not a writable,
    // contiguous float64 buffer of the plan's doubles counts as none, which
    // every process then learns as MIXEDRADIX_ERROR_ARGUMENTS.
    int execute(const py::object& data) const {
        const mixedradix_mpi_plan* plan = open_plan();
        double* at = nullptr;
        if (py::isinstance<py::array>(data)) {
            auto array = py::reinterpret_borrow<py::array>(data);
            const bool fits = array.dtype().is(py::dtype::of<double>()) && array.writeable() &&
                              (array.flags() & py::array::c_style) != 0 && array.size() >= 2 * local_size();
            if (fits && array.size() > 0) at = static_cast<double*>(array.mutable_data());
        }
        py::gil_scoped_release unlocked;
        switch (kind_) {
            case r2c_kind:
                return mixedradix_mpi_execute_r2c(plan, at);
            case c2r_kind:
                return mixedradix_mpi_execute_c2r(plan, at);
            default:
                return mixedradix_mpi_execute_interleaved(plan, at);
        }
    }

    void close() {
        mixedradix_mpi_plan_destroy(plan_);
        plan_ = nullptr;
    }

private:
    const mixedradix_mpi_plan* open_plan() const {
        if (plan_ == nullptr) throw std::runtime_error("the distributed plan is closed");
        return plan_;
    }
    mixedradix_mpi_plan* open_plan() {
        if (plan_ == nullptr) throw std::runtime_error("the distributed plan is closed");
        return plan_;
    }

    mixedradix_mpi_plan* plan_ = nullptr;
    int kind_;
    int rank_;
    int status_ = MIXEDRADIX_OK;
};

}  // namespace

PYBIND11_MODULE(_mpi, module) {
    module.doc() = "The distributed transform over MPI (use mixedradix.mpi).";
    py::class_<distributed_plan>(module, "Plan")
        .def(py::init<int, int64_t, const std::vector<int32_t>&, int, unsigned, std::optional<std::array<int, 2>>>(),
             py::arg("kind"), py::arg("comm_handle"), py::arg("shape"), py::arg("direction"), py::arg("flags"),
             py::arg("grid"))
        .def_property_readonly("status", &distributed_plan::status)
        .def("local_box", &distributed_plan::local_box, py::arg("which"))
        .def("local_size", &distributed_plan::local_size)
        .def("grid", &distributed_plan::grid)
        .def("set_threads", &distributed_plan::set_threads, py::arg("threads"))
        .def("bytes", &distributed_plan::bytes)
        .def("execute", &distributed_plan::execute, py::arg("data"))
        .def("close", &distributed_plan::close);
    module.def("status_message", &mixedradix_mpi_status_message, py::arg("status"));
    module.attr("TRANSPOSED_OUT") = static_cast<unsigned>(MIXEDRADIX_MPI_TRANSPOSED_OUT);
    module.attr("TRANSPOSED_IN") = static_cast<unsigned>(MIXEDRADIX_MPI_TRANSPOSED_IN);
    module.attr("LOW_MEMORY") = static_cast<unsigned>(MIXEDRADIX_MPI_LOW_MEMORY);
    module.attr("ACCURATE") = static_cast<unsigned>(MIXEDRADIX_ACCURATE);
    module.attr("ANY_LENGTH") = static_cast<unsigned>(MIXEDRADIX_ANY_LENGTH);
    module.attr("FAITHFUL") = static_cast<unsigned>(MIXEDRADIX_FAITHFUL);
    module.attr("OK") = static_cast<int>(MIXEDRADIX_OK);
    module.attr("ERROR_MEMORY") = static_cast<int>(MIXEDRADIX_ERROR_MEMORY);
    module.attr("ERROR_COMMUNICATION") = static_cast<int>(MIXEDRADIX_MPI_ERROR_COMMUNICATION);
    module.attr("ERROR_DISAGREEMENT") = static_cast<int>(MIXEDRADIX_MPI_ERROR_DISAGREEMENT);
}

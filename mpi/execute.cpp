// The distributed transform: the plan's operations in order, each local
// stage and exchange between the caller's arrays and the plan's buffer.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mpi/agreement.h"
#include "mpi/block_split.h"
#include "mpi/low_memory.h"
#include "mpi/plan_internal.h"
#include "mpi/worker_pool.h"

namespace mixedradix_mpi {

namespace {

// The doubles of buffer the transform takes: interleaved pairs through the
// low-memory block take both components where split arrays take one.
int64_t buffer_doubles_for(const mixedradix_mpi_plan& plan, bool interleaved) {
    if (interleaved && plan.low_memory) return std::max(plan.buffer_doubles, plan.low_memory->pairs_buffer_doubles);
    return plan.buffer_doubles;
}

// The exchange buffer, allocated on first use (again, larger, when
// interleaved pairs need more); false when it cannot be.
bool has_buffer(const mixedradix_mpi_plan& plan, bool interleaved) {
    const int64_t needed = buffer_doubles_for(plan, interleaved);
    if (needed <= plan.buffer_allocated) return true;
    std::free(plan.buffer);
    plan.buffer = static_cast<double*>(std::malloc(static_cast<std::size_t>(needed) * sizeof(double)));
    plan.buffer_allocated = plan.buffer == nullptr ? 0 : needed;
    return plan.buffer != nullptr;
}

// Where a place's elements lie: split arrays (the buffer's imaginary parts
// buffer_elements after its real parts), or interleaved pairs.
elements_view view_of(const mixedradix_mpi_plan& plan, place where, double* re, double* im, bool interleaved) {
    double* start = where == place::caller ? re : plan.buffer;
    if (interleaved) return {start, start + 1, 2};
    return {start, where == place::caller ? im : plan.buffer + plan.buffer_elements, 1};
}

// The elements a stage transforms between two tests of the posted
// exchanges (MPI moves a posted exchange's data only inside its calls).
constexpr int64_t progress_elements = int64_t{1} << 16;

// An overlapped operation: chunk k of the stage's dimension-0 indices is
// transformed, then its exchange posted, while the earlier ones are tested
// between groups of units; then all are waited for. The same local calls
// and the same data moved as the stage and exchange one after the other.
int run_overlapped(const mixedradix_mpi_plan& plan, const operation& op, double* re, double* im, bool interleaved) {
    const local_stage& stage = plan.stages[static_cast<std::size_t>(op.index)];
    const int64_t count0 = plan.boxes[plan.stage_layout[op.index]].dimension[0].count;
    const int64_t per_index = count0 > 0 ? stage.units / count0 : 0;
    const int workers = plan.workers ? plan.workers->size() : 1;
    const int64_t group = std::max<int64_t>(workers, stage.unit > 0 ? progress_elements / stage.unit : 1);
    const elements_view from = view_of(plan, op.from, re, im, interleaved);
    const elements_view to = view_of(plan, op.to, re, im, interleaved);
    std::vector<MPI_Request> requests(static_cast<std::size_t>(op.chunks), MPI_REQUEST_NULL);
    int code = MPI_SUCCESS;
    int posted = 0;
    for (int k = 0; k < op.chunks && code == MPI_SUCCESS; ++k) {
        const block indices = block_of(count0, op.chunks, k);
        const int64_t last = (indices.start + indices.count) * per_index;
        for (int64_t u = indices.start * per_index; u < last; u += group) {
            run_stage_units(plan, stage, u, std::min(u + group, last), from, to);
            int done = 0;
            if (posted > 0) code = MPI_Testall(posted, requests.data(), &done, MPI_STATUSES_IGNORE);
            if (code != MPI_SUCCESS) break;
        }
        if (code != MPI_SUCCESS) break;
        exchange& made = plan.exchanges[static_cast<std::size_t>(op.first_chunk + k)];
        code = start_exchange(plan, made, true, re, im, interleaved, &requests[static_cast<std::size_t>(k)]);
        if (code == MPI_SUCCESS) ++posted;
    }
    const int waited = posted > 0 ? MPI_Waitall(posted, requests.data(), MPI_STATUSES_IGNORE) : MPI_SUCCESS;
    return code != MPI_SUCCESS ? code : waited;
}

int run_operations(const mixedradix_mpi_plan& plan, double* re, double* im, bool interleaved) {
    for (const operation& op : plan.operations) {
        if (op.kind == operation_kind::overlapped) {
            if (run_overlapped(plan, op, re, im, interleaved) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            continue;
        }
        if (op.kind == operation_kind::exchange) {
            exchange& made = plan.exchanges[static_cast<std::size_t>(op.index)];
            if (run_exchange(plan, made, op.forward, re, im, interleaved) != MPI_SUCCESS)
                return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            continue;
        }
        if (op.kind == operation_kind::low_memory) {
            if (run_low_memory(plan, *plan.low_memory, plan.stages.back(), re, im, interleaved) != MPI_SUCCESS)
                return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            continue;
        }
        const local_stage& stage =
            op.kind == operation_kind::real_rows ? plan.real_rows : plan.stages[static_cast<std::size_t>(op.index)];
        run_stage(plan, stage, view_of(plan, op.from, re, im, interleaved), view_of(plan, op.to, re, im, interleaved));
    }
    return MIXEDRADIX_OK;
}

// Every entry: every process learns whether any process lacks its arrays
// or its exchange buffer before any data is touched. A plan of another kind
// than the entry's is refused by every process alike (all hold the same
// kind). Real plans take interleaved pairs.
int execute(const mixedradix_mpi_plan* plan, double* re, double* im, bool interleaved, plan_kind kind) {
    if (plan == nullptr || plan->kind != kind) return MIXEDRADIX_ERROR_ARGUMENTS;
    int status = MIXEDRADIX_OK;
    if (plan->caller_elements > 0 && (re == nullptr || im == nullptr)) {
        status = MIXEDRADIX_ERROR_ARGUMENTS;
    } else if (!has_buffer(*plan, interleaved)) {
        status = MIXEDRADIX_ERROR_MEMORY;
    }
    if (plan->processes > 1) status = agree_on_status(plan->comm, status);
    if (status != MIXEDRADIX_OK) return status;
    return run_operations(*plan, re, im, interleaved);
}

}  // namespace

}  // namespace mixedradix_mpi

extern "C" int mixedradix_mpi_execute(const mixedradix_mpi_plan* plan, double* re, double* im) {
    return mixedradix_mpi::execute(plan, re, im, false, mixedradix_mpi::complex_kind);
}

extern "C" int mixedradix_mpi_execute_interleaved(const mixedradix_mpi_plan* plan, double* data) {
    return mixedradix_mpi::execute(plan, data, data == nullptr ? nullptr : data + 1, true,
                                   mixedradix_mpi::complex_kind);
}

extern "C" int mixedradix_mpi_execute_r2c(const mixedradix_mpi_plan* plan, double* data) {
    return mixedradix_mpi::execute(plan, data, data == nullptr ? nullptr : data + 1, true, mixedradix_mpi::r2c_kind);
}

extern "C" int mixedradix_mpi_execute_c2r(const mixedradix_mpi_plan* plan, double* data) {
    return mixedradix_mpi::execute(plan, data, data == nullptr ? nullptr : data + 1, true, mixedradix_mpi::c2r_kind);
}

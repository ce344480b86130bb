// The distributed transform: the plan's operations in order, each local
// stage and exchange between the caller's arrays and the plan's buffer.
#include <cstdlib>

#include "mpi/agreement.h"
#include "mpi/low_memory.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

// The exchange buffer, allocated on first use; false when it cannot be.
bool has_buffer(const mixedradix_mpi_plan& plan) {
    if (plan.buffer_doubles == 0 || plan.buffer != nullptr) return true;
    plan.buffer = static_cast<double*>(std::malloc(static_cast<std::size_t>(plan.buffer_doubles) * sizeof(double)));
    return plan.buffer != nullptr;
}

// The real and imaginary arrays of a place.
struct arrays {
    double* re;
    double* im;
};

arrays arrays_of(const mixedradix_mpi_plan& plan, place where, double* re, double* im) {
    if (where == place::caller) return {re, im};
    return {plan.buffer, plan.buffer + plan.buffer_elements};
}

int run_operations(const mixedradix_mpi_plan& plan, double* re, double* im) {
    for (const operation& op : plan.operations) {
        if (op.kind == operation_kind::exchange) {
            exchange& made = plan.exchanges[static_cast<std::size_t>(op.index)];
            if (run_exchange(plan, made, op.forward, re, im) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            continue;
        }
        if (op.kind == operation_kind::low_memory) {
            if (run_low_memory(plan, *plan.low_memory, plan.stages.back(), re, im) != MPI_SUCCESS)
                return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            continue;
        }
        const arrays from = arrays_of(plan, op.from, re, im);
        const arrays to = arrays_of(plan, op.to, re, im);
        run_stage(plan, plan.stages[static_cast<std::size_t>(op.index)], from.re, from.im, to.re, to.im);
    }
    return MIXEDRADIX_OK;
}

}  // namespace

}  // namespace mixedradix_mpi

extern "C" int mixedradix_mpi_execute(const mixedradix_mpi_plan* plan, double* re, double* im) {
    if (plan == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    // Every process learns whether any process lacks its arrays or its
    // exchange buffer before any data is touched.
    int status = MIXEDRADIX_OK;
    if (plan->caller_elements > 0 && (re == nullptr || im == nullptr)) {
        status = MIXEDRADIX_ERROR_ARGUMENTS;
    } else if (!mixedradix_mpi::has_buffer(*plan)) {
        status = MIXEDRADIX_ERROR_MEMORY;
    }
    if (plan->processes > 1) status = mixedradix_mpi::agree_on_status(plan->comm, status);
    if (status != MIXEDRADIX_OK) return status;
    return mixedradix_mpi::run_operations(*plan, re, im);
}

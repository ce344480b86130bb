// The agreement of the processes on arguments and statuses. Arguments are
// compared with one reduction: each value and its complement under MPI_BAND
// give, bit for bit, the AND and (complemented) the OR over all processes,
// and a value is the same everywhere exactly when its AND equals its OR.
#include "mpi/agreement.h"

#include <bit>

namespace mixedradix_mpi {

namespace {

// The fields compared: the refusals found (one bit per status), rank,
// direction, flags, the grid's two sizes, the kind, then the sizes (zero beyond the
// rank).
constexpr int refusal_field = 0;
constexpr int first_argument_field = 1;
constexpr int first_size_field = 7;
constexpr int field_count = first_size_field + largest_rank;

// The largest status is a bit of the refusal field.
static_assert(MIXEDRADIX_MPI_ERROR_RANK < 64, "every status needs its bit in a 64-bit field");

// An argument's bits, distinct for distinct values.
uint64_t bits_of(int64_t value) { return static_cast<uint64_t>(value); }

}  // namespace

int agree_on_arguments(MPI_Comm comm, int local_status, const shared_arguments& arguments) {
    // values[f] is field f, values[field_count + f] its complement.
    uint64_t values[2 * field_count] = {};
    values[refusal_field] = uint64_t{1} << local_status;
    values[first_argument_field] = bits_of(arguments.rank);
    values[first_argument_field + 1] = bits_of(arguments.direction);
    values[first_argument_field + 2] = static_cast<uint64_t>(arguments.flags);
    values[first_argument_field + 3] = bits_of(arguments.grid[0]);
    values[first_argument_field + 4] = bits_of(arguments.grid[1]);
    values[first_argument_field + 5] = bits_of(arguments.kind);
    if (local_status == MIXEDRADIX_OK) {
        for (int d = 0; d < arguments.rank; ++d) values[first_size_field + d] = bits_of(arguments.sizes[d]);
    }
    for (int f = 0; f < field_count; ++f) values[field_count + f] = ~values[f];
    if (MPI_Allreduce(MPI_IN_PLACE, values, 2 * field_count, MPI_UINT64_T, MPI_BAND, comm) != MPI_SUCCESS)
        return MIXEDRADIX_MPI_ERROR_COMMUNICATION;

    // Bit 0 is MIXEDRADIX_OK; the highest other bit any process set is the refusal.
    const uint64_t refusals = ~values[field_count + refusal_field] & ~uint64_t{1};
    if (refusals != 0) return std::bit_width(refusals) - 1;
    for (int f = first_argument_field; f < field_count; ++f) {
        const uint64_t every_process = values[f];
        const uint64_t any_process = ~values[field_count + f];
        if (every_process != any_process) return MIXEDRADIX_MPI_ERROR_DISAGREEMENT;
    }
    return MIXEDRADIX_OK;
}

int agree_on_status(MPI_Comm comm, int status) {
    int largest = status;
    if (MPI_Allreduce(MPI_IN_PLACE, &largest, 1, MPI_INT, MPI_MAX, comm) != MPI_SUCCESS)
        return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    return largest;
}

}  // namespace mixedradix_mpi

// Plan creation for the distributed transform: the arguments checked and
// agreed on by every process, the slab shares, the local plans, the exchange
// buffer and datatypes; every refusal a status returned by all processes.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "mpi/agreement.h"
#include "mpi/block_split.h"
#include "mpi/pair_schedule.h"
#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

// The engine's element numbers are 32-bit: a local transform is served when
// total_count + span_count stays within this. Each local call keeps to it;
// the array as a whole may be far larger.
constexpr int64_t extent_limit = 2147483647;
// The most elements the distributed array may hold: 16 bytes each, so that
// every byte offset fits a signed 64-bit integer (8 EiB of data).
constexpr int64_t largest_elements = int64_t{1} << 59;
// The widest column of a dimension transformed on columns, in doubles: the
// engine's passes over columns up to this width stay in cache.
constexpr int64_t max_piece = 8;
// The neighbouring pieces of a run read at once, in doubles, each into its
// own column: reading 32 doubles of each of the n runs per visit instead of
// 8 took the first dimension at 256^3 on 4 processes from 0.070 s to 0.048 s.
constexpr int64_t max_gathered = 32;
// The elements of one call along a dimension of the slab's planes: a few
// blocks of the dimension, together in the first-level cache (one call per
// block when a block is larger). Short transforms gain most: at 256 points
// four per call take 3.3 ns a point, a whole 256 x 256 plane per call 8.3.
constexpr int64_t chunk_elements = 1024;
// A dimension after the second runs on whole blocks when a block holds at
// most this many elements, or when its length is a power of two; otherwise on
// gathered columns. One block of 300 x 1024 elements per call took 45 ns a
// point, gathered columns 8.5 ns; for 256 x 1024 blocks took 6.6, columns 8.3.
constexpr int64_t whole_block_elements = 32768;
// The status of the arguments as this process sees them, before any
// communication: pointers, rank, direction.
int argument_status(mixedradix_mpi_plan** plan, int rank, const int32_t* sizes, int16_t direction,
                    const int32_t* local_n0, const int32_t* local_start0) {
    if (plan == nullptr || sizes == nullptr || local_n0 == nullptr || local_start0 == nullptr)
        return MIXEDRADIX_ERROR_ARGUMENTS;
    if (rank < 2 || rank > largest_rank) return MIXEDRADIX_MPI_ERROR_RANK;
    if (direction != -1 && direction != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    return MIXEDRADIX_OK;
}

// The status of the shape and flags, the same on every process once the
// processes agree on them: lengths first, then the size (of the array, and of
// each dimension as one local transform), then factors.
int shape_status(int rank, const int32_t* sizes, unsigned flags) {
    for (int d = 0; d < rank; ++d) {
        if (sizes[d] < 2) return MIXEDRADIX_ERROR_LENGTH;
    }
    int64_t elements = 1;
    for (int d = 0; d < rank; ++d) {
        if (elements > largest_elements / sizes[d]) return MIXEDRADIX_MPI_ERROR_SIZE;
        elements *= sizes[d];
        if (2 * static_cast<int64_t>(sizes[d]) > extent_limit) return MIXEDRADIX_MPI_ERROR_SIZE;
    }
    for (int d = 0; d < rank; ++d) {
        const int status = mixedradix_check(sizes[d], sizes[d], sizes[d], -1, flags);
        if (status != MIXEDRADIX_OK) return status;
    }
    return MIXEDRADIX_OK;
}

// One local plan, added to the list when it holds any data. The plan's
// choices keep every call within the engine's extent; the check guards that.
int add_plan(mixedradix_plan** made, int64_t total, int64_t length, int64_t span, int16_t direction,
             unsigned flags) {
    if (total + span > extent_limit) return MIXEDRADIX_MPI_ERROR_SIZE;
    return mixedradix_plan_create(made, static_cast<int32_t>(total), static_cast<int32_t>(length),
                                  static_cast<int32_t>(span), direction, flags);
}

// True when every process's share of the first dimension is proportional to
// its share of the second: then each pair of processes exchanges parts of
// one size, and the exchange can run within the caller's arrays.
bool shares_proportional(int64_t n0, int64_t n1, int processes) {
    const block first0 = block_of(n0, processes, 0);
    const block first1 = block_of(n1, processes, 0);
    for (int p = 1; p < processes; ++p) {
        if (block_of(n0, processes, p).count * first1.count != first0.count * block_of(n1, processes, p).count)
            return false;
    }
    return true;
}

// The columns of a dimension of length n over inner faster elements: piece
// the largest divisor of inner up to max_piece that keeps one column within
// the engine's extent, and the most pieces, up to max_gathered doubles
// together, that divide inner.
column_shape columns_of(int64_t n, int64_t inner) {
    column_shape shape;
    shape.n = n;
    shape.inner = inner;
    const int64_t widest = std::min(max_piece, extent_limit / (2 * n));
    for (int64_t piece = widest; piece > 1; --piece) {
        if (inner % piece == 0) {
            shape.piece = piece;
            break;
        }
    }
    for (int64_t pieces = max_gathered / shape.piece; pieces > 1; --pieces) {
        if (inner % (shape.piece * pieces) == 0) {
            shape.pieces = pieces;
            break;
        }
    }
    return shape;
}

bool power_of_two(int64_t n) { return (n & (n - 1)) == 0; }

// Whether dimension d (of length n, inner faster elements, span = n * inner)
// runs on whole blocks of a plane rather than on gathered columns: the
// second dimension when a plane is at most max_piece wide, a later one when
// its blocks are small or its length a power of two (see
// whole_block_elements); always within the engine's extent.
bool on_whole_blocks(int d, int64_t n, int64_t inner) {
    const int64_t span = n * inner;
    if (2 * span > extent_limit) return false;
    if (inner <= max_piece) return true;
    return d >= 2 && (span <= whole_block_elements || power_of_two(n));
}

// The doubles the column buffer needs for shape (both components).
std::size_t column_doubles_of(const column_shape& shape) {
    return static_cast<std::size_t>(2 * shape.n * shape.piece * shape.pieces);
}

// malloc for count elements of T; null for none.
template <typename T>
T* allocate(std::size_t count) {
    return count == 0 ? nullptr : static_cast<T*>(std::malloc(count * sizeof(T)));
}

// The plan of one dimension of a plane: whole blocks, a few per call, or
// gathered columns.
int plan_dimension(mixedradix_mpi_plan::slab_dimension& made, int d, int64_t n, int64_t inner, int64_t plane,
                   int16_t direction, unsigned flags) {
    made.span = n * inner;
    if (!on_whole_blocks(d, n, inner)) {
        made.columns = columns_of(n, inner);
        const int64_t column = n * made.columns.piece;
        return add_plan(&made.column_plan, column, n, column, direction, flags);
    }
    const int64_t blocks = plane / made.span;
    const int64_t chunk_blocks = std::min(blocks, std::max<int64_t>(1, chunk_elements / made.span));
    made.chunk_doubles = chunk_blocks * made.span;
    int status = add_plan(&made.chunk, made.chunk_doubles, n, made.span, direction, flags);
    if (status == MIXEDRADIX_OK && blocks % chunk_blocks != 0)
        status = add_plan(&made.tail, (blocks % chunk_blocks) * made.span, n, made.span, direction, flags);
    return status;
}

// The local plans, the column buffer and the exchange types of an agreed
// shape; the exchange buffer's size (the first execute allocates it).
int build(mixedradix_mpi_plan& plan, int rank, const int32_t* sizes, int16_t direction, unsigned flags) {
    plan.n0 = sizes[0];
    plan.n1 = sizes[1];
    for (int d = 2; d < rank; ++d) {
        plan.inner *= sizes[d];
        plan.inner_sizes.push_back(sizes[d]);
    }
    const block planes = block_of(plan.n0, plan.processes, plan.self);
    const block columns = block_of(plan.n1, plan.processes, plan.self);
    plan.local_n0 = planes.count;
    plan.start0 = planes.start;
    plan.local_n1 = columns.count;
    plan.start1 = columns.start;
    const int64_t plane = plan.n1 * plan.inner;
    plan.slab_count = plan.local_n0 * plane;
    plan.block_count = plan.n0 * plan.local_n1 * plan.inner;
    plan.in_place = shares_proportional(plan.n0, plan.n1, plan.processes);

    std::size_t column_doubles = 0;
    int64_t longest = 0;
    if (plan.slab_count > 0) {
        // Plane by plane: each plane stays in cache through all its
        // dimensions; within a plane, a few blocks per call or columns.
        int64_t inner = 1;
        for (int d = rank - 1; d >= 1; --d) {
            plan.slab_dimensions.emplace_back();
            mixedradix_mpi_plan::slab_dimension& made = plan.slab_dimensions.back();
            const int status = plan_dimension(made, d, sizes[d], inner, plane, direction, flags);
            if (status != MIXEDRADIX_OK) return status;
            column_doubles = std::max(column_doubles, column_doubles_of(made.columns));
            longest = std::max(longest, made.columns.n);
            inner *= sizes[d];
        }
    }
    if (plan.block_count > 0) {
        plan.first_columns = columns_of(plan.n0, plan.inner);
        const int64_t column = plan.n0 * plan.first_columns.piece;
        const int status = add_plan(&plan.first_dimension_plan, column, plan.n0, column, direction, flags);
        if (status != MIXEDRADIX_OK) return status;
        column_doubles = std::max(column_doubles, column_doubles_of(plan.first_columns));
        longest = std::max(longest, plan.n0);
    }
    if (longest > 0) {
        plan.column_doubles = column_doubles;
        plan.run_start_count = static_cast<std::size_t>(longest);
        plan.column = allocate<double>(plan.column_doubles);
        plan.run_starts = allocate<int64_t>(plan.run_start_count);
        if (plan.column == nullptr || plan.run_starts == nullptr) return MIXEDRADIX_ERROR_MEMORY;
    }
    if (plan.processes == 1) return MIXEDRADIX_OK;  // the whole array is here: no exchange

    if (plan.in_place) {
        // The largest part: this process's planes by the widest share of columns.
        plan.buffer_doubles =
            static_cast<std::size_t>(plan.local_n0 * block_of(plan.n1, plan.processes, 0).count * plan.inner);
        plan.partners = pair_schedule(plan.processes, plan.self);
    } else {
        plan.imag_in_buffer = plan.block_count > plan.slab_count;
        plan.buffer_doubles = static_cast<std::size_t>(plan.block_count * (plan.imag_in_buffer ? 2 : 1));
    }
    try {
        if (build_exchange_types(plan) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    } catch (const std::bad_alloc&) {
        return MIXEDRADIX_ERROR_MEMORY;
    }
    return MIXEDRADIX_OK;
}

// Releases what the plan holds, then the plan.
void release(mixedradix_mpi_plan* plan) {
    for (const mixedradix_mpi_plan::slab_dimension& dimension : plan->slab_dimensions) {
        mixedradix_plan_destroy(dimension.chunk);
        mixedradix_plan_destroy(dimension.tail);
        mixedradix_plan_destroy(dimension.column_plan);
    }
    mixedradix_plan_destroy(plan->first_dimension_plan);
    std::free(plan->buffer);
    std::free(plan->column);
    std::free(plan->run_starts);
    int finalized = 0;
    MPI_Finalized(&finalized);
    if (!finalized) {
        free_exchange_types(*plan);
        if (plan->comm != MPI_COMM_NULL) MPI_Comm_free(&plan->comm);
    }
    delete plan;
}

// The whole creation once the communicator is duplicated.
int create_on(MPI_Comm comm, mixedradix_mpi_plan** plan, int rank, const int32_t* sizes, int16_t direction,
              unsigned flags, int32_t* local_n0, int32_t* local_start0) {
    const int local_status = argument_status(plan, rank, sizes, direction, local_n0, local_start0);
    int status = agree_on_arguments(comm, local_status, rank, sizes, direction, flags);
    if (status != MIXEDRADIX_OK) return status;
    status = shape_status(rank, sizes, flags);
    if (status != MIXEDRADIX_OK) return status;

    auto* made = new (std::nothrow) mixedradix_mpi_plan{};
    status = made == nullptr ? MIXEDRADIX_ERROR_MEMORY : MIXEDRADIX_OK;
    if (made != nullptr) {
        made->comm = comm;
        MPI_Comm_size(comm, &made->processes);
        MPI_Comm_rank(comm, &made->self);
        try {
            status = build(*made, rank, sizes, direction, flags);
        } catch (const std::bad_alloc&) {
            status = MIXEDRADIX_ERROR_MEMORY;
        }
    }
    status = agree_on_status(comm, status);
    if (status != MIXEDRADIX_OK) {
        if (made != nullptr) {
            made->comm = MPI_COMM_NULL;  // freed by the caller
            release(made);
        }
        return status;
    }
    *plan = made;
    const block planes = block_of(made->n0, made->processes, made->self);
    *local_n0 = static_cast<int32_t>(planes.count);
    *local_start0 = static_cast<int32_t>(planes.start);
    return MIXEDRADIX_OK;
}

}  // namespace

}  // namespace mixedradix_mpi

extern "C" int mixedradix_mpi_plan_create(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                          const int32_t* sizes, int16_t direction, unsigned flags,
                                          int32_t* local_n0, int32_t* local_start0) {
    if (plan != nullptr) *plan = nullptr;
    if (local_n0 != nullptr) *local_n0 = 0;
    if (local_start0 != nullptr) *local_start0 = 0;
    int initialized = 0;
    int finalized = 0;
    MPI_Initialized(&initialized);
    MPI_Finalized(&finalized);
    if (!initialized || finalized || comm == MPI_COMM_NULL) return MIXEDRADIX_ERROR_ARGUMENTS;
    int inter = 0;
    if (MPI_Comm_test_inter(comm, &inter) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (inter) return MIXEDRADIX_ERROR_ARGUMENTS;

    // A private communicator: the plan's messages never meet the caller's,
    // and its failures come back as codes instead of ending the process.
    MPI_Comm own = MPI_COMM_NULL;
    if (MPI_Comm_dup(comm, &own) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (MPI_Comm_set_errhandler(own, MPI_ERRORS_RETURN) != MPI_SUCCESS) {
        MPI_Comm_free(&own);
        return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    }
    const int status =
        mixedradix_mpi::create_on(own, plan, rank, sizes, direction, flags, local_n0, local_start0);
    if (status != MIXEDRADIX_OK) MPI_Comm_free(&own);
    return status;
}

extern "C" size_t mixedradix_mpi_plan_bytes(const mixedradix_mpi_plan* plan) {
    if (plan == nullptr) return 0;
    std::size_t bytes = sizeof(mixedradix_mpi_plan);
    for (const mixedradix_mpi_plan::slab_dimension& dimension : plan->slab_dimensions) {
        bytes += mixedradix_plan_bytes(dimension.chunk) + mixedradix_plan_bytes(dimension.tail) +
                 mixedradix_plan_bytes(dimension.column_plan);
    }
    bytes += mixedradix_plan_bytes(plan->first_dimension_plan);
    bytes += plan->buffer_doubles * sizeof(double);
    bytes += plan->column_doubles * sizeof(double) + plan->run_start_count * sizeof(int64_t);
    bytes += plan->partners.capacity() * sizeof(int);
    bytes += plan->slab_dimensions.capacity() * sizeof(mixedradix_mpi_plan::slab_dimension);
    bytes += (plan->slab_part_types.capacity() + plan->packed_part_types.capacity() +
              plan->block_part_types.capacity()) * sizeof(MPI_Datatype);
    bytes += plan->inner_sizes.capacity() * sizeof(int64_t);
    bytes += (plan->slab_part_counts.capacity() + plan->block_part_counts.capacity() +
              plan->zero_displacements.capacity()) * sizeof(int);
    return bytes;
}

extern "C" void mixedradix_mpi_plan_destroy(mixedradix_mpi_plan* plan) {
    if (plan != nullptr) mixedradix_mpi::release(plan);
}

// The distributed transform's own statuses, and those of mixedradix.h whose
// rules differ here (the engine's sentence for the others).
extern "C" const char* mixedradix_mpi_status_message(int status) {
    switch (status) {
        case MIXEDRADIX_ERROR_LENGTH:
            return "every dimension of the distributed array must be at least 2";
        case MIXEDRADIX_ERROR_ARGUMENTS:
            return "invalid arguments to the distributed transform: it takes a direction -1 or +1, only known "
                   "flags, pointers that are not null (the arrays only on a process that holds no plane), "
                   "an intra-communicator while MPI runs, and with MIXEDRADIX_ANY_LENGTH dimensions of at "
                   "most 516,560,652";
        case MIXEDRADIX_MPI_ERROR_COMMUNICATION:
            return "an MPI call of the distributed transform failed";
        case MIXEDRADIX_MPI_ERROR_DISAGREEMENT:
            return "the rank, sizes, direction or flags differ between processes: every process of the "
                   "communicator must pass the same ones";
        case MIXEDRADIX_MPI_ERROR_SIZE:
            return "the distributed array holds more than 2^59 elements, or one of its dimensions more than "
                   "2^30 - 1 (the longest one transform of this engine takes)";
        case MIXEDRADIX_MPI_ERROR_RANK:
            return "the distributed array must have 2 to 30 dimensions (the rank argument)";
        default:
            return mixedradix_status_message(status);
    }
}

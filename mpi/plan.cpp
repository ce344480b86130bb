// Plan creation for the distributed transform: the arguments checked and
// agreed on by every process, the grid and layouts, the local stages, the
// exchanges and the list of operations; every refusal a status returned by
// all processes.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "mpi/agreement.h"
#include "mpi/block_split.h"
#include "mpi/low_memory.h"
#include "mpi/plan_internal.h"
#include "mpi/worker_pool.h"

mixedradix_mpi_plan::mixedradix_mpi_plan() = default;
mixedradix_mpi_plan::~mixedradix_mpi_plan() = default;

namespace mixedradix_mpi {

namespace {

// The engine's limit on one transform: a dimension of more than this many
// points is refused.
constexpr int64_t longest_dimension = 1073741823;
// The most elements the distributed array may hold: 16 bytes each, so that
// every byte offset fits a signed 64-bit integer (8 EiB of data).
constexpr int64_t largest_elements = int64_t{1} << 59;
constexpr unsigned transposed_flags = MIXEDRADIX_MPI_TRANSPOSED_OUT | MIXEDRADIX_MPI_TRANSPOSED_IN;
constexpr unsigned distributed_flags = transposed_flags | MIXEDRADIX_MPI_LOW_MEMORY | MIXEDRADIX_MPI_OVERLAP;
// The chunks of dimension 0 whose exchanges overlap the first stage
// (MIXEDRADIX_MPI_OVERLAP). On one shared machine 4 chunks took 0.8 to 1.45
// times the time of one blocking exchange, with no steady side
// (docs/mpi.md); 8 chunks were no better in a first try.
constexpr int64_t overlap_chunks = 4;

// The status of the arguments as this process sees them, before any
// communication: pointers, rank, direction, flags, grid. Real plans take a
// transposed layout on their complex side only: the output of r2c, the
// input of c2r.
int argument_status(mixedradix_mpi_plan** plan, int rank, const int32_t* sizes, int16_t direction,
                    unsigned flags, const int* grid, int processes, plan_kind kind) {
    if (plan == nullptr || sizes == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (rank < 2 || rank > largest_rank) return MIXEDRADIX_MPI_ERROR_RANK;
    if (direction != -1 && direction != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    if ((flags & transposed_flags) == transposed_flags) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (kind == r2c_kind && (flags & MIXEDRADIX_MPI_TRANSPOSED_IN) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (kind == c2r_kind && (flags & MIXEDRADIX_MPI_TRANSPOSED_OUT) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    const bool low_memory = (flags & MIXEDRADIX_MPI_LOW_MEMORY) != 0;
    if (low_memory && (flags & transposed_flags) != 0) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (grid != nullptr && !(grid[0] == 0 && grid[1] == 0)) {
        if (low_memory && grid[1] != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
        if (grid[0] < 1 || grid[1] < 1 || static_cast<int64_t>(grid[0]) * grid[1] != processes)
            return MIXEDRADIX_ERROR_ARGUMENTS;
        if (rank == 2 && grid[1] != 1) return MIXEDRADIX_ERROR_ARGUMENTS;
    }
    return MIXEDRADIX_OK;
}

// The length the engine transforms along the last dimension of a real
// plan: half of an even length (its real values paired), an odd length
// whole; 0 when no transform is left (length 2).
int32_t real_rows_length(int32_t length) {
    const int32_t transformed = length % 2 == 0 ? length / 2 : length;
    return transformed > 1 ? transformed : 0;
}

// The status of the shape and flags, the same on every process once the
// processes agree on them: lengths first, then the size (of the array, and of
// each dimension as one local transform), then factors (of a real plan's
// last dimension, the length its rows transform).
int shape_status(int rank, const int32_t* sizes, unsigned flags, plan_kind kind) {
    for (int d = 0; d < rank; ++d) {
        if (sizes[d] < 2) return MIXEDRADIX_ERROR_LENGTH;
    }
    int64_t elements = 1;
    for (int d = 0; d < rank; ++d) {
        if (sizes[d] > longest_dimension || elements > largest_elements / sizes[d]) return MIXEDRADIX_MPI_ERROR_SIZE;
        elements *= sizes[d];
    }
    for (int d = 0; d < rank; ++d) {
        const bool real_rows = kind != complex_kind && d == rank - 1;
        const int32_t length = real_rows ? real_rows_length(sizes[d]) : sizes[d];
        if (length == 0) continue;
        const int status = mixedradix_check(length, length, length, -1, flags & ~distributed_flags);
        if (status != MIXEDRADIX_OK) return status;
    }
    return MIXEDRADIX_OK;
}

// The elements of the sizes from `first` on.
int64_t product_from(const std::vector<int64_t>& sizes, int first) {
    int64_t product = 1;
    for (std::size_t d = static_cast<std::size_t>(first); d < sizes.size(); ++d) product *= sizes[d];
    return product;
}

// The stages, in the order of the natural transform: the planes of the
// slabs (dimensions rank-1 .. 1) or the rows of the pencils (rank-1 .. 2) and
// dimension 1 on the middle layout; dimension 0 on the output layout. A
// transposed input takes every stage's dimensions in the reverse order. A
// real plan leaves its last dimension to the real rows (build_real_rows).
int build_stages(mixedradix_mpi_plan& plan, int16_t direction, unsigned flags) {
    const bool reverse = (plan.flags & MIXEDRADIX_MPI_TRANSPOSED_IN) != 0;
    const bool slabs = plan.grid[1] == 1;
    const int rank = plan.rank;
    const int first = plan.kind == complex_kind ? rank - 1 : rank - 2;
    const std::vector<int64_t>& sizes = plan.sizes;
    auto later_steps = [&](int last) {
        std::vector<step_shape> steps;
        for (int d = first; d >= last; --d)
            steps.push_back({sizes[static_cast<std::size_t>(d)], product_from(sizes, d + 1)});
        if (reverse) std::reverse(steps.begin(), steps.end());
        return steps;
    };
    const box& in = plan.boxes[input_layout];
    const box& middle = plan.boxes[middle_layout];
    const box& out = plan.boxes[output_layout];
    const int64_t rest = plan.shape.rest;
    plan.stages.resize(slabs ? 2 : 3);
    int status = MIXEDRADIX_OK;
    if (slabs) {
        const int64_t plane = product_from(sizes, 1);
        status = build_stage(plan.stages[0], later_steps(1), plane, in.dimension[0].count, direction, flags);
        plan.stage_layout[0] = input_layout;
    } else {
        const int64_t row = plan.shape.n[2] * rest;
        status = build_stage(plan.stages[0], later_steps(2), row, in.dimension[0].count * in.dimension[1].count,
                             direction, flags);
        plan.stage_layout[0] = input_layout;
        const int64_t inner1 = middle.dimension[2].count * rest;
        if (status == MIXEDRADIX_OK)
            status = build_stage(plan.stages[1], {{plan.shape.n[1], inner1}}, plan.shape.n[1] * inner1,
                                 middle.dimension[0].count, direction, flags);
        plan.stage_layout[1] = middle_layout;
    }
    const std::size_t last = plan.stages.size() - 1;
    const int64_t inner0 = out.dimension[1].count * out.dimension[2].count * rest;
    if (status == MIXEDRADIX_OK)
        status = build_stage(plan.stages[last], {{plan.shape.n[0], inner0}}, plan.shape.n[0] * inner0, 1,
                             direction, flags);
    plan.stage_layout[last] = output_layout;
    return status;
}

// The real rows of a real plan: every row of the last dimension in this
// process's natural box.
int build_real_rows(mixedradix_mpi_plan& plan, unsigned flags) {
    if (plan.kind == complex_kind) return MIXEDRADIX_OK;
    const int64_t half = plan.sizes.back();
    const int64_t rows = plan.boxes[input_layout].elements(plan.shape.rest) / half;
    return build_real_stage(plan.real_rows, plan.real_length, rows, plan.kind == r2c_kind ? -1 : 1, flags);
}

// A sub-communicator of the grid: the processes of this one's row
// (rows = true: same r0, ranked by r1) or column (same r1, ranked by r0).
int grid_line(const mixedradix_mpi_plan& plan, bool rows, MPI_Comm* line) {
    const int color = rows ? plan.coordinates[0] : plan.coordinates[1];
    const int key = rows ? plan.coordinates[1] : plan.coordinates[0];
    return MPI_Comm_split(plan.comm, color, key, line);
}

// The exchanges: pencils, A inside the rows (I <-> M, gathering dimension 1)
// and B inside the columns (M <-> O, gathering dimension 0); slabs, B inside
// the whole communicator (I <-> O). One of a single process moves nothing
// and is left out.
int build_exchanges(mixedradix_mpi_plan& plan) {
    const bool slabs = plan.grid[1] == 1;
    if (!slabs) {
        exchange row;
        row.size = plan.grid[1];
        row.gathered = 1;
        row.sides = {input_layout, middle_layout};
        plan.exchanges.push_back(row);
        if (grid_line(plan, true, &plan.exchanges.back().comm) != MPI_SUCCESS)
            return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    }
    if (plan.grid[0] > 1) {
        exchange column;
        column.size = plan.grid[0];
        column.gathered = 0;
        column.sides = {slabs ? input_layout : middle_layout, output_layout};
        plan.exchanges.push_back(column);
        if (slabs) {
            plan.exchanges.back().comm = plan.comm;
        } else if (grid_line(plan, false, &plan.exchanges.back().comm) != MPI_SUCCESS) {
            return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
        }
    }
    return MIXEDRADIX_OK;
}

place other(place p) { return p == place::caller ? place::buffer : place::caller; }

// The operations in order, and where each reads and writes: the data start
// and end in the caller's arrays, every exchange moves them to the other
// place; with an odd number of exchanges the stage of the planes or rows
// moves them too (the first stage for a transposed output, the last for a
// transposed input): its calls are small, so each copies data that are in
// cache anyway, where dimension 0's one large block would be copied whole.
// Real plans run their real rows first (r2c) or last (c2r), and these move
// the data instead. Records each layout's place and the sizes both places
// need.
void build_operations(mixedradix_mpi_plan& plan) {
    const int stage_count = static_cast<int>(plan.stages.size());
    const int exchange_count = static_cast<int>(plan.exchanges.size());
    const bool out = (plan.flags & MIXEDRADIX_MPI_TRANSPOSED_OUT) != 0;
    const bool in = (plan.flags & MIXEDRADIX_MPI_TRANSPOSED_IN) != 0;
    std::vector<operation> sequence;
    auto stage_op = [](int s) { return operation{operation_kind::stage, s, true, place::caller, place::caller}; };
    auto exchange_op = [](int e, bool forward) {
        return operation{operation_kind::exchange, e, forward, place::caller, place::caller};
    };
    if (!in) {
        for (int s = 0; s < stage_count; ++s) {
            sequence.push_back(stage_op(s));
            if (s < exchange_count) sequence.push_back(exchange_op(s, true));
        }
        if (!out) {
            for (int e = exchange_count - 1; e >= 0; --e) sequence.push_back(exchange_op(e, false));
        }
    } else {
        for (int s = stage_count - 1; s >= 0; --s) {
            sequence.push_back(stage_op(s));
            if (s > 0 && s - 1 < exchange_count) sequence.push_back(exchange_op(s - 1, false));
        }
    }
    const operation real_op{operation_kind::real_rows, 0, true, place::caller, place::caller};
    if (plan.kind == r2c_kind) sequence.insert(sequence.begin(), real_op);
    if (plan.kind == c2r_kind) sequence.push_back(real_op);
    const bool odd = (out || in) && exchange_count % 2 == 1;
    // The operation that moves the data in that case: the real rows, or the planes or rows.
    auto moves = [&plan](const operation& op) {
        if (plan.kind != complex_kind) return op.kind == operation_kind::real_rows;
        return op.kind == operation_kind::stage && op.index == 0;
    };

    place at = place::caller;
    int64_t caller_elements = 0;
    int64_t buffer_elements = 0;
    const int64_t rest = plan.shape.rest;
    auto holds = [&](place p, layout_name layout) {
        const int64_t elements = plan.boxes[layout].elements(rest);
        int64_t& largest = p == place::caller ? caller_elements : buffer_elements;
        largest = std::max(largest, elements);
    };
    for (operation& op : sequence) {
        op.from = at;
        if (op.kind == operation_kind::exchange) {
            op.to = other(at);
            exchange& made = plan.exchanges[static_cast<std::size_t>(op.index)];
            const std::size_t from_side = op.forward ? 0 : 1;
            made.places[from_side] = op.from;
            made.places[1 - from_side] = op.to;
            holds(op.from, made.sides[from_side]);
            holds(op.to, made.sides[1 - from_side]);
        } else {
            op.to = odd && moves(op) ? other(at) : at;
            const layout_name layout =
                op.kind == operation_kind::real_rows ? input_layout : plan.stage_layout[op.index];
            holds(op.from, layout);
            holds(op.to, layout);
        }
        at = op.to;
    }
    holds(place::caller, plan.input);
    holds(place::caller, plan.output);
    plan.caller_elements = caller_elements;
    plan.buffer_elements = buffer_elements;
    plan.buffer_doubles = 2 * buffer_elements;
    plan.operations = sequence;
}

// The chunks of the overlapped first exchange: overlap_chunks, fewer when a
// process of the grid's columns may hold fewer indices of dimension 0 (the
// same number on every process); below 2, none.
int overlap_chunks_of(const mixedradix_mpi_plan& plan) {
    const int64_t fewest = plan.shape.n[0] / plan.grid[0];
    return static_cast<int>(std::min<int64_t>(overlap_chunks, fewest));
}

// Overlaps the first stage with the exchange after it (a forward one), in
// `chunks` chunks of the stage's dimension-0 indices: the operations'
// stage and exchange become one overlapped operation over chunk exchanges
// appended to the plan's, on the same places and communicator. Every
// process takes the same number of chunks (some of them empty where a
// process holds fewer indices), so that the collectives match. Left as it
// is where the exchange would write into the arrays the stage reads.
void overlap_first_exchange(mixedradix_mpi_plan& plan, int chunks) {
    if (chunks < 2 || plan.exchanges.empty()) return;
    std::vector<operation>& sequence = plan.operations;
    for (std::size_t at = 0; at + 1 < sequence.size(); ++at) {
        const operation& stage = sequence[at];
        const operation& next = sequence[at + 1];
        if (stage.kind != operation_kind::stage || stage.index != 0 || next.kind != operation_kind::exchange ||
            next.index != 0 || !next.forward)
            continue;
        // The exchange must not write where the stage still reads (a stage
        // that moves the data into the buffer ahead of an exchange back).
        if (next.to == stage.from) return;
        const int first_chunk = static_cast<int>(plan.exchanges.size());
        for (int k = 0; k < chunks; ++k) {
            exchange piece = plan.exchanges[0];
            piece.chunk = k;
            piece.chunks = chunks;
            piece.borrowed_comm = true;
            plan.exchanges.push_back(piece);
        }
        operation merged = stage;
        merged.kind = operation_kind::overlapped;
        merged.first_chunk = first_chunk;
        merged.chunks = chunks;
        sequence[at] = merged;
        sequence.erase(sequence.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        return;
    }
}

// The memory-lean slabs: the planes, then the exchange with dimension 0
// between (low_memory.h); the data stay in the caller's arrays.
int build_low_memory_plan(mixedradix_mpi_plan& plan, int16_t direction, unsigned flags) {
    plan.low_memory = std::make_unique<low_memory_exchange>();
    const int status = build_low_memory(plan, *plan.low_memory, direction, flags, &plan.buffer_doubles,
                                        &plan.buffer_elements);
    if (status != MIXEDRADIX_OK) return status;
    plan.operations = {operation{operation_kind::stage, 0, true, place::caller, place::caller},
                       operation{operation_kind::low_memory, 0, true, place::caller, place::caller}};
    // Real rows first (r2c) or last (c2r); the other dimensions in the
    // complex plan's order, for its bits.
    const operation real_op{operation_kind::real_rows, 0, true, place::caller, place::caller};
    if (plan.kind == r2c_kind) plan.operations.insert(plan.operations.begin(), real_op);
    if (plan.kind == c2r_kind) plan.operations.push_back(real_op);
    plan.caller_elements = plan.boxes[input_layout].elements(plan.shape.rest);
    return MIXEDRADIX_OK;
}

}  // namespace

// The doubles of one column space: the stages' columns, and those of
// dimension 0 where the low-memory exchange leaves it.
std::size_t column_doubles_of(const mixedradix_mpi_plan& plan) {
    std::size_t doubles = column_doubles_of(plan.stages);
    if (plan.low_memory) {
        const column_shape& shape = plan.low_memory->columns;
        doubles = std::max(doubles, static_cast<std::size_t>(2 * shape.n * shape.piece * shape.pieces));
    }
    return doubles;
}

namespace {

// The grid, layouts, stages, exchanges and operations of an agreed shape;
// the exchange buffer's size (the first execute allocates it).
int build(mixedradix_mpi_plan& plan, int rank, const int32_t* sizes, int16_t direction, unsigned flags,
          const int* grid) {
    plan.rank = rank;
    plan.sizes.assign(sizes, sizes + rank);
    plan.shape = fold(rank, sizes);
    plan.flags = flags;
    const bool given = grid != nullptr && !(grid[0] == 0 && grid[1] == 0);
    const bool low_memory = (flags & MIXEDRADIX_MPI_LOW_MEMORY) != 0;
    plan.grid = given        ? std::array<int, 2>{grid[0], grid[1]}
                : low_memory ? std::array<int, 2>{plan.processes, 1}
                             : chosen_grid(plan.processes, rank, plan.shape, (flags & transposed_flags) != 0);
    plan.coordinates = {plan.self / plan.grid[1], plan.self % plan.grid[1]};
    for (const layout_name layout : {input_layout, middle_layout, output_layout}) {
        plan.boxes[layout] =
            box_of(layout, plan.shape, plan.grid[0], plan.grid[1], plan.coordinates[0], plan.coordinates[1]);
    }
    plan.input = (flags & MIXEDRADIX_MPI_TRANSPOSED_IN) != 0 ? output_layout : input_layout;
    plan.output = (flags & MIXEDRADIX_MPI_TRANSPOSED_OUT) != 0 ? output_layout : input_layout;

    const unsigned local_flags = flags & ~distributed_flags;
    int status = build_stages(plan, direction, local_flags);
    if (status == MIXEDRADIX_OK) status = build_real_rows(plan, local_flags);
    if (status != MIXEDRADIX_OK) return status;
    std::vector<int64_t> rest_sizes(plan.sizes.begin() + std::min(rank, 3), plan.sizes.end());
    if (plan.processes > 1 && (run_type_of(rest_sizes, &plan.run_type) != MPI_SUCCESS ||
                               MPI_Type_contiguous(2, plan.run_type, &plan.pair_run_type) != MPI_SUCCESS))
        return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    if (low_memory && plan.processes > 1) {
        status = build_low_memory_plan(plan, direction, local_flags);
    } else {
        status = build_exchanges(plan);
        if (status == MIXEDRADIX_OK) {
            build_operations(plan);
            if ((flags & MIXEDRADIX_MPI_OVERLAP) != 0) overlap_first_exchange(plan, overlap_chunks_of(plan));
        }
    }
    if (status != MIXEDRADIX_OK) return status;
    plan.spaces.assign(1, column_space{});
    plan.spaces[0].column.assign(column_doubles_of(plan), 0.0);
    for (exchange& made : plan.exchanges) {
        if (build_exchange(plan, made) != MPI_SUCCESS) return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    }
    return MIXEDRADIX_OK;
}

// Releases what the plan holds, then the plan.
void release(mixedradix_mpi_plan* plan) {
    plan->workers.reset();
    for (local_stage& stage : plan->stages) release_stage(stage);
    release_stage(plan->real_rows);
    std::free(plan->buffer);
    int finalized = 0;
    MPI_Finalized(&finalized);
    if (plan->low_memory) release_low_memory(*plan->low_memory, !finalized);
    if (!finalized) {
        for (exchange& made : plan->exchanges) release_exchange(made, plan->comm);
        if (plan->run_type != MPI_DATATYPE_NULL) MPI_Type_free(&plan->run_type);
        if (plan->pair_run_type != MPI_DATATYPE_NULL) MPI_Type_free(&plan->pair_run_type);
        if (plan->comm != MPI_COMM_NULL) MPI_Comm_free(&plan->comm);
    }
    delete plan;
}

// The whole creation once the communicator is duplicated. A real plan
// (kind) is built on its complex shape, the last dimension halved.
int create_on(MPI_Comm comm, mixedradix_mpi_plan** plan, int rank, const int32_t* sizes, int16_t direction,
              unsigned flags, const int* grid, plan_kind kind) {
    int processes = 1;
    MPI_Comm_size(comm, &processes);
    const int local_status = argument_status(plan, rank, sizes, direction, flags, grid, processes, kind);
    shared_arguments arguments{rank, sizes, direction, flags, {0, 0}, kind};
    if (grid != nullptr) arguments.grid[0] = grid[0], arguments.grid[1] = grid[1];
    int status = agree_on_arguments(comm, local_status, arguments);
    if (status != MIXEDRADIX_OK) return status;
    status = shape_status(rank, sizes, flags, kind);
    if (status != MIXEDRADIX_OK) return status;
    std::vector<int32_t> shape(sizes, sizes + rank);
    if (kind != complex_kind) shape.back() = sizes[rank - 1] / 2 + 1;

    auto* made = new (std::nothrow) mixedradix_mpi_plan{};
    status = made == nullptr ? MIXEDRADIX_ERROR_MEMORY : MIXEDRADIX_OK;
    if (made != nullptr) {
        made->comm = comm;
        made->processes = processes;
        made->kind = kind;
        made->real_length = kind == complex_kind ? 0 : sizes[rank - 1];
        MPI_Comm_rank(comm, &made->self);
        try {
            status = build(*made, rank, shape.data(), direction, flags, grid);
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
    return MIXEDRADIX_OK;
}

// Plan creation of any kind: MPI running, an intra-communicator, then the
// plan on a duplicate of it.
int create(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank, const int32_t* sizes, int16_t direction,
           unsigned flags, const int* grid, plan_kind kind) {
    if (plan != nullptr) *plan = nullptr;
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
    const int status = create_on(own, plan, rank, sizes, direction, flags, grid, kind);
    if (status != MIXEDRADIX_OK) MPI_Comm_free(&own);
    return status;
}

}  // namespace

}  // namespace mixedradix_mpi

extern "C" int mixedradix_mpi_plan_create_grid(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                               const int32_t* sizes, int16_t direction, unsigned flags,
                                               const int* grid) {
    return mixedradix_mpi::create(plan, comm, rank, sizes, direction, flags, grid, mixedradix_mpi::complex_kind);
}

extern "C" int mixedradix_mpi_plan_dft_r2c(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                           const int32_t* sizes, unsigned flags, const int* grid) {
    return mixedradix_mpi::create(plan, comm, rank, sizes, -1, flags, grid, mixedradix_mpi::r2c_kind);
}

extern "C" int mixedradix_mpi_plan_dft_c2r(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                           const int32_t* sizes, unsigned flags, const int* grid) {
    return mixedradix_mpi::create(plan, comm, rank, sizes, 1, flags, grid, mixedradix_mpi::c2r_kind);
}

extern "C" int mixedradix_mpi_plan_create(mixedradix_mpi_plan** plan, MPI_Comm comm, int rank,
                                          const int32_t* sizes, int16_t direction, unsigned flags,
                                          int32_t* local_n0, int32_t* local_start0) {
    if (local_n0 != nullptr) *local_n0 = 0;
    if (local_start0 != nullptr) *local_start0 = 0;
    int processes = 1;
    if (comm != MPI_COMM_NULL) {
        int initialized = 0;
        MPI_Initialized(&initialized);
        if (initialized) MPI_Comm_size(comm, &processes);
    }
    // Missing outputs are this process's refusal, which every process then returns.
    mixedradix_mpi_plan** target = local_n0 == nullptr || local_start0 == nullptr ? nullptr : plan;
    if (target == nullptr && plan != nullptr) *plan = nullptr;
    const int slabs[2] = {processes, 1};
    const int status = mixedradix_mpi_plan_create_grid(target, comm, rank, sizes, direction, flags, slabs);
    if (status != MIXEDRADIX_OK) return status;
    const mixedradix_mpi::box& in = (*plan)->boxes[(*plan)->input];
    *local_n0 = static_cast<int32_t>(in.dimension[0].count);
    *local_start0 = static_cast<int32_t>(in.dimension[0].start);
    return MIXEDRADIX_OK;
}

extern "C" int mixedradix_mpi_local_box(const mixedradix_mpi_plan* plan, int which, int64_t* starts,
                                        int64_t* counts) {
    if (plan == nullptr || starts == nullptr || counts == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    if (which != MIXEDRADIX_MPI_INPUT && which != MIXEDRADIX_MPI_OUTPUT) return MIXEDRADIX_ERROR_ARGUMENTS;
    const mixedradix_mpi::box& shown = plan->boxes[which == MIXEDRADIX_MPI_INPUT ? plan->input : plan->output];
    for (int d = 0; d < plan->rank; ++d) {
        const auto at = static_cast<std::size_t>(d);
        starts[d] = d < 3 ? shown.dimension[at].start : 0;
        counts[d] = d < 3 ? shown.dimension[at].count : plan->sizes[at];
    }
    // The real side of a real plan holds the last dimension's real values, whole.
    const int real_side = plan->kind == mixedradix_mpi::r2c_kind ? MIXEDRADIX_MPI_INPUT : MIXEDRADIX_MPI_OUTPUT;
    if (plan->kind != mixedradix_mpi::complex_kind && which == real_side) counts[plan->rank - 1] = plan->real_length;
    return MIXEDRADIX_OK;
}

extern "C" int64_t mixedradix_mpi_local_size(const mixedradix_mpi_plan* plan) {
    return plan == nullptr ? 0 : plan->caller_elements;
}

extern "C" int mixedradix_mpi_plan_grid(const mixedradix_mpi_plan* plan, int* grid) {
    if (plan == nullptr || grid == nullptr) return MIXEDRADIX_ERROR_ARGUMENTS;
    grid[0] = plan->grid[0];
    grid[1] = plan->grid[1];
    return MIXEDRADIX_OK;
}

extern "C" int mixedradix_mpi_plan_set_threads(mixedradix_mpi_plan* plan, int threads) {
    constexpr int most_threads = 256;
    if (plan == nullptr || threads < 1 || threads > most_threads) return MIXEDRADIX_ERROR_ARGUMENTS;
    plan->workers.reset();
    auto one_thread = [plan] {
        plan->workers.reset();
        plan->spaces.resize(1);
        for (mixedradix_mpi::local_stage& stage : plan->stages) mixedradix_mpi::share_with_engine(stage, 1);
        mixedradix_mpi::share_with_engine(plan->real_rows, 1);
        return MIXEDRADIX_ERROR_MEMORY;
    };
    try {
        plan->spaces.resize(static_cast<std::size_t>(threads));
        for (mixedradix_mpi::column_space& space : plan->spaces)
            space.column.resize(mixedradix_mpi::column_doubles_of(*plan));
        if (threads > 1) plan->workers = std::make_unique<mixedradix_mpi::worker_pool>(threads);
    } catch (...) {
        return one_thread();
    }
    for (mixedradix_mpi::local_stage& stage : plan->stages) {
        if (mixedradix_mpi::share_with_engine(stage, plan->workers ? threads : 1) != MIXEDRADIX_OK) return one_thread();
    }
    if (mixedradix_mpi::share_with_engine(plan->real_rows, plan->workers ? threads : 1) != MIXEDRADIX_OK)
        return one_thread();
    return MIXEDRADIX_OK;
}

extern "C" size_t mixedradix_mpi_plan_bytes(const mixedradix_mpi_plan* plan) {
    if (plan == nullptr) return 0;
    std::size_t bytes = sizeof(mixedradix_mpi_plan);
    for (const mixedradix_mpi::local_stage& stage : plan->stages) bytes += mixedradix_mpi::stage_bytes(stage);
    bytes += mixedradix_mpi::stage_bytes(plan->real_rows);
    bytes += static_cast<std::size_t>(std::max(plan->buffer_doubles, plan->buffer_allocated)) * sizeof(double);
    if (plan->low_memory) bytes += sizeof(mixedradix_mpi::low_memory_exchange) + low_memory_bytes(*plan->low_memory);
    for (const mixedradix_mpi::column_space& space : plan->spaces) bytes += space.column.capacity() * sizeof(double);
    bytes += plan->spaces.capacity() * sizeof(mixedradix_mpi::column_space);
    bytes += plan->sizes.capacity() * sizeof(int64_t);
    bytes += plan->operations.capacity() * sizeof(mixedradix_mpi::operation);
    bytes += plan->exchanges.capacity() * sizeof(mixedradix_mpi::exchange);
    for (const mixedradix_mpi::exchange& made : plan->exchanges) {
        for (std::size_t side = 0; side < 2; ++side) {
            bytes += (made.parts[side].capacity() + made.both[side].capacity() + made.pairs[side].capacity()) *
                     sizeof(MPI_Datatype);
            bytes += made.counts[side].capacity() * sizeof(int);
        }
        bytes += made.zero_displacements.capacity() * sizeof(int);
    }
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
                   "flags and at most one of the transposed ones (none with the low-memory one), a grid of as many processes as the "
                   "communicator has (p x 1 for two dimensions and with the low-memory flag) or none, pointers that are not null (the arrays "
                   "only on a process whose part is empty), an intra-communicator while MPI runs, and with "
                   "MIXEDRADIX_ANY_LENGTH dimensions of at most 516,560,652";
        case MIXEDRADIX_MPI_ERROR_COMMUNICATION:
            return "an MPI call of the distributed transform failed";
        case MIXEDRADIX_MPI_ERROR_DISAGREEMENT:
            return "the rank, sizes, direction, flags or grid differ between processes, or the kind of plan "
                   "(complex, r2c, c2r): every process of the communicator must pass the same ones";
        case MIXEDRADIX_MPI_ERROR_SIZE:
            return "the distributed array holds more than 2^59 elements, or one of its dimensions more than "
                   "2^30 - 1 (the longest one transform of this engine takes)";
        case MIXEDRADIX_MPI_ERROR_RANK:
            return "the distributed array must have 2 to 30 dimensions (the rank argument)";
        default:
            return mixedradix_status_message(status);
    }
}

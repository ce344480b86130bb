// The record behind the opaque mixedradix_mpi_plan, and the pieces that
// build and run it. A plan is a list of operations, each a local stage (the
// transforms along some dimensions of a layout) or an exchange (from one
// layout to the next, inside a sub-communicator of the process grid), each
// reading from and writing to the caller's arrays or the plan's buffer.
#ifndef MIXEDRADIX_MPI_PLAN_INTERNAL_H
#define MIXEDRADIX_MPI_PLAN_INTERNAL_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mixedradix/mixedradix_mpi.h"
#include "mpi/decomposition.h"

namespace mixedradix_mpi {

class worker_pool;
struct low_memory_exchange;

// Columns of a dimension of length n whose faster dimensions hold inner
// elements: a piece is `piece` consecutive elements of the inner ones (piece
// divides inner), a column the n pieces at one inner position, gathered as an
// n x piece array; `pieces` neighbouring columns are gathered at once, each
// into its own n x piece array. n = 0: no columns.
struct column_shape {
    int64_t n = 0;
    int64_t inner = 1;
    int64_t piece = 1;
    int64_t pieces = 1;
};

// The transform along one dimension of length n inside a unit of a stage,
// over blocks of span = n * inner elements (inner: the elements of the
// faster dimensions in the layout): either a few whole blocks per call
// (chunk, then tail for the blocks after the last whole chunk), so that each
// call's data stay in the first-level cache, or column by column through
// the column buffer (columns.n > 0; column_plan transforms one column).
struct dimension_step {
    int64_t n = 0;
    int64_t inner = 1;
    int64_t span = 0;
    mixedradix_plan* chunk = nullptr;
    mixedradix_plan* tail = nullptr;
    int64_t chunk_doubles = 0;
    column_shape columns;
    mixedradix_plan* column_plan = nullptr;
    // With threads: a step of fewer whole-block calls than threads runs on
    // the engine's own threads (its chunk and tail plans), from the calling
    // thread alone.
    bool engine_threads = false;
    // The rows of a real transform (0: a complex step): -1 real to complex,
    // +1 complex to real, each block a row of span complex elements (2 *
    // span doubles of interleaved pairs, the real row of n doubles at its
    // start), chunk and tail the engine's real plans in place.
    int real = 0;
};

// The transforms of a layout: `units` consecutive units of `unit` elements
// (the planes of a slab, the rows of a pencil, ...), each along `steps` in
// order. No units: nothing to do on this process.
struct local_stage {
    int64_t unit = 0;
    int64_t units = 0;
    std::vector<dimension_step> steps;
};

// Where an operation's data lie.
enum class place { caller, buffer };

// The elements of a layout in memory: element k's real part at re[step * k],
// its imaginary part at im[step * k] (split arrays: step 1; interleaved
// pairs: im = re + 1, step 2).
struct elements_view {
    double* re;
    double* im;
    int64_t step;
};

// An exchange between two layouts inside a sub-communicator of `size`
// processes: forward, dimension `gathered` becomes whole and dimension
// gathered + 1 is split; backward, the reverse. Per peer, the part of the
// box of each side that goes to (comes from) it, as a type over one
// component (a subarray of the box's runs), and count 1, or 0 for an empty
// part. The types over both components: fixed offsets on the buffer's side,
// the caller's addresses (rebuilt when they change) on the caller's.
struct exchange {
    MPI_Comm comm = MPI_COMM_NULL;  // owned unless it is the plan's
    int size = 1;
    int gathered = 0;
    std::array<layout_name, 2> sides{};  // before, after (forward)
    std::array<std::vector<MPI_Datatype>, 2> parts;
    std::array<std::vector<int>, 2> counts;
    std::array<std::vector<MPI_Datatype>, 2> both;   // over both components, committed
    std::array<std::vector<MPI_Datatype>, 2> pairs;  // over interleaved pairs, committed
    std::array<place, 2> places{};                  // where each side lies
    std::array<const double*, 2> caller_re{};       // the addresses caller-side types were built for
    std::array<const double*, 2> caller_im{};
    std::vector<int> zero_displacements;
    // A chunk of an overlapped exchange: only the sending side's indices of
    // dimension 0 in chunk `chunk` of `chunks` (block_split.h) move; the
    // communicator is the whole exchange's (borrowed, not freed).
    int chunk = 0;
    int chunks = 1;
    bool borrowed_comm = false;
};

// One step of the plan: a local stage (index into stages), an exchange
// (index into exchanges, forward or backward), from one place to another,
// the memory-lean exchange of slabs with dimension 0 between (low_memory.h),
// or the real rows of a real transform (the plan's real_rows stage).
// An overlapped stage and exchange: the stage chunk by chunk along
// dimension 0 of its box, each chunk's exchange posted while the next chunk
// is transformed (the exchanges first_chunk .. first_chunk + chunks - 1).
enum class operation_kind { stage, exchange, low_memory, real_rows, overlapped };

// What a plan transforms: complex data, real data to their half spectrum
// (r2c), or a half spectrum to real data (c2r).
enum plan_kind { complex_kind = 0, r2c_kind = 1, c2r_kind = 2 };

struct operation {
    operation_kind kind = operation_kind::stage;
    int index = 0;
    bool forward = true;
    place from = place::caller;
    place to = place::caller;
    int first_chunk = 0;
    int chunks = 0;
};

// Room for one worker's gathered columns of both components.
struct column_space {
    std::vector<double> column;
};

}  // namespace mixedradix_mpi

struct mixedradix_mpi_plan {
    MPI_Comm comm = MPI_COMM_NULL;  // a duplicate of the caller's, returning errors
    int processes = 1;
    int self = 0;
    int rank = 0;
    std::vector<int64_t> sizes;
    mixedradix_mpi::folded_shape shape{};
    std::array<int, 2> grid{1, 1};
    std::array<int, 2> coordinates{0, 0};  // (r0, r1)
    unsigned flags = 0;
    // Real plans: sizes holds the complex shape (the last dimension
    // real_length / 2 + 1), real_rows the transforms along the last
    // dimension on the natural layout.
    mixedradix_mpi::plan_kind kind = mixedradix_mpi::complex_kind;
    int64_t real_length = 0;
    std::array<mixedradix_mpi::box, 3> boxes{};  // this process's box of I, M, O
    mixedradix_mpi::layout_name input = mixedradix_mpi::input_layout;
    mixedradix_mpi::layout_name output = mixedradix_mpi::input_layout;

    std::vector<mixedradix_mpi::local_stage> stages;
    mixedradix_mpi::local_stage real_rows;
    mutable std::vector<mixedradix_mpi::exchange> exchanges;
    std::vector<mixedradix_mpi::operation> operations;
    mixedradix_mpi::layout_name stage_layout[3]{};  // the layout each stage works on

    // The elements each caller array must hold (the largest layout that lies
    // there), the offset of the imaginary parts in the buffer and the
    // buffer's doubles.
    int64_t caller_elements = 0;
    int64_t buffer_elements = 0;
    int64_t buffer_doubles = 0;
    // The exchange buffer (real parts first), allocated by the first
    // execute, so that a plan costs little memory until it runs.
    mutable double* buffer = nullptr;
    mutable int64_t buffer_allocated = 0;  // its doubles
    // The memory-lean exchange (MIXEDRADIX_MPI_LOW_MEMORY), when it is used.
    std::unique_ptr<mixedradix_mpi::low_memory_exchange> low_memory;

    // The run of one index of dimension 2 (rest doubles, or rest pairs of
    // doubles), the element of every exchanged part.
    MPI_Datatype run_type = MPI_DATATYPE_NULL;
    MPI_Datatype pair_run_type = MPI_DATATYPE_NULL;

    // One column space per worker; the workers (none: the calling thread alone).
    mutable std::vector<mixedradix_mpi::column_space> spaces;
    std::unique_ptr<mixedradix_mpi::worker_pool> workers;

    mixedradix_mpi_plan();
    ~mixedradix_mpi_plan();
};

namespace mixedradix_mpi {

// One dimension of a stage: its length and the elements of the faster
// dimensions in the stage's layout.
struct step_shape {
    int64_t n;
    int64_t inner;
};

// The local plans of a stage of `units` units of `unit` elements, along the
// steps in order; MIXEDRADIX_OK or a status.
int build_stage(local_stage& stage, const std::vector<step_shape>& steps, int64_t unit, int64_t units,
                int16_t direction, unsigned flags);

// The real rows of a real plan: `rows` rows of the last dimension, of
// `length` real values (length / 2 + 1 complex ones), in chunks of a few
// rows per call; sign -1 real to complex, +1 complex to real. flags: those
// of the local plans (faithful unless MIXEDRADIX_ACCURATE). MIXEDRADIX_OK or
// a status.
int build_real_stage(local_stage& stage, int64_t length, int64_t rows, int sign, unsigned flags);

// Lets a stage's steps that have fewer whole-block calls than `threads` run
// on as many engine threads (1: none); MIXEDRADIX_OK or the engine's status.
int share_with_engine(local_stage& stage, int threads);

// Releases a stage's local plans.
void release_stage(local_stage& stage);

// Heap bytes of a stage's local plans.
std::size_t stage_bytes(const local_stage& stage);

// The columns of a dimension of length n over inner faster elements, as the
// stages take them (see local_stages.cpp).
column_shape columns_of(int64_t n, int64_t inner);

// The doubles one column space needs for the stages (both components), and
// for the whole plan.
std::size_t column_doubles_of(const std::vector<local_stage>& stages);
std::size_t column_doubles_of(const mixedradix_mpi_plan& plan);

// Runs a stage from `from` into `to` (the same arrays or other ones, of the
// same layout and step), shared among the plan's workers.
void run_stage(const mixedradix_mpi_plan& plan, const local_stage& stage, const elements_view& from,
               const elements_view& to);

// Runs units [first, last) of a stage alike.
void run_stage_units(const mixedradix_mpi_plan& plan, const local_stage& stage, int64_t first, int64_t last,
                     const elements_view& from, const elements_view& to);

// Builds the exchange's parts and the buffer side's types over both
// components; MPI_SUCCESS or an MPI error code.
int build_exchange(mixedradix_mpi_plan& plan, exchange& made);

// Frees an exchange's types and communicator (safe on a partly built one).
void release_exchange(exchange& made, MPI_Comm plan_comm);

// Runs an exchange forward (side 0 to side 1) or backward, between the
// caller's arrays (re and im, or the pairs at re when interleaved) and the
// buffer (laid out alike); MPI_SUCCESS or an MPI error code.
int run_exchange(const mixedradix_mpi_plan& plan, exchange& made, bool forward, double* re, double* im,
                 bool interleaved);

// Posts the same exchange without waiting for it (MPI_Ialltoallw); the
// request completes it. MPI_SUCCESS or an MPI error code.
int start_exchange(const mixedradix_mpi_plan& plan, exchange& made, bool forward, double* re, double* im,
                   bool interleaved, MPI_Request* request);

// The type of one run of `rest` doubles (nested per dimension when the count
// exceeds an int); MPI_SUCCESS or an MPI error code.
int run_type_of(const std::vector<int64_t>& rest_sizes, MPI_Datatype* run);

}  // namespace mixedradix_mpi

#endif

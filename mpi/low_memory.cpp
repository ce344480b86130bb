/*
 * Runs the dimension 0 transform of a distributed array with little extra memory: slab data (local
 * planes, all columns) is exchanged into blocks (all planes, local columns), transformed, and
 * exchanged back. Where the shares of n0 and n1 are proportional, build_low_memory sets up
 * pairwise swaps inside the caller's arrays; otherwise it sets up MPI_Alltoallw through a block in
 * plan.buffer. run_low_memory follows that choice, for split arrays or interleaved pairs. MPI
 * datatypes built once describe each peer's part. The calls communicate, so the processes must run
 * them together, and buffer contents don't survive a call.
 */
#include "mpi/low_memory.h"

#include <algorithm>
#include <cstring>

#include "mpi/block_split.h"
#include "mpi/pair_schedule.h"

namespace mixedradix_mpi {

namespace {

// One tag is enough: each MPI_Sendrecv with a peer finishes before the next begins, and MPI keeps
// messages between two processes in order.
constexpr int exchange_tag = 1;
// Typed as MPI_Aint so that byte offsets are computed at address width, not as int.
constexpr MPI_Aint double_bytes = static_cast<MPI_Aint>(sizeof(double));
// MPI_Alltoallw needs a valid datatype even where the count is 0, so MPI_DATATYPE_NULL would not
// do here.
const MPI_Datatype empty_part = MPI_DOUBLE;  // with count 0

// True when every process's share of the first dimension is proportional to
// its share of the second.
bool shares_proportional(int64_t n0, int64_t n1, int processes) {
    // Compared by cross-multiplying, which avoids rounding. When this holds, the part a process
    // sends to a peer is as large as the part it gets back, which is what lets the two trade
    // places. With n0 = 8 and n1 = 12 on 4 processes the shares are 2 planes and 3 columns, so
    // both directions carry 2 x 3 = 6 runs.
    const block first0 = block_of(n0, processes, 0);
    const block first1 = block_of(n1, processes, 0);
    for (int p = 1; p < processes; ++p) {
        if (block_of(n0, processes, p).count * first1.count != first0.count * block_of(n1, processes, p).count)
            return false;
    }
    return true;
}

// A committed type that is `shape` moved offset doubles into the array (shape freed).
int placed_type(MPI_Datatype shape, int64_t offset, MPI_Datatype* placed) {
    int one = 1;
    MPI_Aint displacement = static_cast<MPI_Aint>(offset) * double_bytes;
    MPI_Datatype made = MPI_DATATYPE_NULL;
    int code = MPI_Type_create_struct(1, &one, &displacement, &shape, &made);
    // Freed whether or not the struct was made: MPI keeps what a derived type needs of its parts.
    // The caller must therefore not use or free shape again, and must not pass a predefined type.
    MPI_Type_free(&shape);
    if (code == MPI_SUCCESS) code = MPI_Type_commit(&made);
    if (code != MPI_SUCCESS) {
        if (made != MPI_DATATYPE_NULL) MPI_Type_free(&made);
        return code;
    }
    *placed = made;
    // The output is written on success only, so after a failure the caller's entry still holds
    // empty_part and free_types skips it.
    return MPI_SUCCESS;
}

// count0 x count1 runs, contiguous, offset doubles into the array.
int contiguous_runs(MPI_Datatype run, int64_t count0, int64_t count1, int64_t offset, MPI_Datatype* type) {
    // Built in two levels, a row of count1 runs and then count0 rows, so that each int count stays
    // small where the product might not fit. The order of the runs is that of a count0 x count1
    // array.
    MPI_Datatype row = MPI_DATATYPE_NULL;
    int code = MPI_Type_contiguous(static_cast<int>(count1), run, &row);
    if (code != MPI_SUCCESS) return code;
    MPI_Datatype rows = MPI_DATATYPE_NULL;
    code = MPI_Type_contiguous(static_cast<int>(count0), row, &rows);
    MPI_Type_free(&row);
    if (code != MPI_SUCCESS) return code;
    return placed_type(rows, offset, type);
}

// The slab's part for a peer holding `columns` of n1: every local plane's
// run of those columns, one plane apart.
// `doubles` per element: 1 for a component, 2 for interleaved pairs.
int slab_part(const low_memory_exchange& made, MPI_Datatype run, int64_t doubles, const block& columns,
              MPI_Datatype* type) {
    MPI_Datatype rows;
    // The stride is in bytes and spans a whole plane of all n1 columns. With n1 = 4, inner = 3 and
    // one double per element it is 12 doubles; columns 2 and 3 then start 6 doubles into each
    // plane.
    const MPI_Aint plane_bytes = static_cast<MPI_Aint>(doubles * made.n1 * made.inner) * double_bytes;
    const int code = MPI_Type_create_hvector(static_cast<int>(made.local_n0), static_cast<int>(columns.count),
                                             plane_bytes, run, &rows);
    if (code != MPI_SUCCESS) return code;
    return placed_type(rows, doubles * columns.start * made.inner, type);
}

void free_types(std::vector<MPI_Datatype>& types) {
    for (MPI_Datatype& type : types) {
        // empty_part is a predefined type, which MPI forbids freeing. Clearing the vector
        // afterwards makes a second call do nothing.
        if (type != MPI_DATATYPE_NULL && type != empty_part) MPI_Type_free(&type);
    }
    types.clear();
}

// The slab's parts over both components at (re, im), built again when the
// arrays change.
int slab_both_types(low_memory_exchange& made, const double* re, const double* im) {
    // The types hold absolute addresses, so they serve one pair of arrays only. Repeated runs on
    // the same arrays reuse them; the test for empty forces the first build.
    if (made.caller_re == re && made.caller_im == im && !made.slab_both.empty()) return MPI_SUCCESS;
    free_types(made.slab_both);
    // Forgets the old address before building, so that a set left half made by an error is not
    // taken for the types of the earlier arrays.
    made.caller_re = nullptr;
    made.slab_both.assign(made.slab_parts.size(), empty_part);
    // The two components may be separate allocations, while an MPI call takes one buffer pointer.
    // Absolute addresses inside the type, used with MPI_BOTTOM, let one message carry both, all
    // real parts first.
    MPI_Aint addresses[2] = {0, 0};
    MPI_Get_address(re, &addresses[0]);
    MPI_Get_address(im, &addresses[1]);
    for (std::size_t j = 0; j < made.slab_parts.size(); ++j) {
        if (made.slab_counts[j] == 0) continue;
        int ones[2] = {1, 1};
        MPI_Datatype types[2] = {made.slab_parts[j], made.slab_parts[j]};
        int code = MPI_Type_create_struct(2, ones, addresses, types, &made.slab_both[j]);
        if (code == MPI_SUCCESS) code = MPI_Type_commit(&made.slab_both[j]);
        if (code != MPI_SUCCESS) return code;
    }
    made.caller_re = re;
    made.caller_im = im;
    return MPI_SUCCESS;
}

// Copies between the buffer (the part of both components, packed: real parts
// then imaginary parts) and the places of peer's part in (re, im).
void unpack(const low_memory_exchange& made, const block& columns, const double* from, double* re, double* im) {
    const int64_t width = columns.count * made.inner;
    const int64_t plane = made.n1 * made.inner;
    // Doubles of one component in the part; the imaginary half of the buffer starts here, matching
    // the order in which slab_both sends.
    const int64_t part = made.local_n0 * width;
    const auto bytes = static_cast<std::size_t>(width) * sizeof(double);
    for (int64_t a = 0; a < made.local_n0; ++a) {
        std::memcpy(re + a * plane + columns.start * made.inner, from + a * width, bytes);
        std::memcpy(im + a * plane + columns.start * made.inner, from + part + a * width, bytes);
    }
}

// The same for interleaved pairs: the buffer holds the part's pairs.
void unpack_pairs(const low_memory_exchange& made, const block& columns, const double* from, double* data) {
    // Each plane's run is twice as wide as for one component, and there is no second half: a
    // single copy per plane moves both components.
    const int64_t width = 2 * columns.count * made.inner;
    const int64_t plane = 2 * made.n1 * made.inner;
    const auto bytes = static_cast<std::size_t>(width) * sizeof(double);
    for (int64_t a = 0; a < made.local_n0; ++a)
        std::memcpy(data + a * plane + 2 * columns.start * made.inner, from + a * width, bytes);
}

// The inverse of unpack_pairs: it collects the peer's columns plane by plane, in the order
// packed_parts sends them.
void pack_pairs(const low_memory_exchange& made, const block& columns, const double* data, double* to) {
    const int64_t width = 2 * columns.count * made.inner;
    const int64_t plane = 2 * made.n1 * made.inner;
    const auto bytes = static_cast<std::size_t>(width) * sizeof(double);
    for (int64_t a = 0; a < made.local_n0; ++a)
        std::memcpy(to + a * width, data + a * plane + 2 * columns.start * made.inner, bytes);
}

// The inverse of unpack, with the same layout, so that packing after the transform picks up
// exactly the places the first swap filled.
void pack(const low_memory_exchange& made, const block& columns, const double* re, const double* im, double* to) {
    const int64_t width = columns.count * made.inner;
    const int64_t plane = made.n1 * made.inner;
    const int64_t part = made.local_n0 * width;
    const auto bytes = static_cast<std::size_t>(width) * sizeof(double);
    for (int64_t a = 0; a < made.local_n0; ++a) {
        std::memcpy(to + a * width, re + a * plane + columns.start * made.inner, bytes);
        std::memcpy(to + part + a * width, im + a * plane + columns.start * made.inner, bytes);
    }
}

// The run, after the in-place exchange, that holds plane i0 of column c of
// this process's share of n1: in the places of the part sent to the owner
// of plane i0, in the owner's order.
int64_t exchanged_run(const low_memory_exchange& made, int processes, int64_t i0, int64_t c) {
    // The owner of a plane has at least one plane and, the shares being proportional, at least one
    // column, so the divisions below are never by zero.
    const int64_t peer = owner_of(i0, made.n0, processes);
    const block peer_planes = block_of(made.n0, processes, peer);
    const block peer_columns = block_of(made.n1, processes, peer);
    // The peer sent its planes in order, each with this process's local_n1 columns, so this is the
    // run's position in the message. unpack then laid the message out in rows of the peer's own
    // column count.
    const int64_t order = (i0 - peer_planes.start) * made.local_n1 + c;
    // For n0 = n1 = 3 with process 0 holding 2 and process 1 holding 1 of each, process 0 finds
    // plane 2, column 1 at order 0 x 2 + 1 = 1. The peer's rows are 1 wide, so that is row 1,
    // column 2: run 1 x 3 + 2 = 5.
    return (order / peer_columns.count) * made.n1 + peer_columns.start + order % peer_columns.count;
}

// count elements at element `at` of x into split arrays, and back.
void gather(const elements_view& x, int64_t at, int64_t count, double* re, double* im) {
    // A step of 1 means split arrays, where the run is contiguous; pairs have a step of 2 and are
    // picked apart element by element. `at` counts elements, not doubles, in both cases.
    if (x.step == 1) {
        std::memcpy(re, x.re + at, static_cast<std::size_t>(count) * sizeof(double));
        std::memcpy(im, x.im + at, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    for (int64_t e = 0; e < count; ++e) {
        re[e] = x.re[x.step * (at + e)];
        im[e] = x.im[x.step * (at + e)];
    }
}

// Writes to the same element positions gather read, so the transformed column returns to its
// scattered places.
void scatter(const double* re, const double* im, int64_t count, const elements_view& x, int64_t at) {
    if (x.step == 1) {
        std::memcpy(x.re + at, re, static_cast<std::size_t>(count) * sizeof(double));
        std::memcpy(x.im + at, im, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    for (int64_t e = 0; e < count; ++e) {
        x.re[x.step * (at + e)] = re[e];
        x.im[x.step * (at + e)] = im[e];
    }
}

// Dimension 0 where the in-place exchange left its pieces, column by column
// through the plan's first column space.
void transform_scrambled(const mixedradix_mpi_plan& plan, low_memory_exchange& made, const elements_view& x) {
    const column_shape& shape = made.columns;
    const int64_t n = shape.n;
    const int64_t piece = shape.piece;
    const int64_t pieces = shape.pieces;
    const int64_t column = n * piece;
    // The buffer holds the real parts of all `pieces` columns, then their imaginary parts, so the
    // space must have at least 2 * n * piece * pieces doubles.
    double* columns_re = plan.spaces[0].column.data();
    double* columns_im = columns_re + pieces * column;
    int64_t* starts = made.run_starts.data();
    for (int64_t c = 0; c < made.local_n1; ++c) {
        // The places depend on i0 and c but not on the position within a run, so they are worked
        // out once per column and reused for all of its pieces.
        for (int64_t i0 = 0; i0 < n; ++i0) starts[i0] = exchanged_run(made, plan.processes, i0, c) * made.inner;
        // columns_of chose piece * pieces to divide inner, so the last step ends exactly at the
        // run's end. With inner = 12 it takes piece 6 and 2 pieces, and one pass covers the run.
        for (int64_t r = 0; r < made.inner; r += piece * pieces) {
            for (int64_t i = 0; i < n; ++i) {
                for (int64_t b = 0; b < pieces; ++b)
                    gather(x, starts[i] + r + b * piece, piece, columns_re + b * column + i * piece,
                           columns_im + b * column + i * piece);
            }
            for (int64_t b = 0; b < pieces; ++b)
                mixedradix_execute(made.column_plan, columns_re + b * column, columns_im + b * column);
            // Results go back to the places they came from, still scrambled; the swap back to the
            // slab relies on that order.
            for (int64_t i = 0; i < n; ++i) {
                for (int64_t b = 0; b < pieces; ++b)
                    scatter(columns_re + b * column + i * piece, columns_im + b * column + i * piece, piece, x,
                            starts[i] + r + b * piece);
            }
        }
    }
}

// Trades parts with one peer at a time. The peer's part is sent straight from the arrays and the
// incoming one waits in plan.buffer until the send is done, then takes the places just vacated.
int swap_to_blocks(const mixedradix_mpi_plan& plan, low_memory_exchange& made, double* re, double* im) {
    int code = slab_both_types(made, re, im);
    for (const int peer : made.partners) {
        // Also catches a failure of slab_both_types before anything is sent. After a later failure
        // the arrays stay partly exchanged.
        if (code != MPI_SUCCESS) return code;
        // Negative entries name no partner. With proportional shares a part is empty in both
        // directions or in neither, so both sides skip the same rounds and nobody waits.
        if (peer < 0 || made.slab_counts[static_cast<std::size_t>(peer)] == 0) continue;
        const auto at = static_cast<std::size_t>(peer);
        code = MPI_Sendrecv(MPI_BOTTOM, 1, made.slab_both[at], peer, exchange_tag, plan.buffer, 1,
                            made.packed_parts[at], peer, exchange_tag, plan.comm, MPI_STATUS_IGNORE);
        if (code == MPI_SUCCESS) unpack(made, block_of(made.n1, plan.processes, peer), plan.buffer, re, im);
    }
    return code;
}

// Undoes swap_to_blocks and uses the slab_both types it built, so it must follow that call on the
// same arrays.
int swap_to_slab(const mixedradix_mpi_plan& plan, low_memory_exchange& made, double* re, double* im) {
    int code = MPI_SUCCESS;
    for (const int peer : made.partners) {
        if (code != MPI_SUCCESS) return code;
        if (peer < 0 || made.slab_counts[static_cast<std::size_t>(peer)] == 0) continue;
        const auto at = static_cast<std::size_t>(peer);
        // Here the outgoing part is the one copied to the buffer, which frees its places for MPI
        // to receive into directly.
        pack(made, block_of(made.n1, plan.processes, peer), re, im, plan.buffer);
        code = MPI_Sendrecv(plan.buffer, 1, made.packed_parts[at], peer, exchange_tag, MPI_BOTTOM, 1,
                            made.slab_both[at], peer, exchange_tag, plan.comm, MPI_STATUS_IGNORE);
    }
    return code;
}

// Like swap_to_blocks, but both components lie in one array, so types relative to data are enough
// and nothing has to be rebuilt when the array changes.
int swap_pairs_to_blocks(const mixedradix_mpi_plan& plan, low_memory_exchange& made, double* data) {
    int code = MPI_SUCCESS;
    for (const int peer : made.partners) {
        if (code != MPI_SUCCESS) return code;
        if (peer < 0 || made.slab_counts[static_cast<std::size_t>(peer)] == 0) continue;
        const auto at = static_cast<std::size_t>(peer);
        // packed_parts serves pairs as well: it describes 2 * local_n0 rows of doubles, the same
        // number as local_n0 rows of pairs. unpack_pairs alone decides how they are read.
        code = MPI_Sendrecv(data, 1, made.slab_pair_parts[at], peer, exchange_tag, plan.buffer, 1,
                            made.packed_parts[at], peer, exchange_tag, plan.comm, MPI_STATUS_IGNORE);
        if (code == MPI_SUCCESS) unpack_pairs(made, block_of(made.n1, plan.processes, peer), plan.buffer, data);
    }
    return code;
}

int swap_pairs_to_slab(const mixedradix_mpi_plan& plan, low_memory_exchange& made, double* data) {
    int code = MPI_SUCCESS;
    for (const int peer : made.partners) {
        if (code != MPI_SUCCESS) return code;
        if (peer < 0 || made.slab_counts[static_cast<std::size_t>(peer)] == 0) continue;
        const auto at = static_cast<std::size_t>(peer);
        pack_pairs(made, block_of(made.n1, plan.processes, peer), data, plan.buffer);
        code = MPI_Sendrecv(plan.buffer, 1, made.packed_parts[at], peer, exchange_tag, data, 1,
                            made.slab_pair_parts[at], peer, exchange_tag, plan.comm, MPI_STATUS_IGNORE);
    }
    return code;
}

// One component (or the pairs) between the slab (slab) and the block (block).
int exchange_all(const mixedradix_mpi_plan& plan, low_memory_exchange& made, bool pairs, bool to_block,
                 const double* from, double* to) {
    const std::vector<MPI_Datatype>& slab = pairs ? made.slab_pair_parts : made.slab_parts;
    const std::vector<MPI_Datatype>& block = pairs ? made.block_pair_parts : made.block_parts;
    // The offsets are inside the types. MPI_Alltoallw takes int displacements in bytes, which
    // could not reach past 2 GB.
    const int* zero = made.zero_displacements.data();
    if (to_block)
        return MPI_Alltoallw(from, made.slab_counts.data(), zero, slab.data(), to, made.block_counts.data(), zero,
                             block.data(), plan.comm);
    return MPI_Alltoallw(from, made.block_counts.data(), zero, block.data(), to, made.slab_counts.data(), zero,
                         slab.data(), plan.comm);
}

// One component between the slab (slab) and the block (block).
int to_blocks(const mixedradix_mpi_plan& plan, low_memory_exchange& made, const double* slab, double* block) {
    // Each receive type places its sender's planes at their global position, so the block comes
    // out as an ordinary n0 x local_n1 x inner array in plane order.
    return MPI_Alltoallw(slab, made.slab_counts.data(), made.zero_displacements.data(), made.slab_parts.data(), block,
                         made.block_counts.data(), made.zero_displacements.data(), made.block_parts.data(),
                         plan.comm);
}

// The same types with the sides exchanged: what was received from a peer goes back to it, into the
// places it was sent from.
int to_slabs(const mixedradix_mpi_plan& plan, low_memory_exchange& made, const double* block, double* slab) {
    return MPI_Alltoallw(block, made.block_counts.data(), made.zero_displacements.data(), made.block_parts.data(),
                         slab, made.slab_counts.data(), made.zero_displacements.data(), made.slab_parts.data(),
                         plan.comm);
}

}  // namespace

// Returns at the first failure with what was made so far left in `made`, in a state
// release_low_memory can free.
int build_low_memory(const mixedradix_mpi_plan& plan, low_memory_exchange& made, int16_t direction, unsigned flags,
                     int64_t* buffer_doubles, int64_t* imag_offset) {
    *buffer_doubles = 0;
    *imag_offset = 0;
    made.n0 = plan.shape.n[0];
    made.n1 = plan.shape.n[1];
    made.inner = plan.shape.n[2] * plan.shape.rest;
    made.local_n0 = plan.boxes[input_layout].dimension[0].count;
    made.local_n1 = plan.boxes[output_layout].dimension[1].count;
    // Depends only on the global sizes and the number of processes, so every process takes the
    // same path, as the exchanges require.
    made.in_place = shares_proportional(made.n0, made.n1, plan.processes);
    const int64_t slab = made.local_n0 * made.n1 * made.inner;
    const int64_t block_elements = made.n0 * made.local_n1 * made.inner;

    // One index of n1: n2 runs of the plan's run type (rest doubles, or rest pairs).
    if (MPI_Type_contiguous(static_cast<int>(plan.shape.n[2]), plan.run_type, &made.run) != MPI_SUCCESS ||
        MPI_Type_contiguous(static_cast<int>(plan.shape.n[2]), plan.pair_run_type, &made.pair_run) != MPI_SUCCESS)
        return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
    const auto peers = static_cast<std::size_t>(plan.processes);
    // Every peer starts as an empty part with count 0; the loop fills in those that share data
    // with this process.
    made.slab_parts.assign(peers, empty_part);
    made.slab_pair_parts.assign(peers, empty_part);
    made.packed_parts.assign(peers, empty_part);
    made.block_parts.assign(peers, empty_part);
    made.block_pair_parts.assign(peers, empty_part);
    made.slab_counts.assign(peers, 0);
    made.block_counts.assign(peers, 0);
    made.zero_displacements.assign(peers, 0);
    for (std::size_t peer = 0; peer < peers; ++peer) {
        const block columns = block_of(made.n1, plan.processes, static_cast<int64_t>(peer));
        const block planes = block_of(made.n0, plan.processes, static_cast<int64_t>(peer));
        if (made.local_n0 > 0 && columns.count > 0) {
            if (slab_part(made, made.run, 1, columns, &made.slab_parts[peer]) != MPI_SUCCESS ||
                slab_part(made, made.pair_run, 2, columns, &made.slab_pair_parts[peer]) != MPI_SUCCESS)
                return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            made.slab_counts[peer] = 1;
            // Both components of one part packed together from the start of the buffer, hence
            // twice the planes and offset 0. The one type describes a part in either direction
            // because the two sizes agree.
            if (made.in_place &&
                contiguous_runs(made.run, 2 * made.local_n0, columns.count, 0, &made.packed_parts[peer]) !=
                    MPI_SUCCESS)
                return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
        }
        // The block in the buffer exists only on the MPI_Alltoallw path; the in-place path leaves
        // these entries empty.
        if (!made.in_place && made.local_n1 > 0 && planes.count > 0) {
            const int64_t offset = planes.start * made.local_n1 * made.inner;
            if (contiguous_runs(made.run, planes.count, made.local_n1, offset, &made.block_parts[peer]) !=
                    MPI_SUCCESS ||
                contiguous_runs(made.pair_run, planes.count, made.local_n1, 2 * offset,
                                &made.block_pair_parts[peer]) != MPI_SUCCESS)
                return MIXEDRADIX_MPI_ERROR_COMMUNICATION;
            made.block_counts[peer] = 1;
        }
    }
    if (made.in_place) {
        made.partners = pair_schedule(plan.processes, plan.self);
        // Both components of the largest part: this process's planes by the widest share of columns.
        const int64_t part = made.local_n0 * block_of(made.n1, plan.processes, 0).count * made.inner;
        *buffer_doubles = 2 * part;
        // A process without columns has nothing to transform and gets no column plan;
        // run_low_memory tests for that.
        if (block_elements > 0) {
            made.columns = columns_of(made.n0, made.inner);
            const int64_t column = made.n0 * made.columns.piece;
            const int status = mixedradix_plan_create(&made.column_plan, static_cast<int32_t>(column),
                                                      static_cast<int32_t>(made.n0), static_cast<int32_t>(column),
                                                      direction, flags);
            if (status != MIXEDRADIX_OK) return status;
            made.run_starts.assign(static_cast<std::size_t>(made.n0), 0);
        }
    } else {
        // The imaginary block can borrow the caller's real array once that has been sent, if it
        // fits. With 2 of 8 planes and 1 of 6 columns the block is 8 * inner against a slab of 12
        // * inner, so the buffer needs one component. A process whose block is larger than its
        // slab keeps both in the buffer.
        made.imag_in_buffer = block_elements > slab;
        *buffer_doubles = block_elements * (made.imag_in_buffer ? 2 : 1);
        *imag_offset = block_elements;
    }
    // Pairs cannot be split between the buffer and the caller's array, so outside the in-place
    // path they need room for the whole block of both components.
    made.pairs_buffer_doubles = made.in_place ? *buffer_doubles : 2 * block_elements;
    return MIXEDRADIX_OK;
}

// For interleaved data re points to the pairs and im is not used. Returns an MPI code; after a
// failure the caller's data may be partly moved.
int run_low_memory(const mixedradix_mpi_plan& plan, low_memory_exchange& made, const local_stage& first,
                   double* re, double* im, bool interleaved) {
    const int64_t block_elements = made.n0 * made.local_n1 * made.inner;
    if (interleaved) {
        // The pairs, in place or through a block of pairs in the buffer.
        if (made.in_place) {
            int code = swap_pairs_to_blocks(plan, made, re);
            if (code != MPI_SUCCESS) return code;
            // Without a column plan this process has no columns and, the shares being
            // proportional, no planes either, so the swaps around it also do nothing.
            if (made.column_plan != nullptr) transform_scrambled(plan, made, elements_view{re, re + 1, 2});
            return swap_pairs_to_slab(plan, made, re);
        }
        int code = exchange_all(plan, made, true, true, re, plan.buffer);
        if (code != MPI_SUCCESS) return code;
        const elements_view block{plan.buffer, plan.buffer + 1, 2};
        run_stage(plan, first, block, block);
        return exchange_all(plan, made, true, false, plan.buffer, re);
    }
    if (made.in_place) {
        int code = swap_to_blocks(plan, made, re, im);
        if (code != MPI_SUCCESS) return code;
        if (made.column_plan != nullptr) transform_scrambled(plan, made, elements_view{re, im, 1});
        return swap_to_slab(plan, made, re, im);
    }
    double* block_re = plan.buffer;
    // The real array becomes free for the imaginary block only after the next line has sent its
    // contents to the buffers, so the real parts must go first.
    double* block_im = made.imag_in_buffer ? plan.buffer + block_elements : re;
    int code = to_blocks(plan, made, re, block_re);
    if (code == MPI_SUCCESS) code = to_blocks(plan, made, im, block_im);
    if (code != MPI_SUCCESS) return code;
    const elements_view block{block_re, block_im, 1};
    run_stage(plan, first, block, block);
    // The imaginary part goes back first because its block may lie in re; returning the real part
    // earlier would overwrite it.
    code = to_slabs(plan, made, block_im, im);
    if (code == MPI_SUCCESS) code = to_slabs(plan, made, block_re, re);
    return code;
}

// The column plan belongs to the local engine and is released in any case.
void release_low_memory(low_memory_exchange& made, bool mpi_running) {
    mixedradix_plan_destroy(made.column_plan);
    made.column_plan = nullptr;
    // Datatypes may not be freed once MPI is finalized, so they are left alone then.
    if (!mpi_running) return;
    free_types(made.slab_both);
    free_types(made.slab_parts);
    free_types(made.packed_parts);
    free_types(made.block_parts);
    free_types(made.slab_pair_parts);
    free_types(made.block_pair_parts);
    // MPI_Type_free sets the handle to MPI_DATATYPE_NULL, so a second release skips it.
    if (made.run != MPI_DATATYPE_NULL) MPI_Type_free(&made.run);
    if (made.pair_run != MPI_DATATYPE_NULL) MPI_Type_free(&made.pair_run);
}

// Counts vector capacities and the column plan, but neither plan.buffer nor what MPI holds for the
// datatypes. slab_both adds to the sum only once a split in-place run has built it.
std::size_t low_memory_bytes(const low_memory_exchange& made) {
    return mixedradix_plan_bytes(made.column_plan) + made.run_starts.capacity() * sizeof(int64_t) +
           (made.slab_parts.capacity() + made.slab_both.capacity() + made.packed_parts.capacity() +
            made.block_parts.capacity() + made.slab_pair_parts.capacity() + made.block_pair_parts.capacity()) *
               sizeof(MPI_Datatype) +
           (made.slab_counts.capacity() + made.block_counts.capacity() + made.zero_displacements.capacity() +
            made.partners.capacity()) * sizeof(int);
}

}  // namespace mixedradix_mpi

// The exchanges between layouts: one MPI_Alltoallw inside the exchange's
// sub-communicator carries both components of every peer's part. A part is a
// subarray of the side's box (its element the run of `rest` doubles); over
// split arrays it is a struct of the part at the real and at the imaginary
// array: offsets into the buffer on the buffer's side, built once, and the
// caller's addresses (with MPI_BOTTOM) on the caller's side, built again only
// when the arrays change. Over interleaved pairs it is one subarray of runs
// of `rest` pairs.
#include <mpi.h>

#include <vector>

#include "mpi/plan_internal.h"

namespace mixedradix_mpi {

namespace {

constexpr int64_t int_limit = 2147483647;  // the largest count an MPI call takes

// count copies of `element` one after the other (element kept).
int repeated(int64_t count, MPI_Datatype element, MPI_Datatype* made) {
    return MPI_Type_contiguous(static_cast<int>(count), element, made);
}

// The part of side `side` of the exchange for (from) peer j: the side's box,
// restricted in the dimension the other side splits (forward: side 0 sends
// dimension gathered + 1 by the peers' shares; side 1 receives dimension
// gathered by the peers' shares). An uncommitted subarray type, or
// MPI_DATATYPE_NULL for an empty part.
int part_type(const mixedradix_mpi_plan& plan, const exchange& made, int side, int j, MPI_Datatype element,
              MPI_Datatype* type) {
    *type = MPI_DATATYPE_NULL;
    const box& whole = plan.boxes[made.sides[static_cast<std::size_t>(side)]];
    const int restricted = side == 0 ? made.gathered + 1 : made.gathered;
    const block share = block_of(plan.shape.n[static_cast<std::size_t>(restricted)], made.size, j);
    int sizes[3];
    int subsizes[3];
    int starts[3];
    for (int d = 0; d < 3; ++d) {
        const block& extent = whole.dimension[static_cast<std::size_t>(d)];
        sizes[d] = static_cast<int>(extent.count);
        subsizes[d] = static_cast<int>(d == restricted ? share.count : extent.count);
        starts[d] = static_cast<int>(d == restricted ? share.start : 0);
    }
    if (made.chunks > 1) {
        // A chunk: the sender's dimension-0 indices (this process's on side
        // 0; on side 1, peer j's share when dimension 0 is gathered, else
        // the same as this process's) cut into chunks.
        const block sent = block_of(subsizes[0], made.chunks, made.chunk);
        starts[0] += static_cast<int>(sent.start);
        subsizes[0] = static_cast<int>(sent.count);
    }
    for (int d = 0; d < 3; ++d) {
        if (subsizes[d] == 0) return MPI_SUCCESS;
    }
    return MPI_Type_create_subarray(3, sizes, subsizes, starts, MPI_ORDER_C, element, type);
}

// The committed struct of `part` at the two byte positions (part kept).
int both_components(MPI_Datatype part, MPI_Aint re_at, MPI_Aint im_at, MPI_Datatype* made) {
    int ones[2] = {1, 1};
    MPI_Aint displacements[2] = {re_at, im_at};
    MPI_Datatype types[2] = {part, part};
    int code = MPI_Type_create_struct(2, ones, displacements, types, made);
    if (code == MPI_SUCCESS) code = MPI_Type_commit(made);
    return code;
}

// Empty parts keep this type with count 0 (MPI refuses a null type even then).
const MPI_Datatype empty_part = MPI_DOUBLE;

void free_types(std::vector<MPI_Datatype>& types) {
    for (MPI_Datatype& type : types) {
        if (type != MPI_DATATYPE_NULL && type != empty_part) MPI_Type_free(&type);
    }
}

// The caller's side's types for the arrays (re, im), built again when the
// arrays differ from those of the last call.
int caller_types(exchange& made, int side, const double* re, const double* im) {
    const auto at = static_cast<std::size_t>(side);
    if (made.caller_re[at] == re && made.caller_im[at] == im && !made.both[at].empty()) return MPI_SUCCESS;
    free_types(made.both[at]);
    made.both[at].assign(static_cast<std::size_t>(made.size), empty_part);
    made.caller_re[at] = nullptr;
    MPI_Aint re_address = 0;
    MPI_Aint im_address = 0;
    MPI_Get_address(re, &re_address);
    MPI_Get_address(im, &im_address);
    for (std::size_t j = 0; j < made.both[at].size(); ++j) {
        if (made.counts[at][j] == 0) continue;
        const int code = both_components(made.parts[at][j], re_address, im_address, &made.both[at][j]);
        if (code != MPI_SUCCESS) return code;
    }
    made.caller_re[at] = re;
    made.caller_im[at] = im;
    return MPI_SUCCESS;
}

}  // namespace

int run_type_of(const std::vector<int64_t>& rest_sizes, MPI_Datatype* run) {
    int64_t rest = 1;
    for (const int64_t size : rest_sizes) rest *= size;
    if (rest <= int_limit) return repeated(rest, MPI_DOUBLE, run);
    MPI_Datatype made = MPI_DOUBLE;
    for (auto size = rest_sizes.rbegin(); size != rest_sizes.rend(); ++size) {
        MPI_Datatype outer = MPI_DATATYPE_NULL;
        const int code = repeated(*size, made, &outer);
        if (made != MPI_DOUBLE) MPI_Type_free(&made);
        if (code != MPI_SUCCESS) return code;
        made = outer;
    }
    *run = made;
    return MPI_SUCCESS;
}

int build_exchange(mixedradix_mpi_plan& plan, exchange& made) {
    const auto peers = static_cast<std::size_t>(made.size);
    made.zero_displacements.assign(peers, 0);
    for (int side = 0; side < 2; ++side) {
        const auto at = static_cast<std::size_t>(side);
        made.parts[at].assign(peers, MPI_DATATYPE_NULL);
        made.counts[at].assign(peers, 0);
        made.pairs[at].assign(peers, empty_part);
        for (std::size_t j = 0; j < peers; ++j) {
            int code = part_type(plan, made, side, static_cast<int>(j), plan.run_type, &made.parts[at][j]);
            if (code != MPI_SUCCESS) return code;
            made.counts[at][j] = made.parts[at][j] != MPI_DATATYPE_NULL ? 1 : 0;
            if (made.counts[at][j] == 0) continue;
            // Interleaved pairs: one type over both components, wherever the array lies.
            code = part_type(plan, made, side, static_cast<int>(j), plan.pair_run_type, &made.pairs[at][j]);
            if (code == MPI_SUCCESS) code = MPI_Type_commit(&made.pairs[at][j]);
            if (code != MPI_SUCCESS) return code;
        }
        if (made.places[at] != place::buffer) continue;
        // The buffer's side: the real parts at its start, the imaginary ones
        // buffer_elements further.
        made.both[at].assign(peers, empty_part);
        const auto im_at = static_cast<MPI_Aint>(plan.buffer_elements) * static_cast<MPI_Aint>(sizeof(double));
        for (std::size_t j = 0; j < peers; ++j) {
            if (made.counts[at][j] == 0) continue;
            const int code = both_components(made.parts[at][j], 0, im_at, &made.both[at][j]);
            if (code != MPI_SUCCESS) return code;
        }
    }
    return MPI_SUCCESS;
}

void release_exchange(exchange& made, MPI_Comm plan_comm) {
    for (int side = 0; side < 2; ++side) {
        free_types(made.both[static_cast<std::size_t>(side)]);
        free_types(made.parts[static_cast<std::size_t>(side)]);
        free_types(made.pairs[static_cast<std::size_t>(side)]);
    }
    if (made.comm != MPI_COMM_NULL && made.comm != plan_comm && !made.borrowed_comm) MPI_Comm_free(&made.comm);
    made.comm = MPI_COMM_NULL;
}

namespace {

// The exchange as one MPI_Alltoallw, or posted as MPI_Ialltoallw when
// request is not null.
int exchange_call(const mixedradix_mpi_plan& plan, exchange& made, bool forward, double* re, double* im,
                  bool interleaved, MPI_Request* request) {
    const int from = forward ? 0 : 1;
    const int to = 1 - from;
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    auto call = [&](const void* from_data, const std::vector<MPI_Datatype>& from_types, void* to_data,
                    const std::vector<MPI_Datatype>& to_types) {
        const int* displacements = made.zero_displacements.data();
        if (request == nullptr)
            return MPI_Alltoallw(from_data, made.counts[f].data(), displacements, from_types.data(), to_data,
                                 made.counts[t].data(), displacements, to_types.data(), made.comm);
        return MPI_Ialltoallw(from_data, made.counts[f].data(), displacements, from_types.data(), to_data,
                              made.counts[t].data(), displacements, to_types.data(), made.comm, request);
    };
    if (interleaved) {
        // Both places hold pairs: one array each, the same types.
        void* from_data = made.places[f] == place::buffer ? plan.buffer : re;
        void* to_data = made.places[t] == place::buffer ? plan.buffer : re;
        return call(from_data, made.pairs[f], to_data, made.pairs[t]);
    }
    void* ends[2] = {nullptr, nullptr};
    for (const int side : {from, to}) {
        const auto at = static_cast<std::size_t>(side);
        if (made.places[at] == place::buffer) {
            ends[at] = plan.buffer;
            continue;
        }
        const int code = caller_types(made, side, re, im);
        if (code != MPI_SUCCESS) return code;
        ends[at] = MPI_BOTTOM;
    }
    return call(ends[f], made.both[f], ends[t], made.both[t]);
}

}  // namespace

int run_exchange(const mixedradix_mpi_plan& plan, exchange& made, bool forward, double* re, double* im,
                 bool interleaved) {
    return exchange_call(plan, made, forward, re, im, interleaved, nullptr);
}

int start_exchange(const mixedradix_mpi_plan& plan, exchange& made, bool forward, double* re, double* im,
                   bool interleaved, MPI_Request* request) {
    return exchange_call(plan, made, forward, re, im, interleaved, request);
}

}  // namespace mixedradix_mpi

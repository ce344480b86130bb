#include "mpi_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "fftw_oracle.h"

namespace mpi_support {

int processes() {
    int count = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &count);
    return count;
}

int self() {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    return rank;
}

long double sum_over_processes(long double value) {
    long double total = 0;
    MPI_Allreduce(&value, &total, 1, MPI_LONG_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    return total;
}

int64_t largest_over_processes(int64_t value) {
    int64_t largest = 0;
    MPI_Allreduce(&value, &largest, 1, MPI_INT64_T, MPI_MAX, MPI_COMM_WORLD);
    return largest;
}

int64_t smallest_over_processes(int64_t value) { return -largest_over_processes(-value); }

bool everywhere(bool holds) { return smallest_over_processes(holds ? 1 : 0) == 1; }

int64_t elements(const Shape& shape) {
    return std::accumulate(shape.begin(), shape.end(), int64_t{1}, std::multiplies<>());
}

std::vector<Grid> grids_for(int rank, int count) {
    std::vector<Grid> grids = {{0, 0}, {count, 1}};
    if (rank < 3) return grids;
    for (int p0 = count; p0 >= 1; --p0) {
        if (count % p0 == 0 && count / p0 > 1) grids.push_back({p0, count / p0});
    }
    return grids;
}

Plan::Plan(const Shape& shape, int16_t direction, unsigned flags, Grid grid, MPI_Comm comm) {
    status = mixedradix_mpi_plan_create_grid(&plan, comm, static_cast<int>(shape.size()), shape.data(), direction,
                                             flags, grid.data());
}

int64_t Box::elements() const {
    return std::accumulate(counts.begin(), counts.end(), int64_t{1}, std::multiplies<>());
}

Box box_of(const mixedradix_mpi_plan* plan, int which, int rank) {
    Box box{std::vector<int64_t>(static_cast<std::size_t>(rank), -1),
            std::vector<int64_t>(static_cast<std::size_t>(rank), -1)};
    mixedradix_mpi_local_box(plan, which, box.starts.data(), box.counts.data());
    return box;
}

std::vector<int64_t> positions_of(const Shape& shape, const Box& box) {
    std::vector<int64_t> positions;
    const std::size_t rank = shape.size();
    const int64_t count = box.elements();
    positions.reserve(static_cast<std::size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        // k's index within the box, fastest dimension last.
        int64_t rest = k;
        int64_t at = 0;
        int64_t stride = 1;
        for (std::size_t d = rank; d-- > 0;) {
            const int64_t index = box.starts[d] + rest % box.counts[d];
            rest /= box.counts[d];
            at += index * stride;
            stride *= shape[d];
        }
        positions.push_back(at);
    }
    return positions;
}

oracle::Series part_of(const oracle::Series& whole, const Shape& shape, const Box& box) {
    oracle::Series part;
    for (const int64_t at : positions_of(shape, box)) {
        part.re.push_back(whole.re[static_cast<std::size_t>(at)]);
        part.im.push_back(whole.im[static_cast<std::size_t>(at)]);
    }
    return part;
}

Local::Local(const oracle::Series& part, int64_t room)
    : re(static_cast<std::size_t>(room), 0.0), im(static_cast<std::size_t>(room), 0.0) {
    std::copy(part.re.begin(), part.re.end(), re.begin());
    std::copy(part.im.begin(), part.im.end(), im.begin());
}

namespace {

// Sends process 0's values to every process.
template <typename T>
void from_first(std::vector<T>& values) {
    MPI_Bcast(values.data(), static_cast<int>(values.size() * sizeof(T)), MPI_BYTE, 0, MPI_COMM_WORLD);
}

}  // namespace

oracle::Series one_process(const oracle::Series& whole, const Shape& shape, int16_t direction, unsigned flags) {
    oracle::Series x = whole;
    if (self() == 0) {
        Plan made(shape, direction, flags, {1, 1}, MPI_COMM_SELF);
        if (made.status == MIXEDRADIX_OK) mixedradix_mpi_execute(made.plan, x.re.data(), x.im.data());
    }
    from_first(x.re);
    from_first(x.im);
    return x;
}

std::vector<oracle::Complex> fftw_dft(const oracle::Series& whole, const Shape& shape, int16_t direction) {
    std::vector<oracle::Complex> values(whole.re.size());
    if (self() == 0) values = fftw_oracle::dft(whole, shape, direction);
    from_first(values);
    return values;
}

double round_trip_error(const oracle::Series& original, const std::vector<double>& got_re,
                        const std::vector<double>& got_im, int64_t n) {
    const long double scale = static_cast<long double>(n);
    long double worst = 0;
    long double norm = 0;
    for (std::size_t k = 0; k < original.re.size(); ++k) {
        const oracle::Complex x(original.re[k], original.im[k]);
        worst = std::max(worst, std::abs(oracle::Complex(got_re[k], got_im[k]) - scale * x));
        norm += std::norm(scale * x);
    }
    long double largest = 0;
    MPI_Allreduce(&worst, &largest, 1, MPI_LONG_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    const long double rms = std::sqrt(sum_over_processes(norm) / scale);
    return static_cast<double>(largest / rms);
}

}  // namespace mpi_support

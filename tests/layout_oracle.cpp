// FFTW in double on the rank-n plans' layouts.
#include "layout_oracle.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace layout_oracle {

namespace {

// Every dimension, the transform's first, as one list.
Dims all_dims(const Layout& l) {
    // The order does not matter to range_of, which only adds up what each dimension contributes.
    Dims all = l.dims;
    all.insert(all.end(), l.howmany.begin(), l.howmany.end());
    return all;
}

// Lowest and highest element offset, both inclusive, counted from the element at index 0 in every
// dimension. Both start at 0, so low <= 0 <= high holds.
struct Range {
    int64_t low = 0;
    int64_t high = 0;
};

Range range_of(const Layout& l, bool input) {
    Range r;
    for (const mixedradix_iodim& d : all_dims(l)) {
        // The dimensions' indices move independently, so the extremes are sums: negative strides
        // extend low, positive ones high. With {4, stride 3} and {5, stride -2} the reaches are 9
        // and -8, giving low -8 and high 9.
        const int64_t reach = (d.n - 1) * (input ? d.is : d.os);
        if (reach < 0) r.low += reach;
        if (reach > 0) r.high += reach;
    }
    return r;
}

// The range a buffer of the side covers: in place both sides'.
Range buffer_range(const Layout& l, bool input) {
    if (!l.in_place) return range_of(l, input);
    const Range a = range_of(l, true);
    const Range b = range_of(l, false);
    // The union gives the input and output buffers of an in-place layout the same size and base,
    // even where the two sides' strides differ.
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

// FFTW's split strides count doubles, its interleaved ones complex values: as here.
std::vector<fftw_iodim64> fftw_dims(const Dims& dims) {
    std::vector<fftw_iodim64> out;
    for (const mixedradix_iodim& d : dims) {
        out.push_back({static_cast<ptrdiff_t>(d.n), static_cast<ptrdiff_t>(d.is), static_cast<ptrdiff_t>(d.os)});
    }
    return out;
}

}  // namespace

std::string label_of(const Layout& l) {
    std::string text = l.in_place ? "in place" : "out of place";
    text += l.split ? ", split" : ", interleaved";
    text += l.sign < 0 ? ", forward, dims" : ", backward, dims";
    for (const mixedradix_iodim& d : l.dims) {
        text += " {" + std::to_string(d.n) + " " + std::to_string(d.is) + " " + std::to_string(d.os) + "}";
    }
    text += " batch";
    for (const mixedradix_iodim& d : l.howmany) {
        text += " {" + std::to_string(d.n) + " " + std::to_string(d.is) + " " + std::to_string(d.os) + "}";
    }
    return text;
}

// Offsets are relative to the buffer's base and may be negative. A batch of 2 at stride 10 over a
// dimension of 3 at stride 1 gives 0 1 2 10 11 12.
std::vector<int64_t> offsets(const Layout& layout, bool input) {
    // The batch outermost, then the transform dimensions, the last fastest.
    Dims order = layout.howmany;
    order.insert(order.end(), layout.dims.begin(), layout.dims.end());
    // Starting from the single offset 0 makes an empty dimension list describe one element.
    std::vector<int64_t> out{0};
    for (const mixedradix_iodim& d : order) {
        std::vector<int64_t> next;
        next.reserve(out.size() * static_cast<std::size_t>(d.n));
        for (int64_t base : out) {
            for (int64_t k = 0; k < d.n; ++k) next.push_back(base + k * (input ? d.is : d.os));
        }
        out = std::move(next);
    }
    return out;
}

Buffers make_buffers(const Layout& layout, bool input, uint32_t seed, double fill) {
    const Range r = buffer_range(layout, input);
    Buffers b;
    // Shifts the origin so that the lowest offset lands on index 0: for low -8 and high 9 the base
    // is 8 and there are 18 elements, or 36 doubles when interleaved.
    b.base = -r.low;
    const std::size_t elements = static_cast<std::size_t>(r.high - r.low + 1);
    b.re.assign(layout.split ? elements : 2 * elements, fill);
    if (layout.split) b.im.assign(elements, fill);
    if (input) {
        std::mt19937_64 generator(seed);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        // An input is random in the gaps between strided elements too, replacing the fill; an
        // output keeps the fill everywhere until a transform writes to it.
        for (double& v : b.re) v = uniform(generator);
        for (double& v : b.im) v = uniform(generator);
    }
    return b;
}

Buffers fftw_result(const Layout& layout, const Buffers& input, double fill) {
    Buffers in = input;
    // The output is a separate buffer even for an in-place layout, so FFTW itself runs out of
    // place here.
    Buffers out = make_buffers(layout, false, 0, fill);
    const std::vector<fftw_iodim64> dims = fftw_dims(layout.dims);
    const std::vector<fftw_iodim64> howmany = fftw_dims(layout.howmany);
    fftw_plan plan = nullptr;
    if (layout.split) {
        double* ri = in.re.data() + in.base;
        double* ii = in.im.data() + in.base;
        double* ro = out.re.data() + out.base;
        double* io = out.im.data() + out.base;
        // FFTW's split transform is the forward one; swapping the parts gives the backward.
        if (layout.sign > 0) {
            // Swapping the parts maps z to i times its conjugate, which flips the exponent's sign;
            // it has to be done on both sides to cancel out in the result.
            std::swap(ri, ii);
            std::swap(ro, io);
        }
        plan = fftw_plan_guru64_split_dft(static_cast<int>(dims.size()), dims.data(), static_cast<int>(howmany.size()),
                                          howmany.data(), ri, ii, ro, io, FFTW_ESTIMATE);
    } else {
        // The cast comes before adding the base, because the base counts complex elements and not
        // doubles.
        auto* ci = reinterpret_cast<fftw_complex*>(in.re.data()) + in.base;
        auto* co = reinterpret_cast<fftw_complex*>(out.re.data()) + out.base;
        // FFTW_ESTIMATE plans without overwriting the arrays, which matters because the input
        // already holds its data.
        plan = fftw_plan_guru64_dft(static_cast<int>(dims.size()), dims.data(), static_cast<int>(howmany.size()),
                                    howmany.data(), ci, co, layout.sign, FFTW_ESTIMATE);
    }
    if (plan == nullptr) throw std::runtime_error("FFTW did not plan " + label_of(layout));
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

// Compares only the places the transform writes, not the gaps. The reference must not be all
// zeros, as its rms is the divisor.
double relative_max_error(const Layout& layout, Buffers& got, Buffers& want) {
    double worst = 0.0;
    double sum = 0.0;
    const std::vector<int64_t> at = offsets(layout, false);
    for (int64_t e : at) {
        worst = std::max({worst, std::fabs(got.re_at(layout, e) - want.re_at(layout, e)),
                          std::fabs(got.im_at(layout, e) - want.im_at(layout, e))});
        sum += want.re_at(layout, e) * want.re_at(layout, e) + want.im_at(layout, e) * want.im_at(layout, e);
    }
    // Each element contributes two real components, hence the factor 2.
    const double rms = std::sqrt(sum / (2.0 * static_cast<double>(at.size())));
    return worst / rms;
}

}  // namespace layout_oracle

// Arrays of the rank-n plans' layouts and FFTW in double as their oracle:
// the same guru layout (dimensions, batch, strides, split or interleaved)
// given to FFTW out of place, its result compared element by element.
#ifndef TESTS_LAYOUT_ORACLE_H
#define TESTS_LAYOUT_ORACLE_H

#include <cstdint>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace layout_oracle {

using Dims = std::vector<mixedradix_iodim>;

// A complex layout and how it is executed.
struct Layout {
    Dims dims;
    Dims howmany;
    bool in_place = false;
    bool split = false;
    int sign = MIXEDRADIX_FORWARD;
};

std::string label_of(const Layout& layout);

// The elements a layout's input (input = true) or output addresses: their
// offsets, in element order (transform indices fastest, the last dimension
// fastest of all).
std::vector<int64_t> offsets(const Layout& layout, bool input);

// Buffers covering every offset of the input and the output (one buffer in
// place): element e at base + e. Interleaved buffers hold pairs (doubles
// 2(base + e) and 2(base + e) + 1); split ones have a second part.
struct Buffers {
    int64_t base = 0;
    std::vector<double> re;  // interleaved: the pairs
    std::vector<double> im;  // split only
    double& re_at(const Layout& l, int64_t e) { return l.split ? re[base + e] : re[2 * (base + e)]; }
    double& im_at(const Layout& l, int64_t e) { return l.split ? im[base + e] : re[2 * (base + e) + 1]; }
};

// Buffers for the layout's input or output side, filled with random values
// (the input side) or a fill value (the output side).
Buffers make_buffers(const Layout& layout, bool input, uint32_t seed, double fill = 0.0);

// FFTW's transform of the input buffer's layout into a fresh output buffer
// (the output side's layout, filled with `fill` around the output).
Buffers fftw_result(const Layout& layout, const Buffers& input, double fill);

// Largest |got - want| over the output elements, relative to the rms of want.
double relative_max_error(const Layout& layout, Buffers& got, Buffers& want);

}  // namespace layout_oracle

#endif

// The reordering alone, on labelled elements, with the state that a
// one-dimensional call of length n sets up before its passes.
#ifndef TESTS_REORDER_FIXTURE_H
#define TESTS_REORDER_FIXTURE_H

#include <vector>

#include "oracles.h"
#include "transform/engine_internal.h"

// Elements 1 .. n labelled k (both parts), reordered as after the passes.
inline oracle::Series reorder_labels(int32_t n) {
    oracle::Series x{std::vector<double>(n), std::vector<double>(n)};
    for (int32_t k = 0; k < n; ++k) x.re[k] = x.im[k] = k + 1;
    TransformState& st = transform_state;
    engine::factorize_length(transform_state, n);
    st.stride = 1;
    st.total_extent = st.variable_extent = n;
    st.unit_step = 1;
    engine::reorder_result(transform_state, n, n, x.re.data(), x.im.data());
    return x;
}

#endif

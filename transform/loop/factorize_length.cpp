// Splits a transform length into the engine's ordered factor list.
#include "transform/engine_internal.h"

namespace engine {

namespace {

constexpr int32_t fours_at_both_ends = 16;  // 4 * 4: a factor 4 at each end of the list

}  // namespace

// Fills the factor list of `length` (>= 2):
// the square factors first (a 4 for each 16, each odd j for each j*j, then a
// 2 for a remaining 4), then the square-free factors in increasing order or a
// single middle factor 2, 3 or 4, then the square factors again in reverse.
// Candidate squares are formed in 64 bits so that no length overflows them;
// the decisions are those of the 32-bit tests wherever those do not overflow.
void factorize_into(int32_t length, FactorList& list) {
    // Appending adds 1 to the count and stores the value at that position.
    auto append_factor = [&list](int32_t value) {
        list.count = list.count + 1;
        list.factors[list.count - 1] = value;
    };
    int32_t m = length;
    list.count = 0;

    while (m - (m / fours_at_both_ends) * fours_at_both_ends == 0) {
        append_factor(4);
        m = m / fours_at_both_ends;
    }

    int64_t j = 3;
    do {
        while (m % (j * j) == 0) {
            append_factor(static_cast<int32_t>(j));
            m = static_cast<int32_t>(m / (j * j));
        }
        j = j + 2;
    } while (!(j * j > m));

    if (m <= 4) {
        list.square_count = list.count;
        if (m != 1) append_factor(m);
    } else {
        if (m - (m / 4) * 4 == 0) {
            append_factor(2);
            m = m / 4;
        }
        list.square_count = list.count;
        int64_t f = 2;
        do {
            if (m % f == 0) {
                append_factor(static_cast<int32_t>(f));
                m = static_cast<int32_t>(m / f);
            }
            f = ((f + 1) / 2) * 2 + 1;
        } while (f <= m);
    }

    for (int32_t k = list.square_count; k >= 1; --k) append_factor(list.factors[k - 1]);
}

void factorize_length(TransformState& st, int32_t length) {
    FactorList list{st.factors, 0, 0};
    factorize_into(length, list);
    st.factor_count = list.count;
    st.square_factor_count = list.square_count;
}

}  // namespace engine

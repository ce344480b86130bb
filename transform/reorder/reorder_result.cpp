// Final reordering of the transform into natural order, in place.
#include "transform/reorder/reorder_moves.h"

namespace engine {

bool buffer_reorder_tiles = true;

// Moves every coefficient from its digit-reversed point to its natural point:
// first the square factors by exchanges, then the square-free factors by
// cycles of sub-blocks.
bool reorder_result(TransformState& st, int32_t total_count, int32_t length, double* real_part,
                    double* imag_part, const ShareRunner* runner, const PlanTables* tables) {
    reorder_square_factors(st, total_count, length, real_part, imag_part, runner);
    return reorder_square_free_factors(st, tables, real_part, imag_part, runner);
}

int32_t square_free_cycles(int32_t length, int32_t* entries) {
    TransformState st{};
    factorize_length(st, length);
    if (2 * st.square_factor_count + 1 >= st.factor_count) return 0;
    const int32_t q = fold_square_free_factors(st);
    if (q > square_free_entry_limit || mark_square_free_cycles(st, q) == 0) return 0;
    const IntTable cycle_at{st.cycle_table};
    int32_t count = 0;
    for (int32_t x = 1; x <= q; ++x) {
        if (cycle_at(x) < 0) continue;  // a fixed point, or a member of an earlier cycle
        int32_t* const length_entry = entries + count;
        count = count + 1;
        int32_t k = x;
        do {
            entries[count] = k;
            count = count + 1;
            k = k == x ? cycle_at(k) : -cycle_at(k);
        } while (k != x);
        *length_entry = static_cast<int32_t>(entries + count - length_entry) - 1;
    }
    return count;
}

}  // namespace engine

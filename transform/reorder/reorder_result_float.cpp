// Final reordering of a float transform into natural order, in place.
#include "transform/reorder/reorder_moves.h"

namespace engine {

bool reorder_result(TransformState& st, int32_t total_count, int32_t length, float* real_part,
                    float* imag_part, const ShareRunner* runner, const PlanTables* tables) {
    reorder_square_factors(st, total_count, length, real_part, imag_part, runner);
    return reorder_square_free_factors(st, tables, real_part, imag_part, runner);
}

}  // namespace engine

// The tables a float-computed dimension with odd factors reads beside its
// half table: the odd-factor constants and tables, the member tables of the
// rotations between passes and the square-free reordering's cycles.
#ifndef MIXEDRADIX_FLOAT_ODD_TABLES_H
#define MIXEDRADIX_FLOAT_ODD_TABLES_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "transform/twiddles/plan_tables.h"

namespace engine {

// What the tables of one dimension hold (owned by the plan).
struct FloatOddStorage {
    std::unique_ptr<float[]> floats;
    std::size_t float_count = 0;
    std::unique_ptr<int32_t[]> cycles;
    std::size_t cycle_count = 0;
};

// Fills, for dimension tables t of n points (t.exact_n, the float half
// table and the prepared records already set; sign -1 forward, +1
// backward): the constants of the 3- and 5-point transforms, the table of
// every odd factor from 7 (entry k of factor f: k/f of a turn), the member
// tables of every odd pass but the last, every entry correctly rounded to
// float from the exact angle, and the square-free stage's cycles; storage
// holds them. Returns a status.
int make_float_odd_tables(PlanTables& t, int32_t n, int sign, FloatOddStorage& storage);

}  // namespace engine

#endif

// The odd-factor tables of a float-computed dimension.
#include "transform/plan_v2/float_odd_tables.h"

#include <new>

#include "mixedradix/mixedradix.h"
#include "transform/engine_internal.h"
#include "transform/twiddles/exact_rotation.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_factors.h"

namespace engine {

namespace {

constexpr int32_t smallest_general_factor = 7;  // factors 3 and 5 have passes of their own
constexpr int64_t third_turns = 3;
constexpr int64_t fifth_turns = 5;

// Calls visit(pass, factor, offsets) for every odd-factor pass of the
// record but the last (the passes with a rotation after them), offsets =
// L / f of its L points. A float plan keeps the member table of every such
// pass, however large (about 8 bytes per element in all): reading it runs
// faster than forming the factors per block from the half table, which reads
// that table with a stride of m * L / f entries (78125 points: 432 -> 387 us).
template <typename Visit>
void each_member_table(const PreparedRecord& r, int32_t n, Visit&& visit) {
    int64_t points = n;
    for (int32_t i = 0; i < r.factor_count; ++i) {
        const int32_t f = r.factors[i];
        const int64_t offsets = points / f;
        if (f != 2 && f != 4 && i + 1 < r.factor_count) {
            visit(i, f, static_cast<int32_t>(offsets));
        }
        points = offsets;
    }
}

}  // namespace

int make_float_odd_tables(PlanTables& t, int32_t n, int sign, FloatOddStorage& storage) {
    const float signed_one = sign < 0 ? -1.0f : 1.0f;
    float c = 0.0f;
    float s = 0.0f;
    exact_turn_float(1, third_turns, c, s);
    t.float_sin120 = signed_one * s;
    exact_turn_float(1, fifth_turns, t.float_cos72, s);
    t.float_sin72 = signed_one * s;
    exact_turn_float(2, fifth_turns, t.float_cos144, s);
    t.float_sin144 = signed_one * s;

    const PreparedRecord& r = t.prepared_record[0];
    std::size_t count = 0;
    for (int32_t f = smallest_general_factor; f <= largest_odd_factor; f += 2) {
        if (n % f == 0) count += 2 * static_cast<std::size_t>(f);
    }
    each_member_table(r, n, [&](int32_t, int32_t f, int32_t offsets) {
        count += 2 * static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(offsets);
    });
    storage.floats.reset(new (std::nothrow) float[count == 0 ? 1 : count]);
    if (!storage.floats) return MIXEDRADIX_ERROR_MEMORY;
    storage.float_count = count;
    float* next = storage.floats.get();
    for (int32_t f = smallest_general_factor; f <= largest_odd_factor; f += 2) {
        if (n % f != 0) continue;
        float* fc = next;
        float* fs = next + f;
        next += 2 * static_cast<std::size_t>(f);
        for (int32_t k = 1; k <= f; ++k) {
            exact_turn_float(k, f, fc[k - 1], fs[k - 1]);
            fs[k - 1] = signed_one * fs[k - 1];
        }
        t.odd_float_cos[f] = fc;
        t.odd_float_sin[f] = fs;
    }
    // The member tables, as the passes form them per call otherwise: offset
    // 0 never turned, (1, 0).
    each_member_table(r, n, [&](int32_t pass, int32_t f, int32_t offsets) {
        const int32_t members = f - 1;
        float* mc = next;
        float* ms = next + static_cast<std::size_t>(members) * offsets;
        next += 2 * static_cast<std::size_t>(members) * offsets;
        for (int32_t m = 0; m < members; ++m) {
            mc[m * offsets] = 1.0f;
            ms[m * offsets] = 0.0f;
        }
        ExactView<float> view{&t, t.exact_n / (static_cast<int64_t>(f) * offsets)};
        fill_member_factors(view, members, 1, offsets - 1, offsets, mc + 1, ms + 1);
        t.float_member_c[pass] = mc;
        t.float_member_s[pass] = ms;
    });

    int32_t entries[square_free_cycle_capacity];
    const int32_t cycle_entries = square_free_cycles(n, entries);
    if (cycle_entries > 0) {
        storage.cycles.reset(new (std::nothrow) int32_t[cycle_entries]);
        if (!storage.cycles) return MIXEDRADIX_ERROR_MEMORY;
        for (int32_t i = 0; i < cycle_entries; ++i) storage.cycles[i] = entries[i];
        storage.cycle_count = static_cast<std::size_t>(cycle_entries);
        t.square_free_cycles = storage.cycles.get();
        t.square_free_cycle_entries = cycle_entries;
    }
    return MIXEDRADIX_OK;
}

}  // namespace engine

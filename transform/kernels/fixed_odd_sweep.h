// The general odd pass's sweep for the factors 7 to 23 (9: accurate plans) with the factor
// known at compile time (fixed_odd_sweep.cpp): the members' sums and
// differences and the accumulators are locals the compiler keeps in
// registers (as far as they go) instead of the work areas, the table
// entries' indices are constants, and the last pass runs four groups at a
// time across the double lanes. Every butterfly performs the operations of transform_group
// (general_odd_pass.h) in their order, on the same table entries, so the
// bits are those of the general sweep. Plans reach it through their tables
// (PlanTables::fixed_odd_sweep), so that programs without plans link none
// of it.
#ifndef MIXEDRADIX_FIXED_ODD_SWEEP_H
#define MIXEDRADIX_FIXED_ODD_SWEEP_H

#include <cstdint>

namespace engine {

// The groups and offsets of a share of an odd pass's sweep (0-based element
// positions): groups first_group .. last_group - 1 of group_span positions,
// in each the offsets first_offset .. end_offset - 1 (stride apart), the
// members span apart; cos_table and sin_table hold k/factor of a turn,
// signed, entry k at index k - 1 (k = 1 .. factor). With member_c (a
// pass other than the last, one column, neighbouring offsets neighbouring
// elements, every offset in the share), members 1 .. f - 1 of offset j are
// turned before they are stored by the rotation between passes' factors,
// member m + 1 at entry m * offsets + j of the plan's member table (offsets
// = span / stride; offset 0 stored unturned, as the rotation leaves it).
struct OddSweepShare {
    int32_t first_group, last_group, first_offset, end_offset;
    int32_t span, group_span, stride, factor;
    bool interleaved;
    const double* cos_table;
    const double* sin_table;
    const double* member_c;
    const double* member_s;
};

// True by default; tests clear it to run the general sweep and the
// rotation one after the other. A plan reads it when it is made (its odd
// steps' variants); set it before any plan is made and while none is.
extern bool use_fixed_odd_sweep;

// Runs the share's sweep when its factor has a fixed kernel (7 to 23);
// false, touching nothing, otherwise.
bool fixed_odd_sweep(const OddSweepShare& share, double* real_part, double* imag_part);

}  // namespace engine

#endif

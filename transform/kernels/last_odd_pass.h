// The last pass of factor 3 or 5 (each group its factor's neighbouring
// elements, one offset) on double data, four groups at a time across the
// double lanes (last_odd_pass.cpp): each lane performs the operations of
// the sweep's butterfly on one group, so the bits are those of the groups
// one by one. Plans reach it through their tables (PlanTables::last_odd_pass),
// so that programs without plans link none of it.
#ifndef MIXEDRADIX_LAST_ODD_PASS_H
#define MIXEDRADIX_LAST_ODD_PASS_H

#include <cstdint>

namespace engine {

// Groups first_group .. last_group - 1 of a last pass of factor 3 or 5 on
// split or interleaved data, and the signed constants of its butterfly:
// sin120 (factor 3), or cos72, sin72, cos144, sin144 (factor 5).
struct LastOddShare {
    int32_t first_group, last_group, factor;
    bool interleaved;
    double sin120;
    double cos72, sin72, cos144, sin144;
};

// True by default; tests clear it to run the sweep's groups one by one. A
// plan reads it when it is made (its odd steps' variants); set it before
// any plan is made and while none is.
extern bool use_last_odd_pass;

// Runs the share's butterflies (factor 3 or 5); false, touching nothing,
// for another factor.
bool last_odd_pass(const LastOddShare& share, double* real_part, double* imag_part);

}  // namespace engine

#endif

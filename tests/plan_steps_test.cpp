// A plan's step list (double plans, and each dimension of a float plan
// computed in float), chosen when the plan is made: the passes that run as
// one fused sweep for a table of lengths (the factor lists of the
// power-of-two and mixed lengths, written out), and the geometry every step
// hands to the next (each factor position once, in order, spans divided by
// the factors covered, the reordering last), split and interleaved, with
// columns and strides. The bits of the steps are the passes' own: the
// bit-identity and golden-hash tests run every plan through them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "transform/kernels/fixed_odd_sweep.h"
#include "transform/kernels/fused_radix2.h"
#include "transform/kernels/fused_radix42.h"
#include "transform/kernels/last_odd_pass.h"
#include "transform/plan_v2/float_plan_steps.h"
#include "transform/plan/engine_plan.h"
#include "transform/served/plan_internal.h"

namespace {

using engine::BasicPassStep;
using engine::BasicStepList;
using engine::StepKind;
using engine::StepList;

// The list as words: a pass's factor ("4", "3"), fused passes joined by "+"
// ("2+2+2", "4+2"), "R" the reordering. With `variants`, each odd pass's
// variant after its factor: "j" the sweep of 3 or 5 joined to its
// rotation, "s" that sweep alone, "l" the last pass across the groups, "f"
// the sweep of the factor fixed at compile time, "t" that sweep joined to
// its rotation, "g" the general sweep.
template <typename T>
std::string kinds_of(const BasicStepList<T>& list, bool variants = false) {
    std::string words;
    for (int32_t i = 0; i < list.count; ++i) {
        const BasicPassStep<T>& step = list.steps[i];
        if (!words.empty()) words += ' ';
        switch (step.kind) {
            case StepKind::radix2_three: words += "2+2+2"; break;
            case StepKind::radix4_radix2: words += "4+2"; break;
            case StepKind::reorder: words += "R"; break;
            default: words += std::to_string(step.factor); break;
        }
        if (!variants || step.kind != StepKind::odd) continue;
        switch (step.odd) {
            case engine::OddVariant::joined_sweep: words += "j"; break;
            case engine::OddVariant::sweep: words += "s"; break;
            case engine::OddVariant::last_pass: words += "l"; break;
            case engine::OddVariant::fixed_turned: words += "t"; break;
            case engine::OddVariant::fixed: words += "f"; break;
            case engine::OddVariant::general: words += "g"; break;
        }
    }
    return words;
}

struct Made {
    mixedradix_plan* plan = nullptr;
    explicit Made(int32_t total, int32_t length, int32_t span, int16_t direction, unsigned flags) {
        EXPECT_EQ(engine::create_strided_plan(&plan, total, length, span, direction, flags), MIXEDRADIX_OK);
    }
    ~Made() { mixedradix_plan_destroy(plan); }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
};

// Every factor position once, in order; each step starts at the span the one
// before leaves and divides it by the factors it covers; the passes end at
// the unit step, the reordering last.
template <typename T>
void expect_steps_chain(const BasicStepList<T>& list, const engine::PreparedRecord& record, int16_t direction,
                        const std::string& label) {
    ASSERT_GE(list.count, 1) << label;
    int32_t position = 0;
    int32_t span = record.span;
    for (int32_t i = 0; i + 1 < list.count; ++i) {
        const BasicPassStep<T>& step = list.steps[i];
        EXPECT_NE(step.kind, StepKind::reorder) << label << " step " << i;
        EXPECT_EQ(step.position, position) << label << " step " << i;
        EXPECT_EQ(step.span, span) << label << " step " << i;
        EXPECT_EQ(step.factor, record.factors[position]) << label << " step " << i;
        EXPECT_EQ(step.direction, direction) << label << " step " << i;
        EXPECT_NE(step.entry, nullptr) << label << " step " << i;
        int32_t after = span;
        for (int32_t p = 0; p < step.passes; ++p) after /= record.factors[position + p];
        EXPECT_EQ(step.span_after, after) << label << " step " << i;
        EXPECT_EQ(step.last, after == record.unit_step) << label << " step " << i;
        EXPECT_EQ(step.whole_groups, step.passes > 1) << label << " step " << i;
        position += step.passes;
        span = after;
    }
    EXPECT_EQ(position, record.factor_count) << label;
    EXPECT_EQ(span, record.unit_step) << label;
    EXPECT_EQ(list.steps[list.count - 1].kind, StepKind::reorder) << label;
}

struct ListCase {
    int32_t length;
    const char* steps;  // one transform, both modes
};

TEST(PlanSteps, FusedPassesAreChosenOnceForTheFactorList) {
    const ListCase cases[] = {
        {2, "2 R"},
        {4, "4 R"},
        {8, "2+2+2 R"},
        {32, "4+2 4 R"},
        {128, "4 2+2+2 4 R"},
        {512, "4 4+2 4 4 R"},
        {2048, "4 4 2+2+2 4 4 R"},
        {8192, "4 4 4 2 4 4 4 R"},                         // the radix-4 groups too large to join the 2
        {1 << 23, "4 4 4 4 4 2 2 2 4 4 4 4 4 R"},          // the three 2s on groups above 4096
        {1 << 20, "4 4 4 4 4 4 4 4 4 4 R"},
        {96, "4+2 3 4 R"},
        {72, "3 2+2+2 3 R"},
        {1000, "5 2 2 5 2 5 R"},
        {15, "3 5 R"},
        {49, "7 7 R"},
    };
    for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
        for (const ListCase& c : cases) {
            const Made made(c.length, c.length, c.length, -1, flags);
            if (made.plan == nullptr) continue;
            const engine::PlanTables& tables = made.plan->tables;
            if (made.plan->short_kernel != nullptr) continue;  // accurate short lengths: no passes
            ASSERT_NE(tables.steps[0], nullptr) << c.length;
            EXPECT_EQ(kinds_of(*tables.steps[0]), c.steps) << c.length << " flags " << flags;
            ASSERT_NE(tables.steps[1], nullptr) << c.length;
            EXPECT_EQ(kinds_of(*tables.steps[1]), c.steps) << c.length << " interleaved, flags " << flags;
        }
    }
}

TEST(PlanSteps, EveryStepHandsItsSpanToTheNext) {
    struct Shape {
        int32_t total, length, span;
        int16_t direction;
    };
    const Shape shapes[] = {{128, 128, 128, -1},      {128 * 6, 128, 128 * 6, 3}, {512 * 3, 512, 512, 1},
                            {96, 96, 96, -2},         {1000, 1000, 1000, 1},      {2048 * 9, 2048, 2048 * 9, -1},
                            {45 * 4, 45, 45 * 4, -1}, {1 << 17, 1 << 17, 1 << 17, 1}};
    for (const Shape& s : shapes) {
        const Made made(s.total, s.length, s.span, s.direction, MIXEDRADIX_FAITHFUL);
        if (made.plan == nullptr) continue;
        const engine::PlanTables& tables = made.plan->tables;
        const std::string label = std::to_string(s.length) + " of " + std::to_string(s.span) + " dir " +
                                  std::to_string(s.direction);
        ASSERT_NE(tables.steps[0], nullptr) << label;
        expect_steps_chain(*tables.steps[0], tables.prepared_record[0], s.direction, label + " split");
        ASSERT_NE(tables.steps[1], nullptr) << label;
        expect_steps_chain(*tables.steps[1], tables.prepared_record[1], static_cast<int16_t>(2 * s.direction),
                           label + " interleaved");
        EXPECT_EQ(kinds_of(*tables.steps[0]), kinds_of(*tables.steps[1])) << label;
    }
}

// With the fusion switches clear when the plan is made, every step is one
// pass; set again, the plan made before keeps its list.
TEST(PlanSteps, TheSwitchesAreReadWhenThePlanIsMade) {
    engine::fuse_radix2_passes = false;
    engine::fuse_radix4_radix2_passes = false;
    const Made passes(1 << 15, 1 << 15, 1 << 15, -1, MIXEDRADIX_FAITHFUL);  // 2^15 = 4 4 4 2 2 2 4 4 4
    const Made apart(512, 512, 512, -1, MIXEDRADIX_FAITHFUL);
    engine::fuse_radix2_passes = true;
    engine::fuse_radix4_radix2_passes = true;
    const Made fused(1 << 15, 1 << 15, 1 << 15, -1, MIXEDRADIX_FAITHFUL);
    const Made joined(512, 512, 512, -1, MIXEDRADIX_FAITHFUL);
    ASSERT_NE(passes.plan, nullptr);
    ASSERT_NE(fused.plan, nullptr);
    ASSERT_NE(joined.plan, nullptr);
    ASSERT_NE(apart.plan, nullptr);
    EXPECT_EQ(kinds_of(*apart.plan->tables.steps[0]), "4 4 2 4 4 R");
    EXPECT_EQ(kinds_of(*passes.plan->tables.steps[0]), "4 4 4 2 2 2 4 4 4 R");
    EXPECT_EQ(kinds_of(*fused.plan->tables.steps[0]), "4 4 4 2+2+2 4 4 4 R");
    EXPECT_EQ(kinds_of(*joined.plan->tables.steps[0]), "4 4+2 4 4 R");
}

struct FloatMade {
    mixedradixf_plan* plan = nullptr;
    FloatMade(const std::vector<int64_t>& shape, int sign) {
        EXPECT_EQ(mixedradixf_plan_dft(&plan, static_cast<int>(shape.size()), shape.data(), 1, sign, 0),
                  MIXEDRADIX_OK);
    }
    ~FloatMade() { mixedradixf_plan_destroy(plan); }
    FloatMade(const FloatMade&) = delete;
    FloatMade& operator=(const FloatMade&) = delete;
};

// The float plan's list of the dimension, both forms the same, or "none".
std::string float_kinds(const FloatMade& made, int dimension) {
    const engine::FloatStepList* split = engine::float_plan_steps(made.plan, dimension, false);
    const engine::FloatStepList* pairs = engine::float_plan_steps(made.plan, dimension, true);
    if (split == nullptr || pairs == nullptr) return "none";
    EXPECT_FALSE(split->interleaved);
    EXPECT_TRUE(pairs->interleaved);
    const std::string words = kinds_of(*split);
    return words == kinds_of(*pairs) ? words : words + " | " + kinds_of(*pairs);
}

// Float plans computed in float build their dimensions' lists by the same
// rules: three radix-2 passes fuse where a double plan's do; a radix-4 pass
// and a 2 stay apart (no float sweep of the pair). Plans of short lengths
// (the float kernels) and those on the double plan have no list.
TEST(PlanSteps, FloatPlansBuildTheirDimensionsListsOnce) {
    struct FloatCase {
        std::vector<int64_t> shape;
        const char* steps[2];  // per dimension
    };
    const FloatCase cases[] = {
        {{256}, {"4 4 4 4 R"}},
        {{512}, {"4 4 2 4 4 R"}},
        {{2048}, {"4 4 2+2+2 4 4 R"}},
        {{1 << 15}, {"4 4 4 2+2+2 4 4 4 R"}},
        {{8192}, {"4 4 4 2 4 4 4 R"}},
        {{125}, {"5 5 5 R"}},
        {{343}, {"7 7 7 R"}},
        {{256, 2048}, {"4 4 4 4 R", "4 4 2+2+2 4 4 R"}},
        {{100}, {"none"}},  // computed in double
    };
    for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
        for (const FloatCase& c : cases) {
            const FloatMade made(c.shape, sign);
            ASSERT_NE(made.plan, nullptr);
            for (std::size_t d = 0; d < c.shape.size(); ++d) {
                EXPECT_EQ(float_kinds(made, static_cast<int>(d)), c.steps[d])
                    << c.shape.back() << " dimension " << d << " sign " << sign;
            }
        }
    }
}

// A float list hands each step's span to the next in both forms, and the
// switch is read when the plan is made.
TEST(PlanSteps, FloatListsChainAndReadTheSwitchWhenMade) {
    for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
        const FloatMade made({1 << 15}, sign);
        ASSERT_NE(made.plan, nullptr);
        for (bool interleaved : {false, true}) {
            const engine::FloatStepList* list = engine::float_plan_steps(made.plan, 0, interleaved);
            ASSERT_NE(list, nullptr);
            engine::TransformState st{};
            const int16_t direction = static_cast<int16_t>(interleaved ? 2 * sign : sign);
            engine::set_up_state(st, 1 << 15, 1 << 15, 1 << 15, direction);
            engine::factorize_length(st, 1 << 15);
            engine::PreparedRecord record{};
            engine::copy_setup_fields(record, st);
            expect_steps_chain(*list, record, direction,
                               std::string("float 2^15") + (interleaved ? " interleaved" : " split"));
        }
    }
    engine::fuse_radix2_passes = false;
    const FloatMade passes({1 << 15}, MIXEDRADIX_FORWARD);
    engine::fuse_radix2_passes = true;
    EXPECT_EQ(float_kinds(passes, 0), "4 4 4 2 2 2 4 4 4 R");
}

// Each odd step's variant is chosen when the list is built: one column
// joins its passes of 3 and 5 (and the general passes of double plans) to
// their rotations but the last, whose 3 or 5 runs across the groups, and
// runs its other factors by the kernels fixed at compile time, joined to
// their rotations where the plan holds member tables; columns (the unit
// step above the stride) keep the sweeps apart; the switches of the last
// pass and of the fixed kernels are read when the plan is made.
TEST(PlanSteps, OddVariantsAreChosenWhenTheListIsBuilt) {
    struct VariantCase {
        int32_t total, length, span;
        const char* steps;  // split and interleaved
    };
    const VariantCase cases[] = {
        {15, 15, 15, "3j 5l R"},
        {1000, 1000, 1000, "5j 2 2 5j 2 5l R"},
        {49, 49, 49, "7t 7f R"},
        {3 * 3 * 7, 63, 63, "3j 7t 3l R"},
        {3 * 7 * 5, 105, 105, "3j 5j 7f R"},
        {2187, 2187, 2187, "3j 3j 3j 3j 3j 3j 3l R"},
        {11 * 13 * 11, 1573, 1573, "11t 13t 11f R"},
        {15 * 4, 15, 15 * 4, "3s 5s R"},  // four columns
        {49 * 3, 49, 49 * 3, "7f 7f R"},
        {1000 * 2, 1000, 1000, "5j 2 2 5j 2 5l R"},  // two transforms one after the other
    };
    for (int16_t direction : {-1, 1}) {
        for (const VariantCase& c : cases) {
            const Made made(c.total, c.length, c.span, direction, MIXEDRADIX_FAITHFUL);
            ASSERT_NE(made.plan, nullptr) << c.length;
            const std::string label = std::to_string(c.length) + " of " + std::to_string(c.span);
            ASSERT_NE(made.plan->tables.steps[0], nullptr) << label;
            EXPECT_EQ(kinds_of(*made.plan->tables.steps[0], true), c.steps) << label << " dir " << direction;
            ASSERT_NE(made.plan->tables.steps[1], nullptr) << label;
            EXPECT_EQ(kinds_of(*made.plan->tables.steps[1], true), c.steps) << label << " interleaved";
        }
    }
    engine::use_last_odd_pass = false;
    engine::use_fixed_odd_sweep = false;
    const Made no_last(15, 15, 15, -1, MIXEDRADIX_FAITHFUL);
    const Made no_fixed(105, 105, 105, -1, MIXEDRADIX_FAITHFUL);
    engine::use_last_odd_pass = true;
    engine::use_fixed_odd_sweep = true;
    ASSERT_NE(no_last.plan, nullptr);
    ASSERT_NE(no_fixed.plan, nullptr);
    EXPECT_EQ(kinds_of(*no_last.plan->tables.steps[0], true), "3j 5s R");
    EXPECT_EQ(kinds_of(*no_fixed.plan->tables.steps[0], true), "3j 5j 7g R");
    // Float plans: the sweeps of 3 and 5 joined, the general sweeps,
    // no last pass across the groups.
    const FloatMade fifths({125}, MIXEDRADIX_FORWARD);
    const FloatMade sevenths({343}, MIXEDRADIX_BACKWARD);
    ASSERT_NE(engine::float_plan_steps(fifths.plan, 0, false), nullptr);
    ASSERT_NE(engine::float_plan_steps(sevenths.plan, 0, true), nullptr);
    EXPECT_EQ(kinds_of(*engine::float_plan_steps(fifths.plan, 0, false), true), "5j 5j 5s R");
    EXPECT_EQ(kinds_of(*engine::float_plan_steps(sevenths.plan, 0, true), true), "7g 7g 7g R");
}

}  // namespace

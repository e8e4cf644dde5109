// The step-aware first-order lag on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "procedures/procedures.h"

namespace {

TFIRSTORDERVAR lag(float tau)
{
    TFIRSTORDERVAR f{};
    f.TAU = tau;
    return f;
}

TEST(Lag, RestartPassesInputAndClearsPreviousStep)
{
    TFIRSTORDERVAR f = lag(0.05F);
    f.X1_OLD = 3.0F;
    f.Y1_OLD = 4.0F;
    EXPECT_EQ(FIRSTORDERFILTER(true, 1, 0.02F, f, 5.0F), 5.0F);
    EXPECT_EQ(f.X1_OLD, 0.0F);
    EXPECT_EQ(f.Y1_OLD, 0.0F);
    // The same step again starts from the cleared memory: 5 x 0.02 / 0.12.
    EXPECT_FLOAT_EQ(FIRSTORDERFILTER(false, 1, 0.02F, f, 5.0F), 0.8333333F);
}

TEST(Lag, ZeroStepHoldsZeroMemory)
{
    TFIRSTORDERVAR f = lag(0.05F);
    EXPECT_EQ(FIRSTORDERFILTER(false, 0, 0.0F, f, 1234.5F), 0.0F);
}

TEST(Lag, ZeroTimeConstantFollowsInputPlusPreviousError)
{
    TFIRSTORDERVAR f = lag(0.0F);
    EXPECT_EQ(FIRSTORDERFILTER(false, 1, 0.02F, f, 2.0F), 2.0F);
    f.X1 = 1.0F;   // a previous step whose output was not its input
    f.Y1 = 0.25F;
    EXPECT_EQ(FIRSTORDERFILTER(false, 2, 0.02F, f, 2.0F), 2.75F);
}

TEST(Lag, RepeatedEvaluationsWithinAStepShareTheirMemory)
{
    TFIRSTORDERVAR f = lag(0.05F);
    (void)FIRSTORDERFILTER(false, 2, 0.02F, f, 1.0F);
    const float first = FIRSTORDERFILTER(false, 3, 0.02F, f, 7.0F);
    EXPECT_EQ(FIRSTORDERFILTER(false, 3, 0.02F, f, 7.0F), first);
    EXPECT_EQ(FIRSTORDERFILTER(false, 3, 0.02F, f, 7.0F), first);
    // Step 4 starts from the third evaluation's input and output.
    (void)FIRSTORDERFILTER(false, 4, 0.02F, f, 0.0F);
    EXPECT_EQ(f.X1_OLD, 7.0F);
    EXPECT_EQ(f.Y1_OLD, first);
}

TEST(Lag, SkippedStepsShiftOnceWithTheCallersStepLength)
{
    TFIRSTORDERVAR f = lag(0.05F);
    const float at2 = FIRSTORDERFILTER(false, 2, 0.02F, f, 10.0F);
    const float at7 = FIRSTORDERFILTER(false, 7, 0.02F, f, 10.0F);
    const double expected = ((10.0 + 10.0 - at2) * 0.02F + 2.0 * 0.05F * at2) / (2.0 * 0.05F + 0.02F);
    EXPECT_EQ(at7, static_cast<float>(expected));
}

TEST(Lag, EarlierStepNumberLeavesMemoryAlone)
{
    TFIRSTORDERVAR f = lag(0.05F);
    (void)FIRSTORDERFILTER(false, 5, 0.02F, f, 1.0F);
    (void)FIRSTORDERFILTER(false, 6, 0.02F, f, 2.0F);
    const float old_x = f.X1_OLD;
    (void)FIRSTORDERFILTER(false, 3, 0.02F, f, 9.0F);
    EXPECT_EQ(f.X1_OLD, old_x);
}

TEST(Lag, NaNCarriedIntoANewStepStaysUntilRestart)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TFIRSTORDERVAR f = lag(0.05F);
    (void)FIRSTORDERFILTER(false, 1, 0.02F, f, nan);
    EXPECT_TRUE(std::isnan(FIRSTORDERFILTER(false, 2, 0.02F, f, 1.0F)));
    EXPECT_TRUE(std::isnan(FIRSTORDERFILTER(false, 3, 0.02F, f, 1.0F)));
    EXPECT_EQ(FIRSTORDERFILTER(true, 4, 0.02F, f, 1.0F), 1.0F);

    // Within a step a finite evaluation overwrites the NaN before it counts.
    TFIRSTORDERVAR g = lag(0.05F);
    (void)FIRSTORDERFILTER(false, 1, 0.02F, g, nan);
    (void)FIRSTORDERFILTER(false, 1, 0.02F, g, 1.0F);
    EXPECT_FALSE(std::isnan(FIRSTORDERFILTER(false, 2, 0.02F, g, 1.0F)));
}

TEST(Lag, ZeroDenominatorGivesIeeeResults)
{
    TFIRSTORDERVAR f = lag(0.0F);
    EXPECT_TRUE(std::isnan(FIRSTORDERFILTER(false, 0, 0.0F, f, 0.0F)));   // 0 / 0
    TFIRSTORDERVAR g = lag(0.0F);
    EXPECT_TRUE(std::isnan(FIRSTORDERFILTER(false, 0, 0.0F, g, 1.0F)));   // (1 x 0) / 0 too
}

// Serial-number comparison: within less than 2^31 of each other, exactly
// the plain comparison; across the wrap, still newer.
TEST(StepComparison, AgreesWithPlainComparisonAndSurvivesTheWrap)
{
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case { std::int32_t now, last; bool newer; };
    const Case cases[] = {
        {4, 3, true}, {3, 3, false}, {2, 3, false}, {7, 2, true},
        {max, max - 1, true}, {min, max, true}, {min + 5, max - 5, true}, {max, min, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(STEP_IS_NEWER(c.now, c.last), c.newer) << c.now << " vs " << c.last;
    }
}

} // namespace

// The aerodynamic tables are read from where the last look-up ended; that
// start is a cache only, so every value must be the one a search from
// scratch finds, whatever order the points are asked for in.
#include "aero_torque.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace {

const Points table = {{0.0, 0.0}, {1.0, 10.0}, {2.5, 4.0}, {4.0, 4.0}, {7.0, -2.0}};

std::size_t searched_from_scratch(double x)
{
    const auto upper = std::upper_bound(table.begin(), table.end(), x,
                                        [](double value, const auto &point) { return value < point.first; });
    return upper == table.begin() ? 0 : static_cast<std::size_t>(upper - table.begin()) - 1;
}

TEST(TableLookup, EveryOrderOfQueriesFindsWhatAFreshSearchFinds)
{
    // Forward in small steps (the stages of a step), backward, jumps both
    // ways, points exactly on a knot, and beyond both ends.
    const std::vector<std::vector<double>> orders = {
        {-1.0, 0.0, 0.4, 0.9, 1.0, 1.1, 2.4, 2.5, 2.6, 3.9, 4.0, 6.9, 7.0, 8.0},
        {8.0, 7.0, 6.0, 4.0, 3.0, 2.5, 1.5, 1.0, 0.5, 0.0, -3.0},
        {0.2, 6.5, 0.2, 3.0, 3.1, -1.0, 7.5, 1.0, 2.49999, 2.5},
    };
    for (const auto &order : orders) {
        std::size_t hint = 0;
        for (const double x : order) {
            EXPECT_EQ(last_at_or_below(table, x, hint), searched_from_scratch(x)) << "at " << x;
            EXPECT_EQ(hint, searched_from_scratch(x)) << "the hint names the point found, at " << x;
            std::size_t inner_hint = hint;
            EXPECT_EQ(interpolate(table, x, inner_hint), interpolate(table, x)) << "at " << x;
        }
    }
}

TEST(TableLookup, AStaleHintBeyondTheTableIsSearchedPast)
{
    std::size_t hint = 99;  // e.g. left from a longer table
    EXPECT_EQ(last_at_or_below(table, 3.0, hint), 2u);
    EXPECT_EQ(hint, 2u);
}

TEST(TableLookup, InterpolatesBetweenPointsAndHoldsTheEnds)
{
    std::size_t hint = 0;
    EXPECT_DOUBLE_EQ(interpolate(table, 0.5, hint), 5.0);
    EXPECT_DOUBLE_EQ(interpolate(table, 1.75, hint), 7.0);
    EXPECT_DOUBLE_EQ(interpolate(table, -5.0, hint), 0.0);
    EXPECT_DOUBLE_EQ(interpolate(table, 50.0, hint), -2.0);
}

} // namespace

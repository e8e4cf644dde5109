// Comparison to a value given with 7 significant digits.
#ifndef GENERATOR_TESTS_EXPECT_H
#define GENERATOR_TESTS_EXPECT_H

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

// True when ACTUAL printed with 7 significant digits reads EXPECTED.
inline ::testing::AssertionResult Matches7(const char *actual_expr, const char *, float actual, double expected)
{
    char printed[32];
    char wanted[32];
    std::snprintf(printed, sizeof printed, "%.7g", static_cast<double>(actual));
    std::snprintf(wanted, sizeof wanted, "%.7g", expected);
    if (std::string(printed) == wanted) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual_expr << " is " << printed << ", expected " << wanted;
}

#define EXPECT_7DIGITS(actual, expected) EXPECT_PRED_FORMAT2(Matches7, actual, expected)

#endif

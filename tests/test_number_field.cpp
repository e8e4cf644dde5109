// The number field of the soft-start line, on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "generator/number_field.h"

namespace {

std::string field(double value)
{
    char text[NUMBER_FIELD_WIDTH + 2] = {};
    const std::size_t n = FORMAT_NUMBER_FIELD(value, text);
    return std::string(text, n);
}

struct FieldCase {
    double value;
    const char *text;
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.text;
}

class NumberField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumberField, PrintsTenDigitsRoundedHalfAwayFromZero)
{
    EXPECT_EQ(field(GetParam().value), GetParam().text);
}

const double INF = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, NumberField,
    ::testing::Values(
        FieldCase{6303.166015625, " 6.303166016E+03"},          // 0.5 x 12606.33203125
        FieldCase{-250.0, "-2.500000000E+02"},
        FieldCase{0.3F * 12606.33203125, " 3.781899760E+03"},   // printed unrounded
        FieldCase{0.0, " 0.000000000E+00"},
        FieldCase{-0.0, "-0.000000000E+00"},
        FieldCase{INF, "            +Inf"},
        FieldCase{-INF, "            -Inf"},
        FieldCase{std::numeric_limits<double>::quiet_NaN(), "             Nan"},
        FieldCase{-std::numeric_limits<double>::quiet_NaN(), "             Nan"},
        FieldCase{2139094912.5, " 2.139094913E+09"},            // a tie goes away from zero
        FieldCase{-2139094912.5, "-2.139094913E+09"},
        FieldCase{9999999999.5, " 1.000000000E+10"},            // the carry reaches the exponent
        FieldCase{9999.9999995, " 9.999999999E+03"},            // just below a tie as a double
        FieldCase{1.0, " 1.000000000E+00"},
        FieldCase{10.0, " 1.000000000E+01"},
        FieldCase{0.1, " 1.000000000E-01"},
        FieldCase{1.0e-5, " 1.000000000E-05"},
        FieldCase{123456789012.0, " 1.234567890E+11"},
        FieldCase{9.9999999995e-3, " 1.000000000E-02"},         // tie below one
        // The extremes a product of two floats can reach.
        FieldCase{3.4028234663852886e38 * 3.4028234663852886e38, " 1.157920754E+77"},
        FieldCase{1.4012984643248171e-45 * 1.4012984643248171e-45, " 1.963637386E-90"}));

// Beyond what a product of two floats reaches the exponent grows a digit.
TEST(NumberFieldLimits, ThreeDigitExponentsOfAnyDouble)
{
    EXPECT_EQ(field(std::numeric_limits<double>::max()), " 1.797693135E+308");
    EXPECT_EQ(field(std::numeric_limits<double>::denorm_min()), " 4.940656458E-324");
    EXPECT_EQ(field(1.0e100), " 1.000000000E+100");
}

} // namespace

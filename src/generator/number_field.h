// The 16-character number field of the soft-start line.
#ifndef GENERATOR_NUMBER_FIELD_H
#define GENERATOR_NUMBER_FIELD_H

#include <cstddef>

constexpr std::size_t NUMBER_FIELD_WIDTH = 16;

// Writes VALUE as sign, one digit, point, nine digits, 'E', exponent sign and
// two exponent digits (" 6.303166016E+03"), the mantissa rounded to ten
// significant digits with halves away from zero, decided on the exact
// decimal value of the double. Infinities print "+Inf"/"-Inf" and NaN "Nan",
// right-aligned. A negative zero keeps its "-".
// Products of two 32-bit floats always fit in 16 characters; a double whose
// decimal exponent has three digits gets a third exponent digit. Returns the
// number of characters written (16, or 17 for such a double); FIELD must hold
// at least 17.
std::size_t FORMAT_NUMBER_FIELD(double VALUE, char *FIELD);

#endif

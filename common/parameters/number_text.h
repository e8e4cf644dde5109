#pragma once
// Numbers as text in the shortest form that reads back to the same value:
// a float as a float, a double as a double.
#include <string>

std::string shortest(float value);
std::string shortest(double value);

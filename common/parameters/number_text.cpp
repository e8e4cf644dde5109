/*
 * Each overload lets std::to_chars choose the shortest digits for its own type, so 0.1F becomes
 * "0.1"; no terminator is written, hence result.ptr.
 */
#include "number_text.h"

#include <charconv>

std::string shortest(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string shortest(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

#pragma once
// What both strict TOML readers (genhost's, which throws, and the OpenFAST
// module's, which returns its faults) say about one value: its line, its
// type in words, and its number. Header-only: each reader compiles it with
// its own build of toml++ (with exceptions and without).
#include <toml++/toml.h>

#include <optional>
#include <string>

// The line where a value, a key or a parse error begins.
inline long toml_line(const toml::source_region &where)
{
    return static_cast<long>(where.begin.line);
}

inline const char *toml_type_name(const toml::node &node)
{
    switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "a boolean";
    default: return "a date or time";
    }
}

// Why NODE is not what was expected, such as "expected a number, found a string".
inline std::string wrong_toml_type(const std::string &expected, const toml::node &node)
{
    return "expected " + expected + ", found " + toml_type_name(node);
}

// A number written as a float or as an integer.
inline std::optional<double> toml_number(const toml::node &node)
{
    if (const auto *value = node.as_floating_point()) {
        return value->get();
    }
    if (const auto *value = node.as_integer()) {
        return static_cast<double>(value->get());
    }
    return std::nullopt;
}

#pragma once
// The one form of a message about a place in an input file.
#include <string>

// "FILE:LINE: FIELD: WHY"; line 0 leaves the line out, an empty field the field.
std::string located_message(const std::string &file, long line, const std::string &field,
                            const std::string &why);

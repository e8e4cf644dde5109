#include "located_message.h"

std::string located_message(const std::string &file, long line, const std::string &field,
                            const std::string &why)
{
    std::string text = file;
    if (line > 0) {
        text += ":" + std::to_string(line);
    }
    text += ": ";
    if (!field.empty()) {
        text += field + ": ";
    }
    return text + why;
}

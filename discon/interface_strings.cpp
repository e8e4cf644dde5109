#include "interface_strings.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

// Larger than any path or message a host passes; a length beyond it is a
// garbled record, not a string.
constexpr double LONGEST_INTERFACE_STRING = 1 << 20;

std::optional<std::size_t> usable_length(float record)
{
    const double length = static_cast<double>(record);
    if (!(length >= 1.0 && length <= LONGEST_INTERFACE_STRING)) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(length);
}

}  // namespace

std::optional<std::string_view> view_interface_string(const char *text, float length_record)
{
    const std::optional<std::size_t> length = usable_length(length_record);
    if (text == nullptr || !length) {
        return std::nullopt;
    }
    const void *nul = std::memchr(text, '\0', *length);
    std::size_t size = nul != nullptr ? static_cast<std::size_t>(static_cast<const char *>(nul) - text) : *length;
    // Fortran hosts may pad with blanks instead of ending with a zero.
    while (size > 0 && text[size - 1] == ' ') {
        --size;
    }
    return std::string_view(text, size);
}

bool interface_string_is(const char *text, float length_record, std::string_view value)
{
    const std::optional<std::size_t> length = usable_length(length_record);
    if (text == nullptr || !length) {
        return false;
    }
    // VALUE followed by the zero within the length: the first zero ends the
    // string there, since VALUE, as read, holds none.
    if (value.size() < *length && text[value.size()] == '\0' &&
        std::memcmp(text, value.data(), value.size()) == 0) {
        return true;
    }
    const std::optional<std::string_view> read = view_interface_string(text, length_record);
    return read && *read == value;
}

std::optional<std::string> read_interface_string(const char *text, float length_record)
{
    const std::optional<std::string_view> view = view_interface_string(text, length_record);
    if (!view) {
        return std::nullopt;
    }
    return std::string(*view);
}

std::size_t message_capacity(float room_record)
{
    const std::optional<std::size_t> room = usable_length(room_record);
    return room ? *room - 1 : 0;
}

void write_interface_message(char *avcmsg, float room_record, const std::string &message)
{
    if (avcmsg == nullptr || !usable_length(room_record)) {
        return;
    }
    const std::size_t size = std::min(message.size(), message_capacity(room_record));
    std::memcpy(avcmsg, message.data(), size);
    avcmsg[size] = '\0';
}

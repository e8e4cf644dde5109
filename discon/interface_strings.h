#pragma once
// The interface's character arguments: NUL-terminated, with their lengths
// in records 49-51. Hosts differ on whether a length counts the
// terminating zero, so neither is trusted alone: a string ends at its first
// NUL or at its length, whichever comes first, and a message is cut to one
// character less than the room the host gives.
#include <optional>
#include <string>
#include <string_view>

// The characters of TEXT that the length in LENGTH_RECORD admits; nullopt
// when the record holds no usable length (NaN, below 1, beyond any string
// a host passes) or TEXT is null.
std::optional<std::string> read_interface_string(const char *text, float length_record);
// The same characters, in place: nothing is copied or allocated.
std::optional<std::string_view> view_interface_string(const char *text, float length_record);

// Whether the string the host passes as TEXT (its length in LENGTH_RECORD)
// reads as VALUE, a string as a read gives it (no zero, no trailing blank);
// decided with one comparison when TEXT ends with the zero right after
// VALUE's characters, as hosts pass a name on every call.
bool interface_string_is(const char *text, float length_record, std::string_view value);

// Writes MESSAGE into AVCMSG, NUL-terminated, cut to fit ROOM_RECORD
// (record 49). Writes nothing when the record holds no usable room.
void write_interface_message(char *avcmsg, float room_record, const std::string &message);

// The room record 49 gives, in characters before the terminating zero; 0
// when none is usable.
std::size_t message_capacity(float room_record);

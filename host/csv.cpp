#include "csv.h"

#include "generator_slip.h"
#include "input_error.h"
#include "module_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>

#define fdopen _fdopen
#endif

CsvWriter::CsvWriter(int fd, const std::string &shown) : path_(shown)
{
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) {
        const int error = errno;
        (void)::close(fd);  // the stream that would have owned it was never made
        throw_output_error(path_, std::string("cannot write the CSV: ") + std::strerror(error));
    }
    // Without the larger buffer the stream still works, only slower.
    (void)std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

CsvWriter::~CsvWriter()
{
    if (file_ != nullptr) {
        (void)std::fclose(file_);  // only when close() was not reached: an error is already on its way
    }
}

void CsvWriter::header(const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        field(name.data(), name.size());
    }
    end_row();
}

// A row is composed in memory and handed to the stream whole, in one call:
// a call into stdio per field cost more than the fields' formatting.
void CsvWriter::field(const char *text, std::size_t length)
{
    separate();
    if (length > row_.size()) {
        send_row();
        (void)std::fwrite(text, 1, length, file_);
        return;
    }
    make_room(length);
    std::memcpy(row_.data() + row_length_, text, length);
    row_length_ += length;
}

// A failed write sets the stream's error flag, which close() reports.
void CsvWriter::send_row()
{
    (void)std::fwrite(row_.data(), 1, row_length_, file_);
    row_length_ = 0;
}

void CsvWriter::end_row()
{
    make_room(1);
    row_[row_length_++] = '\n';
    send_row();
    row_started_ = false;
}

void CsvWriter::close()
{
    std::FILE *file = file_;
    file_ = nullptr;
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || failed) {
        throw_output_error(path_, std::string("writing the CSV failed: ") + std::strerror(errno));
    }
}

namespace {

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::vector<std::string> split_fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string item;
    while (std::getline(stream, item, ',')) {
        fields.push_back(trimmed(item));
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

enum class Parsed { Number, OutOfRange, NotANumber };

Parsed parse_float(const std::string &text, float &value)
{
    if (text.empty()) {
        return Parsed::NotANumber;
    }
    const char *begin = text.data() + (text[0] == '+' ? 1 : 0);
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(begin, end, value);
    if (result.ptr != end) {
        return Parsed::NotANumber;
    }
    if (result.ec == std::errc::result_out_of_range) {
        return Parsed::OutOfRange;
    }
    return result.ec == std::errc() ? Parsed::Number : Parsed::NotANumber;
}

// A row of channel names has no number in it; a data row with a bad first
// field is a data row, to be reported, not passed over as a header.
bool is_header(const std::vector<std::string> &fields)
{
    return std::none_of(fields.begin(), fields.end(), [](const std::string &field) {
        float ignored = 0.0F;
        return parse_float(field, ignored) != Parsed::NotANumber;
    });
}

} // namespace

namespace {

// The longest line a row of 19 numbers needs, with room for spaces and long
// spellings; anything longer is no calls file (an endless line of zeros, say).
constexpr std::size_t LONGEST_LINE = 1 << 16;

// What a line of one field that is no number probably is.
std::string separator_hint(const std::string &text)
{
    if (text.find(';') != std::string::npos) {
        return "; fields are separated by commas, this line uses semicolons";
    }
    if (text.find_first_of(" \t") != std::string::npos) {
        return "; fields are separated by commas, this line uses spaces or tabs";
    }
    return "";
}

} // namespace

CallReader::CallReader(const std::string &path) : path_(path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        throw_input_error(path, 0, "", "is a directory, not a calls file");
    }
    in_.open(path, std::ios::binary);
    if (!in_) {
        throw_input_error(path, 0, "", "cannot open the file");
    }
    rereadable_ = std::filesystem::is_regular_file(path, ignored);
}

bool CallReader::read_line(std::string &line)
{
    line.clear();
    std::streambuf *buffer = in_.rdbuf();
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            return !line.empty();
        }
        if (c == '\n') {
            return true;
        }
        if (number_ == 0 && line.size() == 4 && module_signature(line)) {
            throw_input_error(path_, 0, "", "is a library, not a calls file; the library comes first: genhost COMMAND LIB FILE");
        }
        if (line.size() == LONGEST_LINE) {
            throw_input_error(path_, number_ + 1, "", "longer than " + std::to_string(LONGEST_LINE) +
                              " bytes: not a row of " + std::to_string(GENERATOR_INPUT_COUNT) + " numbers");
        }
        line += static_cast<char>(c);
    }
}

bool CallReader::next(CallRow &row)
{
    std::string line;
    while (read_line(line)) {
        ++number_;
        if (number_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            line.erase(0, 3);  // a UTF-8 byte order mark
        }
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        const std::vector<std::string> fields = split_fields(text);
        // One field with semicolons or spaces in it is a row split the wrong way, not a header.
        const bool misseparated = fields.size() == 1 && !separator_hint(text).empty();
        if (header_allowed_ && is_header(fields) && !misseparated) {
            header_allowed_ = false;  // a row of channel names
            continue;
        }
        header_allowed_ = false;
        if (fields.size() != GENERATOR_INPUT_COUNT) {
            throw_input_error(path_, number_, "", "expected " + std::to_string(GENERATOR_INPUT_COUNT) +
                              " channels, found " + std::to_string(fields.size()) +
                              (fields.size() == 1 ? separator_hint(text) : ""));
        }
        row.line = number_;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Parsed parsed = parse_float(fields[i], row.input[i]);
            if (parsed == Parsed::OutOfRange) {
                throw_input_error(path_, number_, "channel " + std::to_string(i + 1),
                                  "'" + fields[i] + "' is out of the range of a 32-bit float");
            }
            if (parsed != Parsed::Number) {
                throw_input_error(path_, number_, "channel " + std::to_string(i + 1),
                                  "not a number: '" + fields[i] + "'");
            }
        }
        ++calls_;
        return true;
    }
    if (in_.bad()) {
        throw_input_error(path_, 0, "", "reading the file failed");
    }
    if (calls_ == 0) {
        throw_input_error(path_, 0, "", "no calls in the file");
    }
    return false;
}

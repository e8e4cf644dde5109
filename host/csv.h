#pragma once
// CSV in and out. Numbers are written in the shortest form that reads back
// to the same value: a float as a float, a double as a double.
#include "number_text.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

class CsvWriter {
public:
    // Writes to `fd` (see open_output), which it takes over; `shown` names
    // it in messages.
    CsvWriter(int fd, const std::string &shown);
    ~CsvWriter();
    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    void header(const std::vector<std::string> &names);
    CsvWriter &operator<<(float value) { return number(value); }
    CsvWriter &operator<<(double value) { return number(value); }
    CsvWriter &operator<<(int value) { return number(value); }
    void end_row();
    void close();  // throws OutputError when the data did not reach the file
    int descriptor() const { return fileno(file_); }

private:
    // Room for any number to_chars writes in its shortest form (a double
    // takes at most 24 characters).
    static constexpr std::size_t NUMBER_ROOM = 32;
    void field(const char *text, std::size_t length);
    // Numbers are formatted straight into the row: a row of them is written
    // to the stream in one call, with no copy on the way.
    template <typename Number>
    CsvWriter &number(Number value)
    {
        separate();
        make_room(NUMBER_ROOM);
        char *const at = row_.data() + row_length_;
        row_length_ += static_cast<std::size_t>(std::to_chars(at, at + NUMBER_ROOM, value).ptr - at);
        return *this;
    }
    void separate()
    {
        if (row_started_) {
            make_room(1);
            row_[row_length_++] = ',';
        }
        row_started_ = true;
    }
    // A row longer than the room (a header of long names) goes to the stream
    // in pieces: what is composed so far is sent on ahead.
    void make_room(std::size_t length)
    {
        if (row_length_ + length > row_.size()) {
            send_row();
        }
    }
    void send_row();
    std::string path_;
    std::array<char, 1024> row_{};  // the row being composed
    std::size_t row_length_ = 0;
    std::vector<char> buffer_ = std::vector<char>(1 << 16);
    std::FILE *file_ = nullptr;
    bool row_started_ = false;
};


// One row of library inputs per call, with the line it came from.
struct CallRow {
    long line;
    std::array<float, 19> input;
};

// Reads a calls file one row at a time, so memory stays bounded however long
// the file (or the stream) is: rows of 19 numbers; '#' comment lines, blank
// lines and one header row of names are allowed. Throws InputError naming
// the line and the channel of anything else, and for a line longer than any
// row of 19 numbers needs.
class CallReader {
public:
    explicit CallReader(const std::string &path);
    // The next call; false at the end of the file, which must have held one.
    bool next(CallRow &row);
    // Whether the file can be read twice (a regular file), so that it can be
    // checked whole before anything is written.
    bool rereadable() const { return rereadable_; }

private:
    bool read_line(std::string &line);
    std::string path_;
    std::ifstream in_;
    long number_ = 0;
    long calls_ = 0;
    bool header_allowed_ = true;
    bool rereadable_ = false;
};

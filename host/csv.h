#pragma once
// CSV in and out. Numbers are written in the shortest form that reads back
// to the same value: a float as a float, a double as a double.
#include "number_text.h"

#include <array>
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
    CsvWriter &operator<<(float value);
    CsvWriter &operator<<(double value);
    CsvWriter &operator<<(int value);
    void end_row();
    void close();  // throws OutputError when the data did not reach the file
    int descriptor() const { return fileno(file_); }

private:
    void field(const char *text, std::size_t length);
    template <typename Number>
    void number(Number value);
    std::string path_;
    std::string row_;  // the row being composed, written whole by end_row()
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

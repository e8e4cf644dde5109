#pragma once
// Sends the process's standard output (descriptor 1) to a side file while the
// library is being called, so the library's soft-start lines never mix into a
// CSV or the summary. The host's own output goes to the saved descriptor.
#include <string>

class StdoutCapture {
public:
    // An empty path captures into an anonymous temporary file that is only
    // counted. Throws InputError when the side file cannot be created.
    explicit StdoutCapture(const std::string &side_path);
    ~StdoutCapture();  // gives descriptor 1 back
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Bytes the library has written so far: grows only while it writes lines.
    long long bytes_written() const;
    // Complete lines in the side file.
    long line_count() const;
    // A descriptor for the real standard output, valid while this object lives.
    int saved_stdout() const { return saved_stdout_; }
    // Throws InputError naming `path` when `fd` writes to the side file
    // itself (a regular file), where the lines would overwrite what it holds.
    void refuse_side_file(int fd, const std::string &path) const;

private:
    int side_fd_ = -1;
    int saved_stdout_ = -1;     // standard output, or /dev/null when it was closed
    bool stdout_closed_ = false;
#ifdef _WIN32
    void *saved_handle_ = nullptr;
#endif
};

// Where the lines of a run go by default: OUT.csv gives OUT.softstart.log,
// beside the CSV; no CSV file (none, or standard output) gives "".
std::string softstart_log_beside(const std::string &csv_path);

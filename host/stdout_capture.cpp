#include "stdout_capture.h"

#include "file_identity.h"
#include "input_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#else
#include <unistd.h>
#endif
#include <sys/stat.h>

namespace {

int anonymous_side_file()
{
    std::FILE *scratch = std::tmpfile();
    if (scratch == nullptr) {
        throw_output_error("temporary file", std::string("cannot create it for the soft-start lines: ") + std::strerror(errno));
    }
    const int fd = dup(fileno(scratch));
    (void)std::fclose(scratch);  // the duplicate keeps the unlinked file alive
    return fd;
}

int open_side_file(const NamedPath &log)
{
    if (log.path.empty() || output_target(log) != TargetKind::File) {
        return anonymous_side_file();
    }
#ifdef _WIN32
    const int fd = _open(log.path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
#else
    const int fd = open(log.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
#endif
    if (fd < 0) {
        throw_output_error(log.path, std::string("cannot create the soft-start log: ") + std::strerror(errno));
    }
    return fd;
}

} // namespace

StdoutCapture::StdoutCapture(const NamedPath &log) : log_(log)
{
    if (!log.path.empty() && output_target(log) != TargetKind::File) {
        stream_fd_ = open_output(log);
    }
    side_fd_ = above_standard_descriptors(open_side_file(log));
    (void)std::fflush(stdout);  // nothing of the host's may be left to land in the side file
    saved_stdout_ = dup(1);
    stdout_closed_ = saved_stdout_ < 0;
    if (stdout_closed_) {
        saved_stdout_ = above_standard_descriptors(open(
#ifdef _WIN32
            "NUL"
#else
            "/dev/null"
#endif
            , O_WRONLY));
    }
    dup2(side_fd_, 1);
#ifdef _WIN32
    // The library writes through the process's standard output handle.
    saved_handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(side_fd_)));
#endif
}

StdoutCapture::~StdoutCapture()
{
    restore_stdout();
    close(side_fd_);
    if (stream_fd_ >= 0) {
        close(stream_fd_);
    }
}

void StdoutCapture::restore_stdout()
{
    if (restored_) {
        return;
    }
    restored_ = true;
#ifdef _WIN32
    SetStdHandle(STD_OUTPUT_HANDLE, static_cast<HANDLE>(saved_handle_));
#endif
    if (stdout_closed_) {
        close(1);  // as it was
    } else {
        dup2(saved_stdout_, 1);
    }
    close(saved_stdout_);
}

void StdoutCapture::finish()
{
    restore_stdout();
    if (stream_fd_ < 0) {
        return;
    }
    const bool complete = read_back([this](const char *data, long long size) {
        for (long long done = 0; done < size;) {
#ifdef _WIN32
            const int put = _write(stream_fd_, data + done, static_cast<unsigned>(size - done));
#else
            const ssize_t put = write(stream_fd_, data + done, static_cast<std::size_t>(size - done));
#endif
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                throw_output_error(log_.path, std::string("writing the soft-start log failed: ") + std::strerror(errno));
            }
            done += put;
        }
    });
    if (!complete) {
        throw_output_error(log_.path, "the soft-start lines could not be read back for the log");
    }
}

void StdoutCapture::refuse_side_file(int fd, const std::string &path) const
{
#ifndef _WIN32
    struct stat side {};
    struct stat other {};
    if (fstat(side_fd_, &side) != 0 || fstat(fd, &other) != 0 || !S_ISREG(side.st_mode)) {
        return;
    }
    if (side.st_dev == other.st_dev && side.st_ino == other.st_ino) {
        throw_input_error(path, 0, "", "is also the soft-start log: the library's lines would overwrite it; "
                          "give the two different files");
    }
#else
    (void)fd;
    (void)path;  // no file identity to compare by
#endif
}

long long StdoutCapture::bytes_written() const
{
#ifdef _WIN32
    return _lseeki64(side_fd_, 0, SEEK_CUR);
#else
    return static_cast<long long>(lseek(side_fd_, 0, SEEK_CUR));
#endif
}

bool StdoutCapture::read_back(const std::function<void(const char *, long long)> &take) const
{
    std::vector<char> buffer(1 << 16);
    long long offset = 0;
    // Only what was written is read back: a device such as /dev/zero would
    // go on handing out bytes for ever.
    const long long written = bytes_written();
    bool complete = true;
    while (offset < written) {
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<long long>(static_cast<long long>(buffer.size()), written - offset));
#ifdef _WIN32
        _lseeki64(side_fd_, offset, SEEK_SET);
        const int got = _read(side_fd_, buffer.data(), static_cast<unsigned>(wanted));
#else
        const ssize_t got = pread(side_fd_, buffer.data(), wanted, static_cast<off_t>(offset));
#endif
        if (got <= 0) {
            complete = false;
            break;
        }
        take(buffer.data(), static_cast<long long>(got));
        offset += got;
    }
#ifdef _WIN32
    _lseeki64(side_fd_, 0, SEEK_END);  // the library's next lines go at the end
#endif
    return complete;
}

long StdoutCapture::line_count() const
{
    long lines = 0;
    (void)read_back([&lines](const char *data, long long size) {  // a short read counts what was read
        const char *const end = data + size;
        for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p) {
            ++lines;
        }
    });
    return lines;
}

std::string softstart_log_beside(const std::string &csv_path)
{
    if (csv_path.empty() || csv_path == "-") {
        return "";
    }
    struct stat st {};
    if (stat(csv_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return "";
    }
    const std::string suffix = ".csv";
    const bool has_suffix = csv_path.size() > suffix.size() &&
                            csv_path.compare(csv_path.size() - suffix.size(), suffix.size(), suffix) == 0;
    return (has_suffix ? csv_path.substr(0, csv_path.size() - suffix.size()) : csv_path) + ".softstart.log";
}

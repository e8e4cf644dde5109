#include "support/stdout_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "harness/stdout_capture.h"
#include "support/library_loader.h"

namespace {

bool write_exact(int fd, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_exact(int fd, void *data, std::size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Child side: calls, then drains the packets each call wrote; records go to
// RECORD_FD as outputs, number of writes, then length and bytes of each.
int capture_child(const Parameters &parameters, const std::vector<Call> &calls, int record_fd)
{
    std::string reason;
    if (!start_stdout_capture(reason)) {
        return 10;
    }
    LoadedGenerator generator;
    for (const Call &c : calls) {
        const Inputs in = make_inputs(parameters, c);
        Outputs out{};
        generator.call(in.data(), out.data());
        const std::vector<std::string> writes = drain_stdout_capture();
        const auto count = static_cast<std::uint32_t>(writes.size());
        if (!write_exact(record_fd, out.data(), sizeof out) || !write_exact(record_fd, &count, sizeof count)) {
            return 12;
        }
        for (const std::string &w : writes) {
            const auto length = static_cast<std::uint32_t>(w.size());
            if (!write_exact(record_fd, &length, sizeof length) || !write_exact(record_fd, w.data(), w.size())) {
                return 12;
            }
        }
    }
    return 0;
}

} // namespace

CapturedRun run_capturing_stdout(const Parameters &parameters, const std::vector<Call> &calls)
{
    char path[] = "/tmp/generator-capture-XXXXXX";
    const int record_fd = mkstemp(path);
    unlink(path);
    CapturedRun run;
    run.child = run_in_child([&] { return capture_child(parameters, calls, record_fd); });
    lseek(record_fd, 0, SEEK_SET);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        CallRecord record;
        std::uint32_t count = 0;
        if (!read_exact(record_fd, record.outputs.data(), sizeof record.outputs) ||
            !read_exact(record_fd, &count, sizeof count)) {
            break;
        }
        for (std::uint32_t w = 0; w < count; ++w) {
            std::uint32_t length = 0;
            if (!read_exact(record_fd, &length, sizeof length)) {
                break;
            }
            std::string bytes(length, '\0');
            if (!read_exact(record_fd, bytes.data(), length)) {
                break;
            }
            record.writes.push_back(bytes);
        }
        run.calls.push_back(record);
    }
    close(record_fd);
    return run;
}

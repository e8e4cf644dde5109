#include "stdout_capture.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int read_end = -1;

} // namespace

bool start_stdout_capture(std::string &reason)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0 || dup2(ends[1], STDOUT_FILENO) < 0) {
        reason = std::string("cannot capture standard output: ") + std::strerror(errno);
        return false;
    }
    close(ends[1]);
    read_end = ends[0];
    return true;
}

std::vector<std::string> drain_stdout_capture()
{
    std::vector<std::string> writes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(read_end, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        writes.emplace_back(buffer, static_cast<std::size_t>(n));
    }
    return writes;
}

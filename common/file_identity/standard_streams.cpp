#include "standard_streams.h"

#include <fcntl.h>

#ifdef _WIN32
#include <io.h>
#define NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define NULL_DEVICE "/dev/null"
#endif

namespace {

bool stdout_closed = false;

bool is_open(int fd)
{
#ifdef _WIN32
    return _get_osfhandle(fd) != -1;
#else
    return fcntl(fd, F_GETFD) != -1;
#endif
}

} // namespace

void reserve_standard_descriptors()
{
    stdout_closed = !is_open(1);
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_open(fd)) {
            // The lowest free descriptor is the one that is closed.
            (void)open(NULL_DEVICE, O_RDWR);
        }
    }
}

bool standard_output_was_closed() { return stdout_closed; }

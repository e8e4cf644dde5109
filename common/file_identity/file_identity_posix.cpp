#include "file_identity.h"

#include "standard_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileKind file_kind(const std::string &path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOTDIR ? FileKind::BadPath : FileKind::Missing;
    }
    if (S_ISREG(st.st_mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(st.st_mode)) {
        return FileKind::Directory;
    }
    if (S_ISCHR(st.st_mode)) {
        return FileKind::Device;
    }
    return S_ISFIFO(st.st_mode) ? FileKind::Fifo : FileKind::Other;
}

namespace {

std::string parent_of(const std::string &path, std::string &name)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        name = path;
        return ".";
    }
    name = path.substr(slash + 1);
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FileIdentity file_identity(const std::string &path)
{
    FileIdentity id;
    struct stat st {};
    const bool is_stdout = path == "-";
    const bool found = is_stdout ? !standard_output_was_closed() && fstat(1, &st) == 0 : stat(path.c_str(), &st) == 0;
    if (found || is_stdout) {
        if (found && !S_ISCHR(st.st_mode)) {
            id = {true, true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), ""};
        }
        return id;
    }
    std::string name;
    const std::string parent = parent_of(path, name);
    if (stat(parent.c_str(), &st) == 0) {
        id = {true, false, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), name};
    }
    return id;
}

int above_standard_descriptors(int fd)
{
    if (fd < 0 || fd > 2) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

int open_for_writing(const std::string &path)
{
    if (path == "-") {
        if (standard_output_was_closed()) {
            errno = EBADF;
            return -1;
        }
        return fcntl(1, F_DUPFD_CLOEXEC, 3);
    }
    const bool fifo = file_kind(path) == FileKind::Fifo;
    // Without O_NONBLOCK, opening a FIFO waits for a reader, possibly for ever.
    const int fd = above_standard_descriptors(
        open(path.c_str(), O_WRONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : O_CREAT | O_TRUNC), 0644));
    if (fd >= 0 && fifo) {
        (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // from here on it may wait for its reader
    }
    return fd;
}

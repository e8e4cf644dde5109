#include "file_identity.h"

#include "standard_streams.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

// A handle for asking about a file without opening it for reading or
// writing; directories too.
HANDLE query_handle(const std::string &path)
{
    return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileKind kind_of(HANDLE handle)
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return FileKind::Device;
    case FILE_TYPE_PIPE: return FileKind::Fifo;
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(handle, &info) == 0) {
            return FileKind::Other;
        }
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
    }
    default: return FileKind::Other;
    }
}

bool identity_of(HANDLE handle, FileIdentity &id)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0) {
        return false;
    }
    id.comparable = true;
    id.volume = info.dwVolumeSerialNumber;
    id.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

} // namespace

FileKind file_kind(const std::string &path)
{
    const HANDLE handle = query_handle(path);
    if (handle == INVALID_HANDLE_VALUE) {
        return FileKind::Missing;  // an open that fails says why
    }
    const FileKind kind = kind_of(handle);
    CloseHandle(handle);
    return kind;
}

FileIdentity file_identity(const std::string &path)
{
    FileIdentity id;
    if (path == "-") {
        if (!standard_output_was_closed() && identity_of(GetStdHandle(STD_OUTPUT_HANDLE), id)) {
            id.exists = true;
        }
        return id;
    }
    const HANDLE handle = query_handle(path);
    if (handle != INVALID_HANDLE_VALUE) {
        id.exists = identity_of(handle, id);
        CloseHandle(handle);
        return id;
    }
    const auto slash = path.find_last_of("/\\:");
    const std::string parent = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // File names are compared without case, as the file system does.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const HANDLE directory = query_handle(parent);
    if (directory != INVALID_HANDLE_VALUE) {
        if (identity_of(directory, id)) {
            id.name = name;
        }
        CloseHandle(directory);
    }
    return id;
}

int open_for_writing(const std::string &path)
{
    if (path == "-") {
        if (standard_output_was_closed()) {
            errno = EBADF;
            return -1;
        }
        return _dup(1);
    }
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int above_standard_descriptors(int fd) { return fd; }

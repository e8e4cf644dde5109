#pragma once
// What a path names and which file it is, for the checks of outputs against
// inputs; the platform's own calls behind one small interface.
#include <cstdint>
#include <string>

enum class FileKind {
    Missing,    // nothing there (yet): a file may be created
    BadPath,    // part of the path is not a directory
    Regular,
    Directory,
    Device,     // a character device: /dev/null, a terminal, NUL
    Fifo,
    Other,      // a block device, a socket
};

FileKind file_kind(const std::string &path);

// A file that exists is known by its volume and its number on it; a file
// still to be created by its directory's and its name. "-" is the file that
// standard output is. Devices are not comparable: any number of outputs may
// go to /dev/null.
struct FileIdentity {
    bool comparable = false;
    bool exists = false;
    std::uint64_t volume = 0;
    std::uint64_t number = 0;
    std::string name;
};

FileIdentity file_identity(const std::string &path);

inline bool same_file(const FileIdentity &a, const FileIdentity &b)
{
    return a.comparable && b.comparable && a.exists == b.exists && a.volume == b.volume && a.number == b.number &&
           a.name == b.name;
}

// Opens `path` for writing, creating or truncating a file, and returns a
// descriptor above the standard three; "-" duplicates standard output. A
// FIFO is opened without waiting: with no reader the result is -1 and errno
// ENXIO. Otherwise -1 with errno on failure.
int open_for_writing(const std::string &path);

// With descriptor 1 closed, a new descriptor may be 1 itself; one the host
// keeps must lie above the standard three, or a capture of standard output
// would take it over. Returns FD, or a duplicate above 2 with FD closed
// (Windows keeps its descriptors apart from the standard handles: FD).
int above_standard_descriptors(int fd);

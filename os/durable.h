// os/durable: the syncs that make a file written whole durable where it is renamed to.
//
// A file that replaces another whole is written to a temporary file beside it, synced once,
// renamed over it, and its folder synced once, so that a crash leaves the old file or the new one
// and the rename is on the disk when the writer says it is done. Header-only: the small
// libraries that take single sources of os/ need nothing more.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace os {

// Syncs the open file's data (and its size) to the disk: 0 or the errno.
inline int syncData(int fd)
{
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// The same for the file at path: 0 or the errno.
inline int syncFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = syncData(fd);
    ::close(fd);
    return error;
}

// Syncs the entries of the folder that holds path (a file renamed into it): 0 or the errno.
inline int syncFolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace os

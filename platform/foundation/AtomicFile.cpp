/*
 * Replaces a file's content by writing a temporary file in the same folder, flushing it and
 * renaming it over the target. The order matters: the content must be on the disk before the
 * rename makes it visible, and the folder is flushed last. A failure up to the rename removes the
 * temporary file and leaves the target as it was.
 */
#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace vorel {

namespace {

struct FileDescriptor {
    int fd { -1 };
    explicit FileDescriptor(int value)
        : fd(value)
    {
    }
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// Reads errno, so it must be called before any other system call can change it; the callers
// therefore build the status before they unlink.
Status failure(const std::string& what, const std::filesystem::path& path)
{
    return Status::ioError(what + " " + path.string() + ": " + std::strerror(errno));
}

bool writeAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        // A write may take only part of the content: if 4 of 10 bytes are taken, the next round
        // offers the remaining 6.
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(size_t(written));
    }
    return true;
}

} // namespace

Status writeFileAtomically(const std::filesystem::path& path, std::string_view content, mode_t permissions)
{
    std::random_device random;
    const std::filesystem::path temporary = path.string() + ".tmp" + std::to_string(random());
    {
        // O_EXCL makes the call fail if the name is already taken, rather than write into another
        // file.
        FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions));
        if (file.fd < 0)
            return failure("cannot create", temporary);
        if (!writeAll(file.fd, content) || ::fsync(file.fd) != 0) {
            Status status = failure("cannot write", temporary);
            ::unlink(temporary.c_str());
            return status;
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        Status status = failure("cannot replace", path);
        ::unlink(temporary.c_str());
        return status;
    }
    // The rename itself reaches the disk only with its folder.
    FileDescriptor folder(
        ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0)
        ::fsync(folder.fd);
    return {};
}

} // namespace vorel

// openat2 resolves the whole name in the kernel, so a link swapped in while we
// open cannot be followed either. The walk does the same one name at a time;
// each step refuses a link, so it is as safe, only slower.
#include "rt2/resources/BeneathRoot.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vorel {

namespace {

// Set once the kernel answers ENOSYS, so later opens go straight to the walk. Relaxed order is
// enough: the flag guards no other data, and a thread that misses the store merely repeats the
// failing call.
std::atomic<bool> s_openat2Missing { false };

// The names of `relative`, without empty and "." names.
std::vector<std::string_view> namesOf(std::string_view relative)
{
    // The views point into the text behind `relative`, which must outlive them. A ".." name is
    // kept, so callers have to deal with it themselves.
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view name = relative.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back(name);
        // For "a//b" the starts are 0, 2, 3 and 5: the empty name at 2 is dropped, and 5 lies past
        // the end and stops the loop.
        start = end + 1;
    }
    return names;
}

// "a/b/" -> "a/b"; "/" and "." -> "".
std::string trimmed(std::string_view relative)
{
    std::string text;
    for (std::string_view name : namesOf(relative)) {
        if (!text.empty())
            text += '/';
        text.append(name);
    }
    return text;
}

// ELOOP for a link, ENOTDIR when `mustBeDirectory` and it is none; else 0.
int checkOpened(int fd, bool mustBeDirectory)
{
    // Asks the descriptor instead of the name, so the answer holds for the object that was opened
    // even if the name is replaced meanwhile.
    struct stat status;
    if (fstat(fd, &status) != 0)
        return errno;
    if (S_ISLNK(status.st_mode))
        return ELOOP;
    if (mustBeDirectory && !S_ISDIR(status.st_mode))
        return ENOTDIR;
    return 0;
}

UniqueFd openRoot(const std::string& root, int& error)
{
    // An O_PATH descriptor is enough to start the *at calls from and needs no read permission on
    // the folder.
    UniqueFd fd(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    error = fd.isValid() ? 0 : errno;
    return fd;
}

} // namespace

void UniqueFd::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool isLinkError(int error)
{
    return error == ELOOP || error == EXDEV;
}

UniqueFd openBeneath(const std::string& root, std::string_view relative, int flags, mode_t mode, int& error)
{
    UniqueFd rootFd = openRoot(root, error);
    if (!rootFd.isValid())
        return {};
    return openBeneathAt(rootFd.get(), relative, flags, mode, error);
}

UniqueFd openBeneathAt(int rootFd, std::string_view relative, int flags, mode_t mode, int& error)
{
    if (!s_openat2Missing.load(std::memory_order_relaxed)) {
        // RESOLVE_BENEATH refuses absolute names, so the slashes around the name have to go first:
        // "/a/" becomes "a", the same name the walk would open.
        const std::string name = trimmed(relative);
        open_how how {};
        // O_TMPFILE includes the O_DIRECTORY bit, so the mode test below compares the whole mask.
        // A plain O_DIRECTORY open must pass mode 0, since openat2 rejects any other mode there
        // with EINVAL.
        how.flags = uint64_t(flags | O_CLOEXEC);
        // The mode is only allowed with a flag that creates.
        how.mode = ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const long fd = syscall(SYS_openat2, rootFd, name.empty() ? "." : name.c_str(), &how, sizeof how);
        if (fd >= 0) {
            error = 0;
            return UniqueFd(int(fd));
        }
        error = errno;
        // Only ENOSYS leads on to the walk. Any other error is the result of this open and goes
        // back to the caller.
        if (error != ENOSYS)
            return {};
        s_openat2Missing.store(true, std::memory_order_relaxed);
    }
    return openBeneathByWalk(rootFd, relative, flags, mode, error);
}

UniqueFd openBeneathByWalk(int rootFd, std::string_view relative, int flags, mode_t mode, int& error)
{
    const std::vector<std::string_view> names = namesOf(relative);
    // All names are checked before the first open, so a ".." late in the name fails without
    // anything having been opened or created.
    for (std::string_view name : names) {
        if (name == "..") {
            error = EXDEV;
            return {};
        }
    }
    if (names.empty()) {
        UniqueFd fd(openat(rootFd, ".", flags | O_CLOEXEC, mode));
        error = fd.isValid() ? 0 : errno;
        return fd;
    }
    UniqueFd current;
    int at = rootFd;
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        const std::string name(names[i]);
        // O_DIRECTORY is left out on purpose: with O_PATH and O_NOFOLLOW a link is opened as
        // itself, and checkOpened can then tell a link (ELOOP) from a plain file (ENOTDIR).
        UniqueFd next(openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid()) {
            error = errno;
            return {};
        }
        if ((error = checkOpened(next.get(), true)))
            return {};
        // The move closes the previous folder, which is no longer needed once `next` is open. `at`
        // has to be read from `current` afterwards, because the move leaves `next` at -1.
        current = std::move(next);
        at = current.get();
    }
    const std::string last(names.back());
    UniqueFd fd(openat(at, last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.isValid()) {
        // Saved at once, because the fstatat below may change errno.
        error = errno;
        // O_DIRECTORY on a link fails with ENOTDIR: say it is a link.
        struct stat status;
        if (error == ENOTDIR && fstatat(at, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
            error = ELOOP;
        return {};
    }
    // O_PATH with O_NOFOLLOW opens a link itself instead of failing.
    if ((flags & O_PATH) && (error = checkOpened(fd.get(), flags & O_DIRECTORY)))
        return {};
    error = 0;
    return fd;
}

BeneathParent openParentBeneath(const std::string& root, std::string_view relative)
{
    BeneathParent parent;
    UniqueFd rootFd = openRoot(root, parent.error);
    if (!rootFd.isValid())
        return parent;
    const std::string name = trimmed(relative);
    // "a/b/c/" is trimmed to "a/b/c", giving the leaf "c" and the directory "a/b". The leaf is
    // neither opened nor checked here, so it may be missing or be a link.
    const size_t slash = name.rfind('/');
    parent.leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // A caller using ".." relative to `directory` would step up out of it, so it is refused as a
    // leaf.
    if (parent.leaf == "..") {
        parent.error = EXDEV;
        return parent;
    }
    if (slash == std::string::npos) {
        parent.directory = std::move(rootFd);
        return parent;
    }
    parent.directory
        = openBeneathAt(rootFd.get(), std::string_view(name).substr(0, slash), O_PATH | O_DIRECTORY, 0, parent.error);
    return parent;
}

bool makeDirectoriesBeneath(
    const std::string& root, std::string_view relative, int& error, std::vector<std::string>* created)
{
    std::string path;
    UniqueFd current = openRoot(root, error);
    if (!current.isValid())
        return false;
    for (std::string_view part : namesOf(relative)) {
        if (part == "..") {
            error = EXDEV;
            return false;
        }
        const std::string name(part);
        if (!path.empty())
            path += '/';
        path += name;
        // EEXIST does not say what is there, so the open and check below decide: a folder is
        // entered, a link gives ELOOP and a file ENOTDIR. After a failure the folders already made
        // stay, and `created` lists them.
        if (mkdirat(current.get(), name.c_str(), 0777) == 0) {
            if (created)
                created->push_back(path);
        } else if (errno != EEXIST) {
            error = errno;
            return false;
        }
        UniqueFd next(openat(current.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next.isValid()) {
            error = errno;
            return false;
        }
        if ((error = checkOpened(next.get(), true)))
            return false;
        current = std::move(next);
    }
    error = 0;
    return true;
}

} // namespace vorel

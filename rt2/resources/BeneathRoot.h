// Opening names beneath a root directory of the game file system without
// crossing a symbolic link: a link planted in the data folder (by another app,
// a backup restore or an earlier version) must not let a game path reach
// outside its root. Every open starts from a descriptor of the root and refuses
// a link anywhere on the way, the last name included.
// Any thread; failures are reported through the result, never logged.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vorel {

// An owned file descriptor; -1 when empty.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset();

private:
    int m_fd { -1 };
};

// The errors that mean the name crosses a link or would leave the root.
bool isLinkError(int error);

// Opens `relative` (names separated by '/'; empty or "." is the root itself)
// beneath the directory `root` with `flags` and `mode` as open(2) takes them
// (O_CLOEXEC and O_NOFOLLOW are added). A symbolic link on the way or as the
// last name fails with ELOOP, a ".." name with EXDEV; other failures give
// their errno. The root itself is trusted and opened as named.
UniqueFd openBeneath(const std::string& root, std::string_view relative, int flags, mode_t mode, int& error);
// The same from an open root directory.
UniqueFd openBeneathAt(int rootFd, std::string_view relative, int flags, mode_t mode, int& error);
// The same by opening one name after the other with O_NOFOLLOW: what
// openBeneathAt does where the kernel has no openat2 (ENOSYS).
UniqueFd openBeneathByWalk(int rootFd, std::string_view relative, int flags, mode_t mode, int& error);

// The directory holding the last name of `relative`, opened beneath `root`
// (O_PATH), and that last name; for the root itself the root's parent is not
// opened: `leaf` is empty and `directory` is the root.
struct BeneathParent {
    UniqueFd directory;
    std::string leaf;
    int error { 0 };
};
BeneathParent openParentBeneath(const std::string& root, std::string_view relative);

// Creates `relative` and its missing parents beneath `root` (mode 0777); true
// when it already is a directory. A link on the way fails with ELOOP. With
// `created`, the relative path of each directory made is appended to it.
bool makeDirectoriesBeneath(
    const std::string& root, std::string_view relative, int& error, std::vector<std::string>* created = nullptr);

} // namespace vorel

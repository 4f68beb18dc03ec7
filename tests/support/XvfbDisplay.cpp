// Xvfb writes the display number it chose to the -displayfd descriptor once
// it is ready for clients, so no test guesses a free number or polls for
// the socket.
#include "tests/support/XvfbDisplay.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace vorel::test {

namespace {

// Runs Xvfb as a child process and reads its display number from a pipe, then lends that name to
// the DISPLAY variable for a scope. Construction either ends with a name set, which is what counts
// as running, or with a failure text and no child left behind. The destructor and the failed-start
// path share one stop routine, which ends and reaps the child.
constexpr int readyTimeoutMilliseconds = 10000;

std::string findXvfb()
{
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / "Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return {};
}

} // namespace

XvfbDisplay::XvfbDisplay()
{
    const std::string program = findXvfb();
    if (program.empty()) {
        m_failure = "Xvfb is not installed (tools/setup.sh installs the xvfb package)";
        return;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        m_failure = "no pipe for Xvfb";
        return;
    }
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls are allowed.
    const std::string displayFd = std::to_string(ready[1]);
    std::array<const char*, 10> arguments { program.c_str(), "-displayfd", displayFd.c_str(), "-screen", "0",
        "1280x720x24", "-nolisten", "tcp", "-noreset", nullptr };
    m_pid = fork();
    if (m_pid == 0) {
        // Both pipe ends close on exec; clearing the flag here lets Xvfb inherit the write end
        // under the number already put in its arguments.
        fcntl(ready[1], F_SETFD, 0);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execv(program.c_str(), const_cast<char* const*>(arguments.data()));
        // Reached only if execv fails. Unlike exit, _exit skips the exit handlers and stdio
        // buffers copied from the parent.
        _exit(127);
    }
    // While the parent held its own write end, a child that died early would never show as end of
    // file, and the wait would last the full timeout.
    close(ready[1]);
    if (devNull >= 0)
        close(devNull);
    if (m_pid < 0) {
        close(ready[0]);
        m_failure = "cannot start Xvfb";
        return;
    }
    std::string number;
    pollfd readable { ready[0], POLLIN, 0 };
    // The number may arrive in pieces, so only the newline proves it complete: "1" then "2\n" is
    // display 12. The timeout applies to each wait, not to the whole loop.
    while (number.find('\n') == std::string::npos && poll(&readable, 1, readyTimeoutMilliseconds) > 0) {
        char buffer[16];
        const ssize_t count = read(ready[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        number.append(buffer, size_t(count));
    }
    close(ready[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        stop();
        m_failure = "Xvfb did not report a display";
        return;
    }
    m_name = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

void XvfbDisplay::stop()
{
    // Covers a second call and a failed fork; kill with -1 would signal every process it may
    // reach.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
    m_name.clear();
}

DisplayVariableScope::DisplayVariableScope(const std::string& name)
{
    // Copied, since the setenv below may invalidate the pointer.
    if (const char* display = std::getenv("DISPLAY"))
        m_saved = display;
    setenv("DISPLAY", name.c_str(), 1);
}

DisplayVariableScope::~DisplayVariableScope()
{
    if (m_saved)
        setenv("DISPLAY", m_saved->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace vorel::test

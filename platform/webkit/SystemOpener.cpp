// Opening addresses with the desktop's programs. Both programs are started
// with posix_spawnp and an argument vector, so an address is one argument
// whatever it holds; an address must start with a well-formed scheme, so it
// can never be read as an option. The opener returns at once (the browser
// lives on by itself); ended openers are reaped on the next call.
#include "platform/webkit/SystemOpener.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorel {

namespace {

// Builds the null-terminated vector that posix_spawnp expects. The pointers lead into the strings
// of the list passed in, so that list must outlive the vector and stay unchanged until the spawn
// call has returned.
std::vector<char*> argumentVector(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

SystemOpener& SystemOpener::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static SystemOpener opener;
    return opener;
}

SystemOpener::~SystemOpener()
{
    reap();
}

std::string SystemOpener::schemeOf(std::string_view url)
{
    VOREL_ASSERT_MAIN_THREAD();
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.')
            return {};
        scheme += char(std::tolower(u));
    }
    return scheme;
}

bool SystemOpener::canOpenURL(std::string_view url)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string scheme = schemeOf(url);
    if (scheme.empty())
        return false;
    // Web addresses are accepted in both modes without looking at the registered schemes or
    // starting the query program.
    if (scheme == "http" || scheme == "https")
        return true;
    if (m_mode == Mode::Record)
        return std::find(m_registeredSchemes.begin(), m_registeredSchemes.end(), scheme) != m_registeredSchemes.end();
    return desktopHasHandler(scheme);
}

bool SystemOpener::openURL(std::string_view url)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Reaping first keeps ended openers from piling up as zombies, even when this address is then
    // turned down.
    reap();
    if (!canOpenURL(url))
        return false;
    m_opened.emplace_back(url);
    if (m_mode == Mode::Record)
        return true;
    std::vector<std::string> arguments = m_openerCommand;
    arguments.emplace_back(url);
    auto argv = argumentVector(arguments);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the log line uses that value and not errno.
    if (const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)) {
        log(LogLevel::Error, "SystemOpener: cannot start %s: %s", argv[0], strerror(error));
        return false;
    }
    m_children.push_back(pid);
    return true;
}

bool SystemOpener::desktopHasHandler(const std::string& scheme)
{
    std::vector<std::string> arguments = m_handlerQuery;
    arguments.push_back("x-scheme-handler/" + scheme);
    auto argv = argumentVector(arguments);
    int out[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 makes on
    // its standard output stays open.
    if (pipe2(out, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must close before the reading starts: while it is open, read() would
    // never report the end of the output.
    close(out[1]);
    std::string answer;
    if (!error) {
        char buffer[256];
        ssize_t got;
        // Reads to the end even once 4096 bytes are kept, so a talkative program is not stuck on a
        // full pipe. An interrupted read is tried again.
        while ((got = read(out[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
            if (got > 0 && answer.size() < 4096)
                answer.append(buffer, size_t(got));
        }
    }
    close(out[0]);
    if (error) {
        log(LogLevel::Warning, "SystemOpener: cannot ask %s for handlers: %s", argv[0], strerror(error));
        return false;
    }
    int status = 0;
    // Waits for this child here, so its pid never enters m_children.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // The handler's desktop file name, e.g. "org.example.Box.desktop".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && answer.find(".desktop") != std::string::npos;
}

void SystemOpener::reap()
{
    // With WNOHANG, waitpid gives 0 while the child still runs, and only then is the pid kept. An
    // ended child gives its pid and a failed call gives -1; both leave the list.
    std::erase_if(m_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace vorel

// SystemOpener: the system's openURL and canOpenURL. Recording (headless and
// in tests), it keeps every address it was asked to open and answers yes for
// http, https and the schemes registered with it. On the desktop, http and
// https go to the desktop's browser and another scheme opens only when the
// desktop has a handler registered for it (x-scheme-handler); the opener
// program is started with an argument list, never through a shell.
// REQUIRES: main thread only.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace vorel {

class SystemOpener {
public:
    enum class Mode { Record, Desktop };

    static SystemOpener& shared();
    SystemOpener() = default;
    // Reaps the opener programs that have ended.
    ~SystemOpener();
    SystemOpener(const SystemOpener&) = delete;
    SystemOpener& operator=(const SystemOpener&) = delete;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    // The program and leading arguments that open an address ("xdg-open"), and
    // the one that names a scheme's handler ("xdg-mime query default"; the
    // "x-scheme-handler/<scheme>" argument is added).
    void setOpenerCommand(std::vector<std::string> command) { m_openerCommand = std::move(command); }
    void setHandlerQueryCommand(std::vector<std::string> command) { m_handlerQuery = std::move(command); }
    // Schemes the recording opener treats as installed (lower case).
    void setRegisteredSchemes(std::vector<std::string> schemes) { m_registeredSchemes = std::move(schemes); }

    // Whether `url` can be opened: a well-formed scheme that is http, https
    // or registered.
    bool canOpenURL(std::string_view url);
    // Opens `url` when canOpenURL(); returns whether it did. Recorded either way it opened.
    bool openURL(std::string_view url);
    // The addresses opened, oldest first.
    const std::vector<std::string>& openedURLs() const { return m_opened; }
    void clearOpenedURLs() { m_opened.clear(); }

    // The scheme of `url` in lower case; empty when it has none that is well formed.
    static std::string schemeOf(std::string_view url);

private:
    bool desktopHasHandler(const std::string& scheme);
    void reap();

    Mode m_mode { Mode::Record };
    std::vector<std::string> m_openerCommand { "xdg-open" };
    std::vector<std::string> m_handlerQuery { "xdg-mime", "query", "default" };
    std::vector<std::string> m_registeredSchemes;
    std::vector<std::string> m_opened;
    std::vector<pid_t> m_children;
};

} // namespace vorel

// A virtual X display for one test: an Xvfb server started on a display
// number it picks itself (-displayfd), stopped and reaped at the end. Tests
// that need a display skip, with the reason, when none can be started.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vorel::test {

class XvfbDisplay {
public:
    // Starts the server and waits (at most a few seconds) until it accepts
    // clients; see isRunning().
    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool isRunning() const { return !m_name.empty(); }
    // The display's name for DISPLAY (":N"); empty when not running.
    const std::string& name() const { return m_name; }
    // Why the server is not running.
    const std::string& failure() const { return m_failure; }

private:
    void stop();

    int m_pid { -1 };
    std::string m_name;
    std::string m_failure;
};

// Points DISPLAY at `name` for its life and puts back what was there before,
// also when a failed assertion ends the test early.
class DisplayVariableScope {
public:
    explicit DisplayVariableScope(const std::string& name);
    ~DisplayVariableScope();
    DisplayVariableScope(const DisplayVariableScope&) = delete;
    DisplayVariableScope& operator=(const DisplayVariableScope&) = delete;

private:
    std::optional<std::string> m_saved;
};

// While it lives, web views fetch pages through URLSession and show their
// addresses, as where there is no display.
class WithoutDisplay {
public:
    WithoutDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_saved = display;
        unsetenv("DISPLAY");
    }
    ~WithoutDisplay()
    {
        if (m_saved)
            setenv("DISPLAY", m_saved->c_str(), 1);
    }
    WithoutDisplay(const WithoutDisplay&) = delete;
    WithoutDisplay& operator=(const WithoutDisplay&) = delete;

private:
    std::optional<std::string> m_saved;
};

} // namespace vorel::test

// Collects what the runtime logs to the console while the capture lives,
// through the logger's console sink (rt2/base/Log.h), instead of printing it.
// Lines from every thread are kept in order of arrival. Captures nest: the
// previous sink is put back on destruction.
#pragma once

#include "rt2/base/Log.h"

#include <mutex>
#include <string>
#include <utility>

namespace vorel::test {

class LogCapture {
public:
    LogCapture()
    {
        m_previous = setLogConsoleSink([this](std::string_view line) {
            std::lock_guard guard(m_lock);
            m_text.append(line);
        });
    }
    ~LogCapture() { setLogConsoleSink(std::move(m_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far.
    std::string text() const
    {
        std::lock_guard guard(m_lock);
        return m_text;
    }
    // Everything logged so far; the capture starts over.
    std::string take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_text, {});
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
    LogConsoleSink m_previous;
};

} // namespace vorel::test

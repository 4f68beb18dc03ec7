// AlertModel: the host's alerts, kept as records until the views bring real
// alert windows. Each alert has a title, a message and its buttons; the host
// presents them and a player (or a test) closes them.
// REQUIRES: main thread only.
#pragma once

#include <string>
#include <vector>

namespace vorel {

struct HostAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

class AlertModel {
public:
    // Shows `alert` above those already shown.
    void present(HostAlert alert) { m_shown.push_back(std::move(alert)); }
    // Every alert presented and not yet closed, oldest first.
    const std::vector<HostAlert>& shown() const { return m_shown; }
    // Closes the topmost alert; nothing when none is shown.
    void closeTop()
    {
        if (!m_shown.empty())
            m_shown.pop_back();
    }

private:
    std::vector<HostAlert> m_shown;
};

} // namespace vorel

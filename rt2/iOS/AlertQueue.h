// AlertQueue: the script's alerts, shown one at a time in arrival order, each
// with the message and a single cancel button; closing one shows the next.
// Process-wide, made on first use; alerts are presented through the
// platform's alert presenter.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace vorel {

class UIAlertController;

class AlertQueue {
public:
    static AlertQueue& shared();

    void enqueue(const std::string& text);
    // Dismisses the alert on screen and drops every message; nothing when no
    // alert is shown.
    void clear();

    size_t pendingCount() const { return m_messages.size(); }

private:
    void showFirst();
    void onDismiss();

    std::deque<std::string> m_messages; // the first is on screen
    std::shared_ptr<UIAlertController> m_current;
    uint64_t m_shownCount { 0 }; // tells a late close of an earlier alert apart
};

// The UI framework's text for `key` in the user's preferred language, or `key`
// when the framework has no bundle or no folder for that language.
std::string localizedCancelTitle(const std::string& key);
// The localisation folder name (without ".lproj") for a language tag.
std::string localizationFolderName(const std::string& language);

} // namespace vorel

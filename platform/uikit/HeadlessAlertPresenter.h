// HeadlessAlertPresenter: alerts without a screen. Presented alerts stay until
// a button is tapped by its title; the tap closes the alert, then runs the
// button's handler, as a user's tap on a real alert would.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIAlertPresenter.h"

#include <string_view>
#include <vector>

namespace vorel {

class HeadlessAlertPresenter final : public UIAlertPresenter {
public:
    bool presentAlert(std::shared_ptr<UIAlertController> alert, bool animated) override;
    void dismissAlert(const UIAlertController& alert, bool animated) override;

    // Every alert shown and not yet closed, oldest first.
    const std::vector<std::shared_ptr<UIAlertController>>& shownAlerts() const { return m_shown; }
    // The topmost alert, or null.
    const UIAlertController* topAlert() const { return m_shown.empty() ? nullptr : m_shown.back().get(); }
    // Taps the topmost alert's first button titled `title`. False (nothing
    // happens) when no alert is shown or it has no such button.
    bool tapButton(std::string_view title);

private:
    std::vector<std::shared_ptr<UIAlertController>> m_shown;
};

} // namespace vorel

// ViewAlertPresenter: alerts drawn as views. Each alert gets a window of its
// own, above every other window, holding a dimming cover and a card with the
// title, the message, the alert's text fields and one button per action; the
// window takes touches like any other, so nothing blocks the run loop while
// an alert is up. A button closes its alert, then runs the action's handler
// from the main run loop, as a tap on a real alert would; the alert, with
// its fields and what was typed in them, lives until that handler has run.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIAlertPresenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "rt2/base/WeakPtr.h"

#include <memory>
#include <string_view>
#include <vector>

namespace vorel {

class ViewAlertPresenter final : public UIAlertPresenter {
public:
    ViewAlertPresenter();
    ~ViewAlertPresenter() override;

    bool presentAlert(std::shared_ptr<UIAlertController> alert, bool animated) override;
    void dismissAlert(const UIAlertController& alert, bool animated) override;

    // The window of the topmost alert, or null.
    UIWindow* topAlertWindow() const;
    size_t shownAlertCount() const { return m_shown.size(); }

private:
    struct Shown;

    void close(const UIAlertController& alert);

    std::vector<std::unique_ptr<Shown>> m_shown;
    // Closed alerts' views wait here for the handler's pass of the loop: the
    // button being tapped is one of them.
    std::vector<std::unique_ptr<Shown>> m_closing;
    // Expires with the presenter, for the blocks it leaves on the run loop.
    WeakPtrFactory<ViewAlertPresenter> m_weakFactory { *this };
};

} // namespace vorel

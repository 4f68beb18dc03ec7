// UIAlertPresenter: what shows alerts on the screen, the stand-in of a view
// controller presenting an alert controller. Headless alerts wait until a test
// (or the host) taps one of their buttons by title; in the window an alert is
// drawn as views in a window of its own (ViewAlertPresenter). The process's
// default presenter is UIAlertPresenters'.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIAlertController.h"

#include <memory>

namespace vorel {

class UIAlertPresenter {
public:
    virtual ~UIAlertPresenter() = default;

    // Shows `alert` above any alert already shown. False when it could not be
    // shown, or went away without a button chosen: no handler of it will run.
    virtual bool presentAlert(std::shared_ptr<UIAlertController> alert, bool animated) = 0;
    // Closes `alert` without running a handler; nothing when it is not shown.
    virtual void dismissAlert(const UIAlertController& alert, bool animated) = 0;
};

} // namespace vorel

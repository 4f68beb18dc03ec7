// SDLMessageBoxAlertPresenter: alerts in the window, as SDL message boxes.
// A message box blocks until the user picks a button; the button's handler
// then runs from the main run loop, after the presenting call has returned,
// as a tap on a real alert would.
// REQUIRES: main thread only, SDL's video subsystem initialised. `window`
// (may be null) outlives the presenter.
#pragma once

#include "platform/uikit/UIAlertPresenter.h"

struct SDL_Window;

namespace vorel {

class SDLMessageBoxAlertPresenter final : public UIAlertPresenter {
public:
    explicit SDLMessageBoxAlertPresenter(SDL_Window* window)
        : m_window(window)
    {
    }

    bool presentAlert(std::shared_ptr<UIAlertController> alert, bool animated) override;
    // A message box closes only by its buttons: nothing to take away.
    void dismissAlert(const UIAlertController&, bool) override { }

private:
    SDL_Window* m_window;
};

} // namespace vorel

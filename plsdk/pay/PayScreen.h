// What the pay screens share: their layout from a storyboard of the SDK
// bundle, the progress overlay over the screen while a request is out, and
// toasts over the screen on the SDK's clock.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UILayout.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/core/PLProgressDP.h"

#include <memory>
#include <optional>
#include <string>

namespace vorel {

// Gives `screen` the last top-level view of the scene `scene` of the SDK
// bundle's storyboard `storyboard`, wired to `owner`, and returns the layout;
// a scene that does not load is logged, the screen gets a plain view and the
// result is null.
std::unique_ptr<UILayout> loadPayScene(
    UIViewController& screen, const std::string& storyboard, const std::string& scene, UILayoutOwner* owner);

// Shows `text` as a toast over `screen`'s view, when it has one.
void showPayToast(UIViewController& screen, const std::optional<std::string>& text);

// The progress overlay of a screen, made on first use the size of its view.
class PayProgress {
public:
    void show(UIViewController& screen);
    void hide();
    bool isShown() const { return m_view && m_view->superview(); }

private:
    std::unique_ptr<PLProgressDP> m_view;
};

} // namespace vorel

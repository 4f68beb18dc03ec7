/*
 * Gives the pay screens their storyboard view, toasts and progress overlay. Toasts and the overlay
 * need a view that is already loaded and do nothing without one.
 */
#include "plsdk/pay/PayScreen.h"

#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/TSQMessage.h"
#include "rt2/base/Log.h"

namespace vorel {

std::unique_ptr<UILayout> loadPayScene(
    UIViewController& screen, const std::string& storyboard, const std::string& scene, UILayoutOwner* owner)
{
    const auto bundle = PLSDKResources::sdkBundle();
    std::string error = "no SDK bundle";
    std::unique_ptr<UILayout> layout;
    if (bundle) {
        auto loaded = UILayout::loadScene(*bundle / (storyboard + ".json"), scene, owner);
        if (loaded)
            layout = std::move(*loaded);
        else
            error = loaded.status().message();
    }
    if (!layout || !layout->lastTopLevelView()) {
        log(LogLevel::Error, "%s: no layout: %s", scene.c_str(), error.c_str());
        // The qualified name bypasses virtual dispatch: a screen that calls this function from its
        // own loadView would otherwise enter that override again.
        screen.UIViewController::loadView();
        return nullptr;
    }
    screen.setView(layout->lastTopLevelView());
    return layout;
}

void showPayToast(UIViewController& screen, const std::optional<std::string>& text)
{
    if (UIView* view = screen.viewIfLoaded())
        TSQMessage::showMessageWithSuperView(text, *view, PLSdkContext::current().runLoop());
}

void PayProgress::show(UIViewController& screen)
{
    UIView* view = screen.viewIfLoaded();
    if (!view)
        return;
    // The overlay is kept after hide and reused, so its size is set from the bounds at the first
    // show.
    if (!m_view)
        m_view = std::make_unique<PLProgressDP>(view->bounds(), PLSdkContext::current().runLoop());
    view->addSubview(m_view.get());
    m_view->show();
}

void PayProgress::hide()
{
    // Hiding before any show is harmless.
    if (!m_view)
        return;
    m_view->dismiss();
    // isShown looks at the superview, so removal is what makes it report false.
    m_view->removeFromSuperview();
}

} // namespace vorel

/*
 * Two navigation containers that style their bars once their views load. The first also sends its
 * root through its own push, where an empty stack marks the root, so the screens above it get a
 * back button and the root does not. That button pops through the container and is recognised
 * later by its identifier.
 */
#include "plsdk/core/PLNavigationController.h"

#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/UIColorExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

PLNavigationController::PLNavigationController(std::shared_ptr<UIViewController> root)
    : UINavigationController(nullptr)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The base was given null so that the root is pushed here, by this class's override; the base
    // constructor could not reach it.
    if (root)
        pushViewController(std::move(root), false);
}

void PLNavigationController::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    navigationBar().setTitleColor({ 0, 0, 0, 1 });
    const UIColor line = UIColorExtension::colorWithHexString("#f0f0f0");
    navigationBar().setShadowColor(&line);
    navigationBar().setBarTintColor({ 1, 1, 1, 1 });
}

// The unnamed flag is ignored: even the constructor's false becomes true in the base call.
void PLNavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!controller)
        return;
    // Tested before the base call adds the screen; afterwards the stack would not be empty even
    // for the root.
    if (!viewControllers().empty()) {
        // The item owns the button, so it goes with its screen.
        auto button = std::make_shared<UIButton>(CGRect { 0, 0, 25, 25 });
        button->setIdentifier(backButtonIdentifier);
        button->setImageForState(UIImage::imageNamed("PL_nav_back.png", getBundlePath()), UIControlStateNormal);
        // Popping may free this button with its screen: nothing runs after it.
        button->setTouchUpInside([this](UIButton&) { popViewController(true); });
        controller->navigationItem().setLeftBarButtonItem(UIBarButtonItem::withOwnedCustomView(std::move(button)));
        controller->setHidesBottomBarWhenPushed(true);
    }
    UINavigationController::pushViewController(std::move(controller), true);
}

UIButton* PLNavigationController::backButtonOf(UIViewController* controller)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto& item = controller->navigationItem().leftBarButtonItem();
    // A left item without this identifier, such as one a screen set for itself, gives null. The
    // controller itself must not be null.
    if (!item || !item->customView || item->customView->identifier() != backButtonIdentifier)
        return nullptr;
    return dynamic_cast<UIButton*>(item->customView);
}

void PLBaseNav::viewDidLoad()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Every bar button item of the application, not only this container's.
    UIBarButtonItemAppearance::setTitleColorForState({ 0, 0, 0, 1 }, UIControlStateNormal);
    navigationBar().setBarTintColor({ 1, 1, 1, 1 });
}

} // namespace vorel

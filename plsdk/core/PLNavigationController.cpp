#include "plsdk/core/PLNavigationController.h"

#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/UIColorExtension.h"

namespace vorel {

PLNavigationController::PLNavigationController(std::shared_ptr<UIViewController> root)
    : UINavigationController(nullptr)
{
    if (root)
        pushViewController(std::move(root), false);
}

void PLNavigationController::viewDidLoad()
{
    navigationBar().setTitleColor({ 0, 0, 0, 1 });
    const UIColor line = UIColorExtension::colorWithHexString("#f0f0f0");
    navigationBar().setShadowColor(&line);
    navigationBar().setBarTintColor({ 1, 1, 1, 1 });
}

void PLNavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool)
{
    if (!controller)
        return;
    if (!viewControllers().empty()) {
        auto button = std::make_unique<UIButton>(CGRect { 0, 0, 25, 25 });
        button->setIdentifier("PLNavigationController.back");
        button->setImageForState(UIImage::imageNamed("PL_nav_back.png", getBundlePath()), UIControlStateNormal);
        button->setTouchUpInside([this](UIButton&) { popViewController(true); });
        auto item = std::make_shared<UIBarButtonItem>();
        item->customView = button.get();
        controller->navigationItem().setLeftBarButtonItem(std::move(item));
        controller->setHidesBottomBarWhenPushed(true);
        m_backButtons[controller.get()] = std::move(button);
    }
    UINavigationController::pushViewController(std::move(controller), true);
}

UIButton* PLNavigationController::backButtonOf(const UIViewController* controller) const
{
    auto found = m_backButtons.find(controller);
    return found == m_backButtons.end() ? nullptr : found->second.get();
}

void PLBaseNav::viewDidLoad()
{
    navigationBar().setTitleColor({ 0, 0, 0, 1 });
    navigationBar().setBarTintColor({ 1, 1, 1, 1 });
}

} // namespace vorel

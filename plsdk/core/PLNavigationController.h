// PLNavigationController: the navigation container of the user-centre tabs
// and of the login window: a white bar with black titles and a light grey
// shadow line; every screen pushed above the root gets a back button (the
// bundle image "PL_nav_back.png") that pops it, and hides the bottom bar.
// Pushes are always animated. The swipe back stays allowed although the
// screens carry custom back buttons.
// REQUIRES: main thread only, with the SDK started (PLSdkContext): the back
// button's image comes from its bundle.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

#include <memory>

namespace vorel {

class PLNavigationController : public UINavigationController {
public:
    explicit PLNavigationController(std::shared_ptr<UIViewController> root = nullptr);

    void viewDidLoad() override;
    void pushViewController(std::shared_ptr<UIViewController> controller, bool animated) override;

    static constexpr const char* backButtonIdentifier = "PLNavigationController.back";

    // The back button made for `controller` when it was pushed; null for the
    // root. The screen's bar item owns it.
    static UIButton* backButtonOf(UIViewController* controller);
};

// PLBaseNav: the pay centre's container: a white bar; once it loads, every
// bar button item of the application has black titles. Rotation follows the
// top screen.
class PLBaseNav : public UINavigationController {
public:
    explicit PLBaseNav(std::shared_ptr<UIViewController> root = nullptr)
        : UINavigationController(std::move(root))
    {
    }
    void viewDidLoad() override;
};

} // namespace vorel

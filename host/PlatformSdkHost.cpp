#include "host/PlatformSdkHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/channel/ChannelPlugin.h"
#include "plsdk/core/PLLoginVC.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

// Opaque and key over the whole screen, as the game's own window is on a
// phone, so that the SDK finds it as the top window, with an empty root
// screen the user centre is presented from; where none of the SDK's views is
// hit, the touch belongs to the game.
class SdkOverlayWindow final : public UIWindow {
public:
    SdkOverlayWindow()
        : UIWindow(UIScreen::mainScreen().bounds())
    {
        setIdentifier("PlatformSdkOverlay");
        setOpaque(true);
        setRootViewController(m_root.get());
        makeKeyAndVisible();
    }
    ~SdkOverlayWindow() override { setRootViewController(nullptr); }
    UIView* hitTest(CGPoint point) override
    {
        UIView* hit = UIWindow::hitTest(point);
        return hit == this || hit == m_root->view() ? nullptr : hit;
    }

private:
    std::shared_ptr<UIViewController> m_root = std::make_shared<UIViewController>();
};

} // namespace

PlatformSdkHost::PlatformSdkHost(
    const ApplicationPaths& paths, const std::string& platformBaseUrl, std::optional<double> requestDeadline)
    : m_wallClock(WallClock::createSystem())
{
    VOREL_ASSERT_MAIN_THREAD();
    PlatformSettings settings;
    settings.baseURL = platformBaseUrl;
    if (requestDeadline)
        settings.requestDeadline = *requestDeadline;
    PLSdkContext::start(RunLoop::main(), *m_wallClock, paths, std::move(settings));
    PLSDKResources::setApplicationBundle(paths.bundle());
    m_overlay = std::make_unique<SdkOverlayWindow>();
}

PlatformSdkHost::~PlatformSdkHost()
{
    PLLoginVC::dropShown();
    PLSdkContext::stop();
    m_overlay = nullptr;
    PLSDKResources::setApplicationBundle({});
}

std::unique_ptr<AggregatorChannel> PlatformSdkHost::makeChannel(NotificationCenter& center)
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<ChannelPlugin>(center);
}

} // namespace vorel

// What a platform without a user interface answers: the process's default
// notification centre (the runtime's own notifications go there as well), the
// main screen's facts without a root view, and its display link, a steady
// timer on the main run loop. Every other hook is not built here: it reports
// itself to NotBuiltYet and gives the empty answer.
#include "rt2/iOS/PlayerPlatform.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NotBuiltYet.h"

#include <algorithm>

namespace vorel {

// Subclasses may put another centre here. UIKitPlayerPlatform adds and removes its background
// observer through this method, so both calls must reach the same centre.
NotificationCenter& PlayerPlatform::notificationCenter()
{
    VOREL_ASSERT_MAIN_THREAD();
    return NotificationCenter::defaultCenter();
}

RunLoop& PlayerPlatform::runLoop()
{
    VOREL_ASSERT_MAIN_THREAD();
    return RunLoop::main();
}

ScreenFacts PlayerPlatform::screenFacts() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // A virtual call: a subclass that overrides mainScreenSize() has its size used here without
    // overriding screenFacts(). With the base version the size is 0 by 0, and the call is also
    // reported to NotBuiltYet.
    const Size screen = mainScreenSize();
    ScreenFacts facts;
    // The shorter side becomes the width whichever way the screen is turned: 844 by 390 gives
    // width 390 and height 844. The other facts keep their defaults.
    facts.width = std::min(screen.width, screen.height);
    facts.height = std::max(screen.width, screen.height);
    return facts;
}

// The caller owns the link. It is tied to RunLoop::main() directly, so overriding runLoop() does
// not move it.
std::unique_ptr<DisplayLink> PlayerPlatform::createDisplayLink()
{
    VOREL_ASSERT_MAIN_THREAD();
    return DisplayLink::createSteadyTimer(RunLoop::main());
}

// clang-format off
void PlayerPlatform::enterNativeContext() { notBuiltYet().report("PlayerPlatform::enterNativeContext"); }
void PlayerPlatform::exitNativeContext() { notBuiltYet().report("PlayerPlatform::exitNativeContext"); }
void PlayerPlatform::createRootView() { notBuiltYet().report("PlayerPlatform::createRootView"); }
// Null stands for "no views", so callers have to check before they use the result.
UIView* PlayerPlatform::rootView() { notBuiltYet().report("PlayerPlatform::rootView"); return nullptr; }
void PlayerPlatform::setGLViewContext(NativeContext*) { notBuiltYet().report("PlayerPlatform::setGLViewContext"); }
// The empty value is not all zeros: width and height are 0, but contentScale is 1, so scaling by
// it changes nothing.
PlayerPlatform::ViewMetrics PlayerPlatform::glViewMetrics() const { notBuiltYet().report("PlayerPlatform::glViewMetrics"); return {}; }
void PlayerPlatform::setGLViewTransparent() { notBuiltYet().report("PlayerPlatform::setGLViewTransparent"); }
void PlayerPlatform::setGLViewNeedsLayout() { notBuiltYet().report("PlayerPlatform::setGLViewNeedsLayout"); }
void PlayerPlatform::setNotch(bool) { notBuiltYet().report("PlayerPlatform::setNotch"); }
void PlayerPlatform::addChildView(UIView*) { notBuiltYet().report("PlayerPlatform::addChildView"); }
void PlayerPlatform::offsetForKeyBoard(float, bool) { notBuiltYet().report("PlayerPlatform::offsetForKeyBoard"); }
void PlayerPlatform::createJSConsoleButton(UIView*) { notBuiltYet().report("PlayerPlatform::createJSConsoleButton"); }
void PlayerPlatform::destroyRootView() { notBuiltYet().report("PlayerPlatform::destroyRootView"); }
std::shared_ptr<FPSBoardView> PlayerPlatform::fpsBoardView() { notBuiltYet().report("PlayerPlatform::fpsBoardView"); return nullptr; }
void PlayerPlatform::attachToWindow(UIViewController*) { notBuiltYet().report("PlayerPlatform::attachToWindow"); }
PlayerPlatform::Size PlayerPlatform::mainScreenSize() const { notBuiltYet().report("PlayerPlatform::mainScreenSize"); return {}; }
void PlayerPlatform::setViewFrame(UIViewController*, float, float, float, float) { notBuiltYet().report("PlayerPlatform::setViewFrame"); }
// Answers true, unlike the empty answers around it: false would say that the application is
// inactive.
bool PlayerPlatform::isApplicationActive() const { notBuiltYet().report("PlayerPlatform::isApplicationActive"); return true; }
void PlayerPlatform::swapBuffers(NativeContext&) { notBuiltYet().report("PlayerPlatform::swapBuffers"); }
// Gives the same answer as a platform that has a bundle but lacks the key, so callers need just
// one fallback.
std::optional<std::string> PlayerPlatform::bundleValue(std::string_view) const { notBuiltYet().report("PlayerPlatform::bundleValue"); return std::nullopt; }
// The handler is dropped without being stored, so it does not run on this platform.
void PlayerPlatform::observeDidEnterBackground(std::function<void()>) { notBuiltYet().report("PlayerPlatform::observeDidEnterBackground"); }
void PlayerPlatform::stopObservingDidEnterBackground() { notBuiltYet().report("PlayerPlatform::stopObservingDidEnterBackground"); }
// clang-format on

} // namespace vorel

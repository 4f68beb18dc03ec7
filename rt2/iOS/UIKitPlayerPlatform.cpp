/*
 * Answers the player's platform hooks with real views: a window, a root view holding the GL view,
 * and facts read from the screen and the application. The view hooks depend on createRootView();
 * before it they do nothing or give an empty answer, so the player may call them early. Display
 * links come from one shared screen refresh on the main run loop. Screen facts start from the base
 * class and are then refined with the orientation and with what the root view has recorded.
 */
#include "rt2/iOS/UIKitPlayerPlatform.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartzcore/DisplayLink.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/graphics/GLContext.h"
#include "rt2/iOS/FPSBoardView.h"

namespace vorel {

// The layer is only kept here; it reaches the GL view in createRootView().
UIKitPlayerPlatform::UIKitPlayerPlatform(EAGLDrawable* layer)
    : m_layer(layer)
    , m_window(UIScreen::mainScreen().bounds())
    , m_screenRefresh(RunLoop::main())
{
    VOREL_ASSERT_MAIN_THREAD();
}

UIKitPlayerPlatform::~UIKitPlayerPlatform()
{
    // The observer is registered under `this`, so it must be gone before the object is, or the
    // centre would keep an entry for a dead platform.
    stopObservingDidEnterBackground();
}

void UIKitPlayerPlatform::createRootView()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A second call keeps the existing view and its GL context.
    if (m_rootView)
        return;
    // The window was sized in the constructor; the bounds are read again because the screen may
    // have turned since.
    m_window.setFrame(UIScreen::mainScreen().bounds());
    m_rootView = std::make_unique<VorelRTRootView>(m_scope);
    // The layer goes in before the layout at the end, so that the first layout of the GL view
    // already has it.
    m_rootView->getGLView().setLayer(m_layer);
    m_window.addSubview(m_rootView.get());
    m_rootView->layoutSubviews();
}

void UIKitPlayerPlatform::setGLViewContext(NativeContext* context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_rootView)
        return;
    m_rootView->getGLView().setCtx(context);
    // Lays out at once so that the new context meets a view of the current size. Forgetting a
    // context needs no layout.
    if (context)
        m_rootView->getGLView().layoutSubviews();
}

PlayerPlatform::ViewMetrics UIKitPlayerPlatform::glViewMetrics() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // Without views the answer is 0 by 0 with a content scale of 1.
    if (!m_rootView)
        return {};
    const VorelEAGLView& view = m_rootView->getGLView();
    return { view.bounds().width, view.bounds().height, view.contentScaleFactor() };
}

void UIKitPlayerPlatform::setGLViewTransparent()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rootView)
        m_rootView->getGLView().setOpaque(false);
}

void UIKitPlayerPlatform::setGLViewNeedsLayout()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Lays out immediately instead of marking the view for later, so the new size is in place when
    // this returns.
    if (m_rootView)
        m_rootView->getGLView().layoutSubviews();
}

void UIKitPlayerPlatform::setNotch(bool useNotch)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rootView)
        m_rootView->setNotch(useNotch);
}

void UIKitPlayerPlatform::addChildView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rootView)
        m_rootView->addChildView(view);
}

void UIKitPlayerPlatform::offsetForKeyBoard(float offset, bool keyboardVisible)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rootView)
        m_rootView->offsetForKeyBoard(offset, keyboardVisible);
}

void UIKitPlayerPlatform::createJSConsoleButton(UIView* consoleView)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_rootView)
        m_rootView->jsConsoleCreateButton(consoleView);
}

void UIKitPlayerPlatform::destroyRootView()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The view is told to tear down, but the object is kept, so m_rootView stays set and
    // createRootView() will not make another.
    if (m_rootView)
        m_rootView->destroy();
}

std::shared_ptr<FPSBoardView> UIKitPlayerPlatform::fpsBoardView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_rootView)
        return nullptr;
    // Made on the first call that finds a root view and shared afterwards. The sizes of the GL
    // view and the screen are taken at that moment; later changes do not reach the board from
    // here.
    if (!m_fpsBoardView) {
        const CGRect view = m_rootView->getGLView().frame();
        const CGRect screen = UIScreen::mainScreen().bounds();
        m_fpsBoardView = std::make_shared<FPSBoardView>(
            CGSize { view.width, view.height }, CGSize { screen.width, screen.height });
    }
    return m_fpsBoardView;
}

void UIKitPlayerPlatform::attachToWindow(UIViewController* controller)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The first controller given is kept; a later one does not replace it, though its view may
    // still join the window below.
    if (!m_rootViewController)
        m_rootViewController = controller;
    UIView* view = controller ? controller->viewIfLoaded() : nullptr;
    // viewIfLoaded() does not force a view to load, and a view that already has a superview stays
    // where the host put it.
    if (view && !view->superview())
        m_window.addSubview(view);
    // The window is shown even when there was no view to add.
    m_window.setHidden(false);
}

void UIKitPlayerPlatform::setViewFrame(UIViewController* controller, float x, float y, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* view = controller ? controller->viewIfLoaded() : nullptr;
    if (!view)
        return;
    view->setFrame({ x, y, width, height });
    view->layoutSubviews();
    // The GL view follows in the same call, so glViewMetrics() can be read right afterwards.
    setGLViewNeedsLayout();
}

std::unique_ptr<DisplayLink> UIKitPlayerPlatform::createDisplayLink()
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_screenRefresh.createDisplayLink();
}

std::unique_ptr<DisplayLink> UIKitPlayerPlatform::createAfterFramesLink()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Uses the same ScreenRefresh as createDisplayLink(), so work that must follow the frames is
    // ordered against them rather than run on a timer of its own.
    return m_screenRefresh.createDisplayLink(ScreenRefresh::Order::AfterFrames);
}

PlayerPlatform::Size UIKitPlayerPlatform::mainScreenSize() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect bounds = UIScreen::mainScreen().bounds();
    return { bounds.width, bounds.height };
}

ScreenFacts UIKitPlayerPlatform::screenFacts() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // The base calls the virtual mainScreenSize(), so it already works with the real bounds, put
    // in portrait order.
    ScreenFacts facts = PlayerPlatform::screenFacts();
    switch (UIApplication::sharedApplication().statusBarOrientation()) {
    case UIInterfaceOrientation::PortraitUpsideDown:
        facts.orientation = ScreenOrientation::PortraitUpsideDown;
        break;
    case UIInterfaceOrientation::LandscapeLeft:
        facts.orientation = ScreenOrientation::LandscapeLeft;
        break;
    case UIInterfaceOrientation::LandscapeRight:
        facts.orientation = ScreenOrientation::LandscapeRight;
        break;
    // An unknown orientation counts as portrait.
    default:
        facts.orientation = ScreenOrientation::Portrait;
        break;
    }
    const RootViewScreenFacts& recorded = RootViewScreenFacts::shared();
    // A width of 0 means the root view has not recorded the screen yet; until then the size from
    // the base stands.
    if (recorded.physicalScreenWidth > 0) {
        facts.width = recorded.physicalScreenWidth;
        facts.height = recorded.physicalScreenHeight;
    }
    if (recorded.hasCutout)
        facts.cutoutHeight = recorded.cutoutHeight;
    return facts;
}

void UIKitPlayerPlatform::swapBuffers(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (context.glContext)
        context.glContext->swapBuffers();
}

bool UIKitPlayerPlatform::isApplicationActive() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return UIApplication::sharedApplication().applicationState() == UIApplicationState::Active;
}

std::optional<std::string> UIKitPlayerPlatform::bundleValue(std::string_view key) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found = m_bundleInfo.find(key);
    if (found == m_bundleInfo.end())
        return std::nullopt;
    // The caller gets its own copy of the string, independent of the map.
    return found->second;
}

void UIKitPlayerPlatform::observeDidEnterBackground(std::function<void()> handler)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Drops the earlier observer first, so a second call replaces the handler instead of having
    // both run on one notification.
    stopObservingDidEnterBackground();
    notificationCenter().addObserver(this, UIApplication::didEnterBackgroundNotification, nullptr,
        [handler = std::move(handler)](const Notification&) { handler(); });
    m_observingBackground = true;
}

void UIKitPlayerPlatform::stopObservingDidEnterBackground()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The flag lets the destructor and observeDidEnterBackground() call this without checking
    // whether an observer is registered.
    if (!m_observingBackground)
        return;
    notificationCenter().removeObserver(this, UIApplication::didEnterBackgroundNotification);
    m_observingBackground = false;
}

} // namespace vorel

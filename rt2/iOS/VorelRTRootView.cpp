// The root view's layout: the container follows the safe rectangle, the GL
// view and the child views fill the container.
#include "rt2/iOS/VorelRTRootView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/TextInput.h"

namespace vorel {

namespace {

// Keeps three nested levels in step: this view, a container placed in the adapter's safe
// rectangle, and the GL view and host children that fill the container. Frame, inset, orientation
// and notch changes meet in runLayoutSubViews, which works out the container's frame and passes
// its size down. m_containerViewFrame holds the container's resting place, so a keyboard shift can
// be undone. Host views are held weakly and skipped once gone.
constexpr UIColor consoleButtonColor { 0, 106.f / 255, 178.f / 255, 1 };

// Children of the container have frames relative to it, so only the size is kept: {20, 0, 760,
// 400} becomes {0, 0, 760, 400}.
CGRect sizedLike(CGRect frame)
{
    return { 0, 0, frame.width, frame.height };
}

} // namespace

VorelRTRootView::VorelRTRootView(EAGLContextScope& scope)
    : UIView(UIScreen::mainScreen().bounds())
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect screen = UIScreen::mainScreen().bounds();
    m_adapter.update(false);
    m_containerViewFrame = m_adapter.containerFrame(screen);
    m_containerView = std::make_unique<UIView>(m_containerViewFrame);
    addSubview(m_containerView.get());
    m_eglView = std::make_unique<VorelEAGLView>(sizedLike(m_containerViewFrame), scope);
    m_containerView->addSubview(m_eglView.get());
    NotificationCenter::defaultCenter().addObserver(this, UIApplication::didChangeStatusBarFrameNotification, nullptr,
        [this](auto&&...) { onOrientationChanged(); });
    m_observing = true;
}

VorelRTRootView::~VorelRTRootView()
{
    destroy();
    // The host's views can outlive this one, so those still alive are detached while the container
    // still exists.
    for (const WeakPtr<UIView>& view : m_views) {
        if (UIView* child = view.get())
            child->removeFromSuperview();
    }
    if (UIView* console = m_jsConsoleView.get())
        console->removeFromSuperview();
}

void VorelRTRootView::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_observing)
        NotificationCenter::defaultCenter().removeObserver(this);
    m_observing = false;
    m_eglView->destroy();
}

void VorelRTRootView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (frame == this->frame())
        return;
    // Makes the next layout pass run even when the adapter reports no change.
    m_frameChanged = true;
    UIView::setFrame(frame);
    // Computed after the base class has taken the frame, because bounds() must already be the new
    // ones.
    m_fullScreen = convertRectToWindow(bounds()) == UIScreen::mainScreen().bounds();
}

void VorelRTRootView::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    runLayoutSubViews(false);
}

void VorelRTRootView::safeAreaInsetsDidChange()
{
    VOREL_ASSERT_MAIN_THREAD();
    runLayoutSubViews(true);
}

void VorelRTRootView::onOrientationChanged()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_fullScreen)
        return;
    setFrame(UIScreen::mainScreen().bounds());
    // Forced, because setFrame() returns early and marks nothing when the screen bounds are the
    // same, although the safe rectangle may differ.
    runLayoutSubViews(true);
}

void VorelRTRootView::runLayoutSubViews(bool force)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Comes before the early return so that the adapter is refreshed on each pass. The argument is
    // false only for a full-screen view that may not use the notch.
    const bool changed = m_adapter.update(!m_fullScreen || m_useNotch);
    if (!changed && !m_frameChanged && !force)
        return;
    m_frameChanged = false;
    // The adapter is given window coordinates, while the container's frame is relative to this
    // view, hence the conversion there and back.
    const CGRect frame = convertRectFromWindow(m_adapter.containerFrame(convertRectToWindow(bounds())));
    // Compared with the resting frame, not the container's current one, so a pass that finds the
    // same rectangle leaves a keyboard shift in place.
    if (frame != m_containerViewFrame) {
        m_containerViewFrame = frame;
        NativeContext* context = m_eglView->getCtx();
        if (context && context->textInput)
            context->textInput->hide();
        m_containerView->setFrame(frame);
        m_eglView->setFrame(sizedLike(frame));
        for (const WeakPtr<UIView>& view : m_views) {
            if (UIView* child = view.get())
                child->setFrame(sizedLike(frame));
        }
    }
    if (UIView* console = m_jsConsoleView.get())
        console->setFrame(bounds());
}

void VorelRTRootView::setNotch(bool useNotch)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (useNotch == m_useNotch)
        return;
    m_useNotch = useNotch;
    runLayoutSubViews(true);
}

void VorelRTRootView::addChildView(UIView* view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!view)
        return;
    view->setFrame(sizedLike(m_containerView->frame()));
    std::erase_if(m_views, [](const WeakPtr<UIView>& added) { return !added; });
    m_views.push_back(view->weakPtr());
    m_containerView->addSubview(view);
}

void VorelRTRootView::offsetForKeyBoard(float offset, bool keyboardVisible)
{
    VOREL_ASSERT_MAIN_THREAD();
    const float d = offset - convertRectToWindow(m_containerView->frame()).y;
    // Both branches start from m_containerViewFrame and leave it unchanged, so hiding the keyboard
    // puts the container back where the last layout placed it.
    if (d < 0 && keyboardVisible)
        m_containerView->setFrame(m_containerViewFrame.offsetBy(0, d));
    else
        m_containerView->setFrame(m_containerViewFrame);
}

void VorelRTRootView::jsConsoleCreateButton(UIView* consoleView)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_jsConsoleButton)
        return;
    m_jsConsoleButton = std::make_unique<UIButton>(CGRect { 0, 0, 100, 100 });
    UIButton& button = *m_jsConsoleButton;
    button.setIdentifier("JSConsole");
    button.setBackgroundColor(consoleButtonColor);
    button.setBorder(1, { 0, 0, 0, 1 });
    button.setCornerRadius(15);
    button.setTitle("JSConsole");
    button.setFontSize(15);
    button.setTouchUpInside([this](UIButton&) { onJsConsoleButton(); });
    button.setPanHandler(
        [this](UIButton& pannedButton, CGPoint translation) { jsConsoleAction(pannedButton, translation); });
    // Measured once title and font size are set, since both decide the label's size. A label of 80
    // by 18 gives a button of 140 by 33.
    const CGSize label = button.titleLabelSize();
    button.setFrame({ 0, 0, label.width + 60, label.height + 15 });
    if (consoleView) {
        m_jsConsoleView = consoleView->weakPtr();
        consoleView->setFrame(bounds());
        consoleView->setHidden(true);
        addSubview(consoleView);
    }
    // Added after the console so that it lies above it and can still be tapped to hide it. The
    // move to the corner needs a superview and therefore comes last.
    addSubview(&button);
    jsConsoleMoveButtonToCorner();
}

void VorelRTRootView::jsConsoleMoveButtonToCorner()
{
    VOREL_ASSERT_MAIN_THREAD();
    UIButton* button = m_jsConsoleButton.get();
    if (!button || !button->superview())
        return;
    const CGRect super = button->superview()->frame();
    CGRect frame = button->frame();
    // In an 800 by 400 superview, a 140 by 33 button lands at x 635, y 352.
    frame.x = super.width - frame.width - 25;
    frame.y = super.height - frame.height - 15;
    button->setFrame(frame);
}

void VorelRTRootView::jsConsoleAction(UIButton& button, CGPoint translation)
{
    const CGPoint center = button.center();
    button.setCenter({ center.x + translation.x, center.y + translation.y });
}

void VorelRTRootView::onJsConsoleButton()
{
    if (UIView* console = m_jsConsoleView.get())
        console->setHidden(!console->isHidden());
}

} // namespace vorel

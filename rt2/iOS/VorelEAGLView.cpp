// The GL view: drawable storage on layout, resize on frame changes, touches
// to the touch tracker.
#include "rt2/iOS/VorelEAGLView.h"

#include "platform/uikit/UIScreen.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/core/NativeContext.h"
#include "rt2/core/TextInput.h"
#include "rt2/core/TouchSystem.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/EAGLContextScope.h"

#include <algorithm>

namespace vorel {

VorelEAGLView::VorelEAGLView(CGRect frame, EAGLContextScope& scope)
    : UIView(frame)
    , m_scope(scope)
{
    VOREL_ASSERT_MAIN_THREAD();
    setupSurface();
    m_contentScale = UIScreen::mainScreen().nativeScale();
    m_available = true;
}

bool VorelEAGLView::setupSurface()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The drawable keeps no retained backing: each frame is drawn whole, RGBA8.
    m_opaque = true;
    return true;
}

// Scale and width are each cut to whole numbers before multiplying: scale 2 and width 375.5 give
// 750, not 751.
int32_t VorelEAGLView::getWidth() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return int32_t(m_contentScale) * int32_t(bounds().width);
}

int32_t VorelEAGLView::getHeight() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return int32_t(m_contentScale) * int32_t(bounds().height);
}

void VorelEAGLView::setFrame(CGRect newFrame)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect oldFrame = frame();
    if (newFrame == oldFrame)
        return;
    UIView::setFrame(newFrame);
    // Both sides must change (a rotation); a change of one alone is not a resize.
    if (!m_nctx || int32_t(oldFrame.width) == int32_t(newFrame.width)
        || int32_t(oldFrame.height) == int32_t(newFrame.height))
        return;
    // The metrics change before "onResize" is called, so a script that reads them in its handler
    // gets the new size.
    ScreenMetrics::setViewSize(newFrame.width, newFrame.height, m_contentScale);
    if (m_nctx->nativeObject)
        callJSWithInts(m_nctx->nativeObject.get(), "onResize", int32_t(newFrame.width), int32_t(newFrame.height));
}

void VorelEAGLView::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A view without area has no storage to give; setCtx() and a nonzero frame must both come
    // before a layout that attaches any.
    if (!m_available || !m_nctx || !m_nctx->glContext || frame().width == 0 || frame().height == 0)
        return;
    auto* screen = dynamic_cast<iOSGLContext*>(m_nctx->glContext.get());
    if (!screen)
        return;
    // Only the view's own layer is sized here; a given layer keeps its size. A width of 0.5 passes
    // the zero test above but is 0 in whole pixels, hence the minimum of 1.
    if (!m_layer)
        m_headlessLayer.setSize(std::max(getWidth(), 1), std::max(getHeight(), 1));
    m_scope.enterNativeContext();
    // GL calls act on the current context, so the screen context is made current before its
    // storage is attached.
    screen->makeCurrent();
    screen->attachDrawableStorage(layer());
    m_scope.exitNativeContext();
}

// Clearing the context also stops touches and resize events, as each handler checks it first.
void VorelEAGLView::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_available = false;
    m_nctx = nullptr;
}

void VorelEAGLView::touchesBegan(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    handleTouches(TouchPhase::Began, touches);
}

void VorelEAGLView::touchesMoved(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    handleTouches(TouchPhase::Moved, touches);
}

void VorelEAGLView::touchesEnded(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    handleTouches(TouchPhase::Ended, touches);
}

void VorelEAGLView::touchesCancelled(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    handleTouches(TouchPhase::Cancelled, touches);
}

// Nothing is rounded here, unlike in getWidth(): at scale 3 a touch at (10, 20.5) is added as (30,
// 61.5).
void convertTouches(TouchBatch& batch, const std::vector<UITouch>& touches, float scale)
{
    for (const UITouch& touch : touches)
        batch.add(touch.identifier, touch.location.x * scale, touch.location.y * scale, touch.timestamp);
}

void VorelEAGLView::handleTouches(TouchPhase phase, const std::vector<UITouch>& touches)
{
    if (!m_nctx || !m_nctx->touchSystem)
        return;
    // Each enter needs its exit at the end, so no case below may return early.
    m_scope.enterNativeContext();
    TouchBatch batch;
    convertTouches(batch, touches, m_contentScale);
    TouchSystem& tracker = *m_nctx->touchSystem;
    switch (phase) {
    case TouchPhase::Began:
        // A new touch on the game closes the text input before the tracker sees the touch; in
        // KeyboardBar mode the input stays open.
        if (m_nctx->textInput && m_nctx->textInput->mode() != TextInput::Mode::KeyboardBar)
            m_nctx->textInput->hide();
        tracker.began(batch);
        break;
    case TouchPhase::Moved:
        tracker.moved(batch);
        break;
    case TouchPhase::Ended:
        tracker.ended(batch);
        break;
    case TouchPhase::Cancelled:
        tracker.cancelled(batch);
        break;
    }
    m_scope.exitNativeContext();
}

} // namespace vorel

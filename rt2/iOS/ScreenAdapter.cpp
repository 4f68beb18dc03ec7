// The safe rectangle: only devices with a home indicator (a bottom inset)
// have a cut-out, on the side the status bar's orientation names.
#include "rt2/iOS/ScreenAdapter.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

namespace vorel {

// Made on first use with a width of 0, which update() takes as "not yet recorded".
RootViewScreenFacts& RootViewScreenFacts::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static RootViewScreenFacts facts;
    return facts;
}

ScreenAdapter::ScreenAdapter()
    : m_safeRect(UIScreen::mainScreen().bounds())
{
    VOREL_ASSERT_MAIN_THREAD();
}

bool ScreenAdapter::update(bool useCutout)
{
    VOREL_ASSERT_MAIN_THREAD();
    CGRect rect = UIScreen::mainScreen().bounds();
    UIApplication& application = UIApplication::sharedApplication();
    const UIInterfaceOrientation orientation = application.statusBarOrientation();
    const bool portrait
        = orientation == UIInterfaceOrientation::Portrait || orientation == UIInterfaceOrientation::PortraitUpsideDown;
    RootViewScreenFacts& facts = RootViewScreenFacts::shared();
    // Recorded by the first update only, and turned to portrait order: in landscape, bounds of 844
    // by 390 are stored as width 390 and height 844. Later rotations leave the stored size alone.
    if (facts.physicalScreenWidth == 0) {
        facts.physicalScreenWidth = portrait ? rect.width : rect.height;
        facts.physicalScreenHeight = portrait ? rect.height : rect.width;
    }
    const UIEdgeInsets insets = application.windowSafeAreaInsets();
    if (insets.bottom > 0) {
        bool hasSide = true;
        float cut = 0;
        switch (orientation) {
        case UIInterfaceOrientation::Portrait:
        case UIInterfaceOrientation::PortraitUpsideDown:
            cut = insets.top;
            // Both lines are needed to keep the bottom edge in place: with bounds of 390 by 844
            // and a top inset of 47, y becomes 47 and the height 797.
            if (!useCutout) {
                rect.y += cut;
                rect.height -= cut;
            }
            break;
        // The cut-out is on the left here, so the origin moves right by the inset and the width
        // shrinks by as much.
        case UIInterfaceOrientation::LandscapeRight:
            cut = insets.left;
            if (!useCutout) {
                rect.x += cut;
                rect.width -= cut;
            }
            break;
        // The cut-out is on the right, so only the width shrinks and x stays.
        case UIInterfaceOrientation::LandscapeLeft:
            cut = insets.right;
            if (!useCutout)
                rect.width -= cut;
            break;
        // An orientation that names no side leaves the full bounds and the cut-out facts
        // untouched.
        default:
            hasSide = false;
            break;
        }
        // When useCutout is false the rectangle already leaves out the strip, so the facts are not
        // written.
        if (hasSide && useCutout) {
            facts.hasCutout = true;
            facts.cutoutHeight = cut;
        }
    }
    if (rect == m_safeRect)
        return false;
    m_safeRect = rect;
    return true;
}

CGRect ScreenAdapter::containerFrame(CGRect rect) const
{
    VOREL_ASSERT_MAIN_THREAD();
    CGRect common;
    return intersectRects(m_safeRect, rect, common) ? common : rect;
}

} // namespace vorel

// UIApplication: the application's state the runtime reads and sets: the idle
// timer switch (keep-screen-on), the status-bar orientation and the safe-area
// insets of its first window. Changing the orientation posts
// didChangeStatusBarFrameNotification on the default notification centre.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"

#include <cstdint>

namespace vorel {

enum class UIInterfaceOrientation : int32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

class UIApplication {
public:
    static constexpr const char* didChangeStatusBarFrameNotification
        = "UIApplicationDidChangeStatusBarFrameNotification";

    static UIApplication& sharedApplication();

    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }

    UIInterfaceOrientation statusBarOrientation() const { return m_orientation; }
    // Stores the orientation and posts the frame change when it differs.
    void setStatusBarOrientation(UIInterfaceOrientation orientation);

    // The safe-area insets of the application's first window.
    UIEdgeInsets windowSafeAreaInsets() const { return m_safeAreaInsets; }
    void setWindowSafeAreaInsets(UIEdgeInsets insets) { m_safeAreaInsets = insets; }

    // Portrait, no insets, idle timer on.
    void reset();

private:
    bool m_idleTimerDisabled { false };
    UIInterfaceOrientation m_orientation { UIInterfaceOrientation::Portrait };
    UIEdgeInsets m_safeAreaInsets;
};

} // namespace vorel

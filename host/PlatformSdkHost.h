// PlatformSdkHost: the game platform's SDK in the host. It starts the SDK on
// the main run loop against the platform API at a base URL, with the host's
// bundle (its "PL.plist", "Info.plist" and "PLSDK.bundle") and data folder,
// and puts a window over the game for the SDK's floating views (the helper
// button joins the top window), through which touches that hit none of its
// views go on to the game. It makes the channel plug-in the aggregation
// library drives. Destroying it closes an open login window and stops the
// SDK.
// REQUIRES: main thread only; made after the game's window, so that the
// SDK's window lies above it.
#pragma once

#include "platform/foundation/ApplicationPaths.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UIWindow.h"

#include <memory>
#include <optional>
#include <string>

namespace vorel {

class AggregatorChannel;
class NotificationCenter;

class PlatformSdkHost {
public:
    // `requestDeadline`: seconds any platform request may take in all;
    // nullopt: the SDK's own.
    PlatformSdkHost(
        const ApplicationPaths& paths, const std::string& platformBaseUrl, std::optional<double> requestDeadline);
    ~PlatformSdkHost();
    PlatformSdkHost(const PlatformSdkHost&) = delete;
    PlatformSdkHost& operator=(const PlatformSdkHost&) = delete;

    // The channel plug-in, posting on `center`.
    std::unique_ptr<AggregatorChannel> makeChannel(NotificationCenter& center);
    // The key window over the game's that the SDK's floating views go on.
    UIWindow& overlayWindow() { return *m_overlay; }

private:
    std::unique_ptr<WallClock> m_wallClock;
    std::unique_ptr<UIWindow> m_overlay;
};

} // namespace vorel

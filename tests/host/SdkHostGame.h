// What the host tests of the SDK's screens share: a game page that draws
// green frames, the headless host's options over it, the SDK started on the
// host's run loop, the window the SDK's overlays go on over it, and reading
// the screenshot at a view.
#pragma once

#include "host/HostOptions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WallClock.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/PlatformSettings.h"
#include "plsdk/core/ShareVale.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vorel::test {

// The game: green frames; the console says "<tag>: drawing" at the first.
inline void writeGreenGamePage(const std::filesystem::path& folder, const std::string& tag)
{
    writeFile(folder / "index.html", "<!DOCTYPE html><html><body><script src=\"game.js\"></script></body></html>");
    writeFile(folder / "game.js",
        R"JS(
window.addEventListener('load', function () {
    var canvas = document.createElement('canvas');
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    document.body.appendChild(canvas);
    var gl = canvas.getContext('webgl');
    var told = false;
    function frame() {
        gl.clearColor(0.0, 0.6, 0.0, 1.0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        if (!told) {
            told = true;
            console.log(')JS"
            + tag + R"JS(: drawing');
        }
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
});
)JS");
}

// The host's own bundle, beside the host program.
inline std::filesystem::path sdkHostBundle()
{
    return std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle";
}

// The headless host over the green game page written to `dir`/"page" (its
// console tagged `tag`), with its data in `dir`/"data" and the host's own
// bundle; `screenshot`: the last frame goes to `dir`/"shot.png".
inline HostOptions sdkHostOptions(const TempDir& dir, const std::string& tag, bool screenshot)
{
    writeGreenGamePage(dir.path() / "page", tag);
    HostOptions options;
    options.headless = true;
    options.frames = 3600; // only a bound for a broken run
    options.dataFolder = (dir.path() / "data").string();
    options.entryUrl = (dir.path() / "page").string();
    options.bundleFolder = sdkHostBundle().string();
    if (screenshot)
        options.screenshotPath = (dir.path() / "shot.png").string();
    options.memoryEventsPath = quietMemoryEvents();
    return options;
}

struct Rgb {
    int r, g, b;
};

// The screenshot's colour at a pixel; -1s outside it.
inline Rgb pixel(const Screenshot& shot, int x, int y)
{
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return { -1, -1, -1 };
    const uint8_t* p = &shot.pixels[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
    return { p[0], p[1], p[2] };
}
inline Rgb pixel(const Screenshot& shot, CGPoint point)
{
    return pixel(shot, int(point.x), int(point.y));
}

// Whether the pixel at (x, y) is ink: darker than `below` in every channel
// (text on the SDK's white cards).
inline bool isInk(const Screenshot& shot, int x, int y, int below)
{
    const Rgb p = pixel(shot, x, y);
    return p.r >= 0 && p.r < below && p.g < below && p.b < below;
}

// The box of the ink in `rect` (the screenshot's pixels); empty when none.
inline CGRect inkBox(const Screenshot& shot, CGRect rect, int below = 200)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
        for (int x = int(rect.x); x < int(rect.x + rect.width); ++x) {
            if (!isInk(shot, x, y, below))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    return { float(left), float(top), float(right - left + 1), float(bottom - top + 1) };
}

// The lines of text shown in `rect`: the bands of pixel rows holding ink,
// apart from one another by rows without any.
inline int inkLines(const Screenshot& shot, CGRect rect, int below = 200)
{
    int lines = 0;
    bool inLine = false;
    for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
        bool ink = false;
        for (int x = int(rect.x); x < int(rect.x + rect.width) && !ink; ++x)
            ink = isInk(shot, x, y, below);
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

// The middle of a view in its window's points.
inline CGPoint centreInWindow(const UIView& view)
{
    const CGRect frame = view.convertRectToWindow(view.bounds());
    return { frame.x + frame.width / 2, frame.y + frame.height / 2 };
}

// Starts the SDK on the host's run loop against the platform API at
// `baseURL`, with the host's bundle and its data in `dir`/"sdk-data".
inline void startSdkInHost(WallClock& wallClock, const TempDir& dir, const std::string& baseURL)
{
    PlatformSettings settings;
    settings.baseURL = baseURL;
    PLSdkContext::start(
        RunLoop::main(), wallClock, ApplicationPaths(sdkHostBundle(), dir.path() / "sdk-data"), settings);
    PLSDKResources::setApplicationBundle(sdkHostBundle());
}

// An opaque key window over the game showing `screen`'s view, as the SDK's
// screens are shown in a window of their own.
inline std::unique_ptr<UIWindow> sdkWindowShowing(UIViewController& screen)
{
    auto window = std::make_unique<UIWindow>(UIScreen::mainScreen().bounds());
    window->setOpaque(true);
    window->makeKeyAndVisible();
    window->addSubview(screen.view());
    return window;
}

// The SDK started in the host for the player "player8" with a navigation
// container shown in an SDK window over the game; closing it (or going)
// takes both away and stops the SDK.
class SdkNavigationInHost {
public:
    SdkNavigationInHost() = default;
    SdkNavigationInHost(const SdkNavigationInHost&) = delete;
    SdkNavigationInHost& operator=(const SdkNavigationInHost&) = delete;
    ~SdkNavigationInHost() { close(); }

    // `makeNavigation` runs once the SDK has started.
    void open(WallClock& wallClock, const TempDir& dir, const std::string& baseURL,
        const std::function<std::shared_ptr<UINavigationController>()>& makeNavigation)
    {
        startSdkInHost(wallClock, dir, baseURL);
        ShareVale::sharedInstance().setUserName("player8");
        m_navigation = makeNavigation();
        m_window = sdkWindowShowing(*m_navigation);
        m_started = true;
    }
    void close()
    {
        m_navigation.reset();
        m_window.reset();
        if (!m_started)
            return;
        m_started = false;
        PLSdkContext::stop();
        PLSDKResources::setApplicationBundle({});
    }
    UINavigationController& navigation() { return *m_navigation; }
    UIWindow& window() { return *m_window; }

private:
    std::shared_ptr<UINavigationController> m_navigation;
    std::unique_ptr<UIWindow> m_window;
    bool m_started { false };
};

// The full-screen window the SDK's overlays go on, as the game's own window
// would be on a phone: opaque and key, and where none of its views is hit,
// touches go on to the game.
class OverlayWindow final : public UIWindow {
public:
    explicit OverlayWindow(CGRect frame)
        : UIWindow(frame)
    {
        setOpaque(true);
        makeKeyAndVisible();
    }
    UIView* hitTest(CGPoint point) override
    {
        UIView* hit = UIWindow::hitTest(point);
        return hit == this ? nullptr : hit;
    }
};

} // namespace vorel::test

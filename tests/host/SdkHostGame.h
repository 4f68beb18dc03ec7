// What the host tests of the SDK's screens share: a game page that draws
// green frames, and the window the SDK's overlays go on over it.
#pragma once

#include "platform/uikit/UIWindow.h"
#include "tests/support/TempDir.h"

#include <filesystem>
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

// WebKitModule: WebKitGTK, loaded into the process the first time a web view
// needs it. It lives in a plug-in (vorel_platform_webkit_gtk.so) looked for
// beside the executable first (an installed program), then where this build
// put it (the build tree's programs and tests). Once loaded it stays loaded.
// Without a display, or when no module loads (each failure is logged), web
// views fall back to showing addresses.
// REQUIRES: main thread only.
#pragma once

#include "platform/webkit/WebKitView.h"

#include <memory>
#include <string>
#include <vector>

namespace vorel {

class WebKitModule {
public:
    // Whether web views render with WebKit: DISPLAY names a display, the
    // module loaded and GTK opened that display. Decided on the first call,
    // which loads the module only when DISPLAY is set.
    static bool hasDisplay();
    // REQUIRES: hasDisplay(). `observer` is borrowed and outlives the view.
    static std::unique_ptr<WebKitView> makeView(WebKitViewObserver& observer, CGSize size);
    // Keeps GTK's main context iterated from the main run loop for as long as
    // the returned token lives. REQUIRES: hasDisplay().
    static std::shared_ptr<void> keepIterating();

    // Where the module is looked for, in order.
    static std::vector<std::string> searchPaths();
    // The table of the first of `paths` that loads and offers a table of this
    // build's version, or null. A path that does not exist is passed over;
    // one that fails to load or offers no usable table is logged. The module
    // whose table is returned stays loaded.
    static const WebKitModuleTable* load(const std::vector<std::string>& paths);
};

} // namespace vorel

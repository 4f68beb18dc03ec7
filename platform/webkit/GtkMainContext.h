// GtkMainContext: GTK in this process, for the web views' WebKit. GTK starts
// once, on the display DISPLAY names when it is first asked; without one the
// web views fetch instead of rendering. While a web view uses WebKit, a timer
// of the main run loop iterates GTK's main context, so WebKit's work (loads,
// painting, its processes' messages) runs inside our loop, never a loop of
// GTK's own.
// REQUIRES: main thread only.
#pragma once

#include <memory>

namespace vorel {

class GtkMainContext {
public:
    // Whether GTK has a display (started on first call).
    static bool hasDisplay();
    // Keeps GTK's main context iterated from the main run loop for as long as
    // the returned token lives. REQUIRES: hasDisplay().
    static std::shared_ptr<void> keepIterating();
    // Runs the GTK work that is ready now (a bounded number of dispatches).
    static void iterate();
};

} // namespace vorel

// GtkMainContext: GTK in this process, for the web views' WebKit. GTK starts
// once, on the display DISPLAY names, when it is first asked. The program
// iterates GTK's main context from its own run loop while a web view uses
// WebKit, so WebKit's work (loads, painting, its processes' messages) runs
// inside the program's loop, never a loop of GTK's own.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class GtkMainContext {
public:
    // Whether GTK has a display (started on the first call).
    static bool start();
    // Runs the GTK work that is ready now (a bounded number of dispatches).
    static void iterate();
};

} // namespace vorel

// ViewFromXib: a view made from the SDK bundle's layout file named after its
// class ("<class>.json"); the view wanted is the file's last top-level view.
// The SDK's own view classes are registered for layout files here.
// REQUIRES: main thread only, with the SDK started (PLSdkContext): the bundle
// is its application bundle's.
#pragma once

#include "platform/uikit/UILayout.h"

#include <memory>
#include <string>

namespace vorel {

struct ViewFromXib {
    // The layout of "<className>.json" in the SDK bundle (getBundlePath()),
    // wired to `owner`; a file that does not load is logged.
    static Result<std::unique_ptr<UILayout>> load(const std::string& className, UILayoutOwner* owner);

    // The view "<className>.json" makes of itself: its last top-level view,
    // a `View` that owns the file's outlets and actions (all of them filled),
    // kept with the layout. A file that does not load, or whose last view is
    // another class, is logged, with the error in `error`.
    template <typename View> static std::shared_ptr<View> loadView(const std::string& className, std::string& error)
    {
        Result<std::unique_ptr<UILayout>> layout = loadOwnedByView(className);
        auto* view = layout ? dynamic_cast<View*>((*layout)->lastTopLevelView()) : nullptr;
        if (!view) {
            error = layout ? className + ": the layout's last view is no " + className : layout.status().message();
            if (layout)
                logError(error);
            return nullptr;
        }
        return std::shared_ptr<View>(std::shared_ptr<UILayout>(std::move(*layout)), view);
    }
    // Makes the SDK's view classes known to layout files (once).
    static void registerClasses();

private:
    static Result<std::unique_ptr<UILayout>> loadOwnedByView(const std::string& className);
    static void logError(const std::string& error);
};

} // namespace vorel

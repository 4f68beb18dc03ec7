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
    // The layout of "<className>.json" in the SDK bundle (getBundlePath()), wired to `owner`;
    // null, with the error logged and in `error`, when it does not load.
    static std::unique_ptr<UILayout> load(const std::string& className, UILayoutOwner* owner, std::string& error);
    // Makes the SDK's view classes known to layout files (once).
    static void registerClasses();
};

} // namespace vorel

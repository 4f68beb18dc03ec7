// The user centre's layout files in the SDK bundle: cell nibs by name, the
// scenes of its storyboard "PLSuTabBarVC", and the user centre's own view
// classes that those files name.
// REQUIRES: the SDK's run-loop thread.
#pragma once

#include "platform/uikit/UILayout.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vorel {

struct PLUcenterNibs {
    static constexpr const char* storyboardName = "PLSuTabBarVC";

    // "<SDK bundle>/<name>.json".
    static std::filesystem::path nibPath(const std::string& name);
    // The scene `identifier` of the storyboard wired to `owner`; null (logged) when it does not load.
    static std::unique_ptr<UILayout> loadScene(const std::string& identifier, UILayoutOwner& owner);
    // Registers the user centre's view classes with the layout files' class
    // registry ("PLShowLabel", "PLSuBangView", "PLSuJieView"); once, however
    // often it is called. loadScene calls it; a view loading its own nib
    // calls it first.
    static void registerClasses();
};

} // namespace vorel

// The user centre's layout files in the SDK bundle: cell nibs by name and
// the scenes of its storyboard "PLSuTabBarVC".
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
};

} // namespace vorel

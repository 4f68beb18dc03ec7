#include "plsdk/ucenter/PLUcenterNibs.h"

#include "plsdk/core/NSStringURLEncode.h"
#include "rt2/base/Log.h"

namespace vorel {

std::filesystem::path PLUcenterNibs::nibPath(const std::string& name)
{
    return getBundlePath() / (name + ".json");
}

std::unique_ptr<UILayout> PLUcenterNibs::loadScene(const std::string& identifier, UILayoutOwner& owner)
{
    std::string error;
    auto layout = UILayout::loadScene(nibPath(storyboardName), identifier, &owner, error);
    if (!layout)
        log(LogLevel::Error, "PLUcenterNibs: %s", error.c_str());
    return layout;
}

} // namespace vorel

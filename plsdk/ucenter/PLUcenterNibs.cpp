/*
 * Turns names into paths of layout files and builds scenes from the storyboard's file. A scene
 * names its view classes as strings, so they are registered before it is loaded. A failed load is
 * logged and comes back as null, which the caller has to check.
 */
#include "plsdk/ucenter/PLUcenterNibs.h"

#include "platform/uikit/UIViewClassRegistry.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/ucenter/PLShowLabel.h"
#include "plsdk/ucenter/PLSuBangView.h"
#include "plsdk/ucenter/PLSuJieView.h"
#include "rt2/base/Log.h"

namespace vorel {

std::filesystem::path PLUcenterNibs::nibPath(const std::string& name)
{
    return getBundlePath() / (name + ".json");
}

std::unique_ptr<UILayout> PLUcenterNibs::loadScene(const std::string& identifier, UILayoutOwner& owner)
{
    registerClasses();
    auto layout = UILayout::loadScene(nibPath(storyboardName), identifier, &owner);
    if (!layout) {
        log(LogLevel::Error, "PLUcenterNibs: %s", layout.status().message().c_str());
        return nullptr;
    }
    return std::move(*layout);
}

void PLUcenterNibs::registerClasses()
{
    // The lambda is the initialiser of a static, so it runs on the first call and later calls skip
    // it.
    static const bool registered = [] {
        UIViewClassRegistry& registry = UIViewClassRegistry::shared();
        registry.registerClass("PLShowLabel", [] { return std::make_unique<PLShowLabel>(); });
        registry.registerClass("PLSuBangView", [] { return std::make_unique<PLSuBangView>(); });
        registry.registerClass("PLSuJieView", [] { return std::make_unique<PLSuJieView>(); });
        return true;
    }();
    (void)registered;
}

} // namespace vorel

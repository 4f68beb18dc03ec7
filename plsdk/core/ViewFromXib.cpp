/*
 * Turns the name of a view class into a loaded layout. Both loaders register the SDK's view
 * classes, read the JSON file of that name under getBundlePath(), log a failure and still return
 * the result, so the caller keeps the error. They differ in who receives the outlets: load passes
 * on the caller's owner, while loadOwnedByView passes none and serves the loadView template, which
 * then picks the last top-level view.
 */
#include "plsdk/core/ViewFromXib.h"

#include "platform/uikit/UIViewClassRegistry.h"
#include "platform/webkit/WKWebView.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLLoginPages.h"
#include "plsdk/core/PLLoginRzView.h"
#include "plsdk/core/PLLoginWebView.h"
#include "plsdk/core/PLProgressDP.h"
#include "plsdk/core/PLQuickLoginView.h"
#include "plsdk/core/PLSmsCodeButton.h"
#include "plsdk/core/PLSuForgetView.h"
#include "plsdk/core/PLSubView.h"
#include "plsdk/core/TSQImageTitleBtn.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void ViewFromXib::registerClasses()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The static's initializer runs on the first call and later calls skip it, so each loader can
    // call this freely. A view class that a layout file names needs its entry here, under the same
    // string.
    static const bool registered = [] {
        UIViewClassRegistry& registry = UIViewClassRegistry::shared();
        registry.registerClass("TSQImageTitleBtn", [] { return std::make_unique<TSQImageTitleBtn>(); });
        registry.registerClass("PLProgressDP", [] { return std::make_unique<PLProgressDP>(); });
        registry.registerClass("PLSmsCodeButton", [] { return std::make_unique<PLSmsCodeButton>(); });
        registry.registerClass("PLSuForgetView", [] { return std::make_unique<PLSuForgetView>(); });
        registry.registerClass("PLPhoneLoginView", [] { return std::make_unique<PLPhoneLoginView>(); });
        registry.registerClass("PLPwdLoginView", [] { return std::make_unique<PLPwdLoginView>(); });
        registry.registerClass("PLRandomLoginView", [] { return std::make_unique<PLRandomLoginView>(); });
        registry.registerClass("PLLoginRzView", [] { return std::make_unique<PLLoginRzView>(); });
        registry.registerClass("PLLoginWebView", [] { return std::make_unique<PLLoginWebView>(); });
        registry.registerClass("PLQuickLoginView", [] { return std::make_unique<PLQuickLoginView>(); });
        registry.registerClass("PLSubView", [] { return std::make_unique<PLSubView>(); });
        registry.registerClass("WKWebView", [] { return std::make_unique<WKWebView>(); });
        return true;
    }();
    (void)registered;
}

Result<std::unique_ptr<UILayout>> ViewFromXib::load(const std::string& className, UILayoutOwner* owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    registerClasses();
    auto layout = UILayout::loadNib(getBundlePath() / (className + ".json"), owner);
    if (!layout)
        logError(layout.status().message());
    return layout;
}

Result<std::unique_ptr<UILayout>> ViewFromXib::loadOwnedByView(const std::string& className)
{
    // loadView comes here without passing through load, so the classes are registered on this path
    // too, before the file is read.
    registerClasses();
    auto layout = UILayout::loadViewNib(getBundlePath() / (className + ".json"));
    // Logged here, so loadView itself logs just the case of a last view of another class.
    if (!layout)
        logError(layout.status().message());
    return layout;
}

void ViewFromXib::logError(const std::string& error)
{
    log(LogLevel::Error, "ViewFromXib: %s", error.c_str());
}

} // namespace vorel

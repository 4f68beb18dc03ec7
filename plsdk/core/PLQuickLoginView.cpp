#include "plsdk/core/PLQuickLoginView.h"

#include "plsdk/core/PLNibWiring.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::shared_ptr<PLQuickLoginView> PLQuickLoginView::viewFromXib(std::string& error)
{
    VOREL_ASSERT_MAIN_THREAD();
    PLNibWiring wiring({ "quickBtn" }, { "doQuickLogin" });
    auto view = PLNibWiring::load<PLQuickLoginView>("PLQuickLoginView", wiring, error);
    if (!view)
        return nullptr;
    view->m_quickBtn = wiring.outlet<UIButton>("quickBtn");
    if (!view->m_quickBtn) {
        PLNibWiring::fail("PLQuickLoginView: the layout lacks its button", error);
        return nullptr;
    }
    PLQuickLoginView* raw = view.get();
    wiring.bind([raw](const std::string&, UIButton&) { raw->doQuickLogin(); });
    return view;
}

std::string PLQuickLoginView::quickLoginAddress()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string& scheme = PLSdkContext::current().settings().boxAppScheme;
    return scheme + "://quickLogin&" + ShareVale::sharedInstance().gameID().value_or(std::string());
}

std::string PLQuickLoginView::downloadAddress()
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string& page = PLSdkContext::current().settings().boxDownloadPage;
    return page + "?ag=" + ShareVale::sharedInstance().chanelid().value_or(std::string());
}

void PLQuickLoginView::doQuickLogin()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (openBoxAppAddress(quickLoginAddress()))
        return;
    // Only a web page leaves the SDK in place of the box app.
    openWebAddress(downloadAddress(), "PLQuickLoginView");
}

} // namespace vorel

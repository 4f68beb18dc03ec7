/*
 * Opens the box app for sign-in, falling back to the download page when that call returns false.
 * The connection table ties the layout's button and action to this class by name; the action
 * builds each address afresh from the context's settings and the shared ids, so nothing is cached
 * here.
 */
#include "plsdk/core/PLQuickLoginView.h"

#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/SdkAddresses.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

std::shared_ptr<PLQuickLoginView> PLQuickLoginView::viewFromXib(std::string& error)
{
    return ViewFromXib::loadView<PLQuickLoginView>("PLQuickLoginView", error);
}

const UILayoutConnectionTable& PLQuickLoginView::layoutConnections() const
{
    static const UILayoutConnections<PLQuickLoginView> table { { { "quickBtn", &PLQuickLoginView::m_quickBtn } },
        { { "doQuickLogin", &PLQuickLoginView::doQuickLogin } } };
    return table;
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

/*
 * Takes a list row's "openurl", builds a web page around it and pushes that page on the list's
 * navigation controller; a list outside one opens nothing.
 */
#include "plsdk/ucenter/PLRowWebPage.h"

#include "platform/uikit/UINavigationController.h"
#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/PLSuWebVC.h"

namespace vorel {

void pushRowWebPage(UIViewController& list, const JsonValue& row)
{
    UINavigationController* navigation = list.navigationController();
    if (!navigation)
        return;
    auto page = std::make_shared<PLSuWebVC>();
    page->setName("");
    page->setUrl(replyTextOrEmpty(row, "openurl"));
    page->setIsShowSuperVc(true);
    navigation->pushViewController(page, true);
}

} // namespace vorel

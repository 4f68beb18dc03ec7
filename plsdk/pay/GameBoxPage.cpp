/*
 * Reads the address from ShareVale at each call, so a changed one takes effect at the next tap; an
 * absent or refused one gives false and a warning.
 */
#include "plsdk/pay/GameBoxPage.h"

#include "platform/webkit/SystemOpener.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/pay/PayWebAddress.h"
#include "rt2/base/Log.h"

namespace vorel {

bool openGameBoxPage()
{
    const std::optional<std::string> box = ShareVale::sharedInstance().iosWapBoxUrl();
    if (!box || !isPayWebAddress(*box)) {
        log(LogLevel::Warning, "no game-box web address to open");
        return false;
    }
    return SystemOpener::shared().openURL(*box);
}

} // namespace vorel

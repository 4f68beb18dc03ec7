/*
 * Joins name, key and time into one text and digests it, either for a given time or for the
 * present one.
 */
#include "plsdk/core/PlatformLinkSign.h"

#include "platform/crypto/Md5.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLSdkContext.h"

namespace vorel {

std::string platformLinkSign(std::string_view userName, std::string_view appKey, std::string_view logintime)
{
    std::string text = "username=";
    text += userName;
    text += "&appkey=";
    text += appKey;
    text += "&logintime=";
    text += logintime;
    return md5Hex(text);
}

PlatformLinkSign platformLinkSignNow(std::string_view userName)
{
    PlatformLinkSign link;
    // The clock is read once: the digest must cover the same time text that the link carries.
    link.logintime = getNowTimeTimestamp();
    link.sign = platformLinkSign(userName, PLSdkContext::current().settings().appKey, link.logintime);
    return link;
}

} // namespace vorel

// The sign of the platform's user-centre links: the MD5 digest, as 32
// lowercase hexadecimal digits, of "username=<name>&appkey=<app key>&
// logintime=<time>", where the time is the wall clock's whole seconds since
// 1970 and travels in the link beside the sign. The app key itself never
// leaves the SDK.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

struct PlatformLinkSign {
    std::string logintime;
    std::string sign;
};

// The sign of `userName` at `logintime`.
std::string platformLinkSign(std::string_view userName, std::string_view appKey, std::string_view logintime);
// The sign of `userName` now, with the SDK's app key and wall clock.
// REQUIRES: the SDK is started.
PlatformLinkSign platformLinkSignNow(std::string_view userName);

} // namespace vorel

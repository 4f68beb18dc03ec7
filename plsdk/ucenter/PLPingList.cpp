/*
 * Reads the settings singleton afresh on each call, so a list's parameters follow its current
 * values.
 */
#include "plsdk/ucenter/PLPingList.h"

#include "plsdk/core/ShareVale.h"

namespace vorel {

JsonDocument pingListParameters()
{
    ShareVale& share = ShareVale::sharedInstance();
    return listParameters({ { "appid", share.appID() }, { "gid", share.gameID() }, { "username", share.userName() },
        { "cpsId", share.chanelid() } });
}

} // namespace vorel

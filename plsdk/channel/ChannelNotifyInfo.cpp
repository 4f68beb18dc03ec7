/*
 * Turns each channel record into the two things a notification needs, its name and its user info
 * object. The poster fills in a record, asks it for both and hands them to the notification
 * center; every call builds a fresh document from the fields as they stand, so the state and the
 * ids must be set first. Texts are copied into the document, which therefore does not depend on
 * its record.
 */
#include "plsdk/channel/ChannelNotifyInfo.h"

#include "platform/channel/ChannelNotifications.h"

namespace vorel {

namespace {

// The length is passed along with the text, so a null byte inside `value` does not cut it short.
void addText(JsonDocument& info, const char* key, const std::string& value)
{
    auto& allocator = info.GetAllocator();
    info.AddMember(
        JsonValue(key, allocator), JsonValue(value.c_str(), rapidjson::SizeType(value.size()), allocator), allocator);
}

JsonDocument withError(int32_t error)
{
    JsonDocument info(rapidjson::kObjectType);
    info.AddMember("error", error, info.GetAllocator());
    return info;
}

} // namespace

const char* ChannelInitNotifyInfo::getNotifyName() const
{
    return ChannelNotification::initDidFinish;
}

JsonDocument ChannelInitNotifyInfo::getNotifyDic() const
{
    const bool success = state == 1;
    JsonDocument info = withError(success ? ChannelError::none : ChannelError::failed);
    addText(info, "msg", success ? "channel init success" : "channel init fail");
    return info;
}

const char* ChannelLoginNotifyInfo::getNotifyName() const
{
    return state == loginState ? ChannelNotification::login : ChannelNotification::logout;
}

JsonDocument ChannelLoginNotifyInfo::getNotifyDic() const
{
    JsonDocument info = withError(ChannelError::none);
    // Any state other than loginState reads as a logout, and the ids are then left out even if
    // set.
    if (state != loginState) {
        addText(info, "msg", "logout");
        return info;
    }
    addText(info, "msg", "login success");
    if (!uid.empty())
        addText(info, "userId", uid);
    if (!sessionId.empty())
        addText(info, "sessionId", sessionId);
    return info;
}

const char* ChannelRechargeNotifyInfo::getNotifyName() const
{
    return ChannelNotification::rechargeResult;
}

JsonDocument ChannelRechargeNotifyInfo::getNotifyDic() const
{
    // An unlisted state counts as a failure: 2 gives -32, while 3 or 9 gives -31.
    const int32_t error = state == successState ? ChannelError::none
        : state == cancelState                  ? ChannelError::rechargeCancelled
                                                : ChannelError::rechargeFailed;
    JsonDocument info(rapidjson::kObjectType);
    addText(info, "msg", message);
    addText(info, "orderId", aggregatorOrderID);
    addText(info, "cpOrderId", cpOrderID);
    addText(info, "sdkOrderId", channelSDKOrderID);
    info.AddMember("error", error, info.GetAllocator());
    return info;
}

} // namespace vorel

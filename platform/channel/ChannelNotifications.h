// What a channel plug-in posts for the channel-aggregation library, on the
// notification centre the library gave it. User-info keys: "error" (integer, 0
// success), "msg", and per notification "userId", "sessionId", "orderId",
// "cpOrderId", "sdkOrderId".
#pragma once

#include <cstdint>

namespace vorel {

namespace ChannelNotification {

inline constexpr const char* initDidFinish = "ChannelInitDidFinishNotification";
inline constexpr const char* login = "ChannelLoginNotification";
inline constexpr const char* logout = "ChannelLogoutNotification";
inline constexpr const char* rechargeResult = "ChannelRechargeResultNotification";

} // namespace ChannelNotification

namespace ChannelError {

inline constexpr int32_t none = 0;
inline constexpr int32_t failed = -1;
inline constexpr int32_t cancelled = -2;
inline constexpr int32_t rechargeFailed = -31;
inline constexpr int32_t rechargeCancelled = -32;

} // namespace ChannelError

} // namespace vorel

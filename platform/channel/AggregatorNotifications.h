// What the channel-aggregation library posts on the notification centre it was
// given, with the user-info keys and error codes of each notification.
#pragma once

#include <cstdint>

namespace vorel {

namespace AggregatorNotification {

// {"error": integer, "msg": text}, once initialisation ends; 0 = ready.
inline constexpr const char* init = "AggregatorInitNotification";
// {"error": integer} and, on success, {"user_token": text}.
inline constexpr const char* login = "AggregatorLoginNotification";
// {"error": integer}.
inline constexpr const char* logout = "AggregatorLogoutNotification";
// {"error": integer, "orderId": text, "cpOrderId": text}.
inline constexpr const char* recharge = "AggregatorRechargeNotification";
// No user info: the library's own pause screen has closed.
inline constexpr const char* pauseOver = "AggregatorPauseOverNotification";

} // namespace AggregatorNotification

namespace AggregatorError {

inline constexpr int32_t none = 0;
inline constexpr int32_t failed = -1; // init, login or logout failed
inline constexpr int32_t cancelled = -2; // the player closed the login
inline constexpr int32_t notInitialised = -3; // a request before a successful init
inline constexpr int32_t payFailed = -400;
inline constexpr int32_t payCancelled = -401;

} // namespace AggregatorError

} // namespace vorel

// The notifications the host's own objects exchange on the notification centre.
#pragma once

namespace vorel::HostNotification {

// {"tips": text}: shown as an alert by the view controller.
inline constexpr const char* alertTips = "alert_tips";
// {"type": "code1"}: the game asked for a login.
inline constexpr const char* onClickLogin = "broadcast_onClickLogin";
// {"strInfo": login JSON}: to the game as "onUserInfo".
inline constexpr const char* loginSuccess = "broadcast_Login_Success";
// {"strInfo": ""}: to the game as "onLogout".
inline constexpr const char* logoutSuccess = "broadcast_Logout_Success";

} // namespace vorel::HostNotification

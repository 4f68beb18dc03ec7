// ShareVale: the platform SDK's one store of session state and identifiers.
// The account and its switches live in the standard user defaults (written
// through at once); the password, the session id and the login token live in
// the keychain only, and values an older build left under "PL_pwd", "PL_sid"
// and "PL_loginToken" in the defaults move there when the store is made. The
// game's identifiers come from the bundle's "PL.plist" and the channel
// folder, read once; a few values live in memory only.
// REQUIRES: the SDK's run-loop thread.
#pragma once

#include "rt2/base/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

class PLSdkContext;

class ShareVale {
public:
    // The context's shared store, made on first use.
    static ShareVale& sharedInstance();
    // Drops the shared store; the next sharedInstance() reads everything anew.
    static void distroyInstance();

    // Use sharedInstance(); `context` must outlive the store.
    explicit ShareVale(PLSdkContext& context);
    ShareVale(const ShareVale&) = delete;
    ShareVale& operator=(const ShareVale&) = delete;

    // In the user defaults ("PL_username", "PL_subUserName", "PL_isRz",
    // "PL_noticeId"). A setter given nullopt removes the value.
    std::optional<std::string> userName() const { return defaultsText("PL_username"); }
    void setUserName(std::optional<std::string_view> value) { setDefaultsText("PL_username", value); }
    std::optional<std::string> subUserName() const { return defaultsText("PL_subUserName"); }
    void setSubUserName(std::optional<std::string_view> value) { setDefaultsText("PL_subUserName", value); }
    std::optional<std::string> isRz() const { return defaultsText("PL_isRz"); }
    void setIsRz(std::optional<std::string_view> value) { setDefaultsText("PL_isRz", value); }
    std::optional<std::string> noticeId() const { return defaultsText("PL_noticeId"); }
    void setNoticeId(std::optional<std::string_view> value) { setDefaultsText("PL_noticeId", value); }
    // "PL_LoginStyle": 0 when absent.
    int64_t loginStyle() const;
    void setLoginStyle(int64_t value);
    // "PL_isNotAutoLogin": false when absent.
    bool isNotAutoLogin() const;
    void setIsNotAutoLogin(bool value);

    // In the keychain. A value the keychain refuses (one too large to keep)
    // is logged and not kept; the keep...() forms answer whether it was.
    std::optional<std::string> sid() const { return secret(sidAccount); }
    void setSid(std::optional<std::string_view> value) { (void)setSecret(sidAccount, value); }
    std::optional<std::string> loginToken() const { return secret(loginTokenAccount); }
    void setLoginToken(std::optional<std::string_view> value) { (void)keepLoginToken(value); }
    Status keepLoginToken(std::optional<std::string_view> value) { return setSecret(loginTokenAccount, value); }
    std::optional<std::string> passWord() const { return secret(passWordAccount); }
    void setPassWord(std::optional<std::string_view> value) { (void)setSecret(passWordAccount, value); }
    // Keeps a login's password and session id together: both or neither.
    Status keepPassWordAndSid(std::string_view passWord, std::string_view sid);

    // From the bundle, read once; the setters replace the kept value.
    std::optional<std::string> gameID();
    void setGameID(std::optional<std::string> value)
    {
        m_gameID = std::move(value);
        m_gameIDRead = true;
    }
    std::optional<std::string> appID();
    void setAppID(std::optional<std::string> value)
    {
        m_appID = std::move(value);
        m_appIDRead = true;
    }
    // The first entry under the bundle folder "PLAppInfo/Channel" without
    // blanks and line feeds, else "PLINTO_AGENT" of "PL.plist".
    std::optional<std::string> chanelid();
    void setChanelid(std::optional<std::string> value)
    {
        m_chanelid = std::move(value);
        m_chanelidRead = true;
    }
    // The platform code of this system.
    std::string phoneType() const { return "3"; }
    // The device's system version.
    std::string version() const;

    // In memory only.
    bool isHideSuspend() const { return m_isHideSuspend; }
    void setIsHideSuspend(bool value) { m_isHideSuspend = value; }
    std::optional<std::string> iosWapBoxUrl() const { return m_iosWapBoxUrl; }
    void setIosWapBoxUrl(std::optional<std::string> value) { m_iosWapBoxUrl = std::move(value); }

    // The keychain service of the SDK's secrets; the accounts are the
    // defaults keys they once had.
    static constexpr std::string_view keychainService = "PLSDK";
    static constexpr std::string_view passWordAccount = "PL_pwd";
    static constexpr std::string_view sidAccount = "PL_sid";
    static constexpr std::string_view loginTokenAccount = "PL_loginToken";

private:
    std::optional<std::string> defaultsText(std::string_view key) const;
    void setDefaultsText(std::string_view key, std::optional<std::string_view> value);
    void synchronize();
    std::optional<std::string> secret(std::string_view account) const;
    Status setSecret(std::string_view account, std::optional<std::string_view> value);
    // Moves a secret left in the user defaults into the keychain.
    void moveToKeychain(std::string_view key);
    std::optional<std::string> plistValue(const char* key);

    PLSdkContext& m_context;
    bool m_gameIDRead { false };
    bool m_appIDRead { false };
    bool m_chanelidRead { false };
    std::optional<std::string> m_gameID;
    std::optional<std::string> m_appID;
    std::optional<std::string> m_chanelid;
    bool m_isHideSuspend { false };
    std::optional<std::string> m_iosWapBoxUrl;
};

} // namespace vorel

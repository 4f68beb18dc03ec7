/*
 * Routes each session value to its own place: the account and its switches to the user defaults,
 * the secrets to the keychain, and the bundle's identifiers into members. The first two are read
 * from their store on every call, while each identifier is looked up once and then kept behind a
 * "read" flag. The constructor tries to move old secrets before any getter can run, so the getters
 * look in the keychain alone. Failed writes are logged here, and only the keychain writers also
 * return a Status.
 */
#include "plsdk/core/ShareVale.h"

#include "platform/uikit/UIDevice.h"
#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/Log.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace vorel {

ShareVale& ShareVale::sharedInstance()
{
    return PLSdkContext::current().shareVale();
}

void ShareVale::distroyInstance()
{
    if (PLSdkContext::isStarted())
        PLSdkContext::current().dropShareVale();
}

// Each key is moved on its own, so one item the keychain refuses does not keep the other two in
// the defaults.
ShareVale::ShareVale(PLSdkContext& context)
    : m_context(context)
{
    for (std::string_view key : { passWordAccount, sidAccount, loginTokenAccount })
        moveToKeychain(key);
}

// Does nothing once the key is gone from the defaults, so it can run at every start. A value still
// there replaces whatever the keychain holds for that account.
void ShareVale::moveToKeychain(std::string_view key)
{
    UserDefaults& defaults = m_context.standardUserDefaults();
    if (!defaults.hasKey(key))
        return;
    auto value = defaults.stringForKey(key);
    if (value) {
        Status stored = m_context.keychain().setGenericPassword(*value, keychainService, key);
        if (!stored.ok()) {
            // Kept where it is rather than lost; the next start tries again.
            log(LogLevel::Error, "ShareVale: a secret could not move to the keychain: %s", stored.toString().c_str());
            return;
        }
    }
    // Removed only after the keychain took the value, so a failure never loses it. A key whose
    // value does not read as text has nothing to move and is simply removed.
    defaults.removeObjectForKey(key);
    synchronize();
}

void ShareVale::synchronize()
{
    Status written = m_context.standardUserDefaults().synchronize();
    if (!written.ok())
        log(LogLevel::Error, "ShareVale: the user defaults were not written: %s", written.toString().c_str());
}

std::optional<std::string> ShareVale::defaultsText(std::string_view key) const
{
    return m_context.standardUserDefaults().stringForKey(key);
}

void ShareVale::setDefaultsText(std::string_view key, std::optional<std::string_view> value)
{
    UserDefaults& defaults = m_context.standardUserDefaults();
    if (value)
        defaults.setStringForKey(*value, key);
    else
        defaults.removeObjectForKey(key);
    synchronize();
}

int64_t ShareVale::loginStyle() const
{
    return m_context.standardUserDefaults().integerForKey("PL_LoginStyle").value_or(0);
}

void ShareVale::setLoginStyle(int64_t value)
{
    m_context.standardUserDefaults().setIntegerForKey(value, "PL_LoginStyle");
    synchronize();
}

bool ShareVale::isNotAutoLogin() const
{
    return m_context.standardUserDefaults().boolForKey("PL_isNotAutoLogin").value_or(false);
}

void ShareVale::setIsNotAutoLogin(bool value)
{
    m_context.standardUserDefaults().setBoolForKey(value, "PL_isNotAutoLogin");
    synchronize();
}

std::optional<std::string> ShareVale::secret(std::string_view account) const
{
    return m_context.keychain().genericPassword(keychainService, account);
}

// A value is stored and nullopt deletes the item; either way a failure is logged without the
// secret or its account.
Status ShareVale::setSecret(std::string_view account, std::optional<std::string_view> value)
{
    Keychain& keychain = m_context.keychain();
    Status status = value ? keychain.setGenericPassword(*value, keychainService, account)
                          : keychain.deleteGenericPassword(keychainService, account);
    if (!status.ok())
        log(LogLevel::Error, "ShareVale: the keychain refused an item: %s", status.toString().c_str());
    return status;
}

Status ShareVale::keepPassWordAndSid(std::string_view passWord, std::string_view sid)
{
    // Both items go in one call: with two setSecret() calls, a refusal of the second would leave
    // the new password beside the old session id.
    const Keychain::Item items[]
        = { { keychainService, passWordAccount, passWord }, { keychainService, sidAccount, sid } };
    Status status = m_context.keychain().setGenericPasswords(items);
    if (!status.ok())
        log(LogLevel::Error, "ShareVale: the keychain refused a login's items: %s", status.toString().c_str());
    return status;
}

// Turns a member of the "PL" list into text: a string as it is, a whole number in decimal (1024
// gives "1024"). A missing list, a missing key or any other type gives nullopt.
std::optional<std::string> ShareVale::plistValue(const char* key)
{
    auto list = m_context.mainBundle().dictionaryForPropertyList("PL");
    if (!list)
        return std::nullopt;
    auto member = list->FindMember(key);
    if (member == list->MemberEnd())
        return std::nullopt;
    if (member->value.IsString())
        return std::string(member->value.GetString(), member->value.GetStringLength());
    if (member->value.IsInt64())
        return std::to_string(member->value.GetInt64());
    return std::nullopt;
}

std::optional<std::string> ShareVale::gameID()
{
    // The flag, not the value, says whether the bundle was read, so a missing identifier is not
    // looked up again and a nullopt given to setGameID() stays.
    if (!m_gameIDRead) {
        m_gameID = plistValue("PLINTO_GAMEID");
        m_gameIDRead = true;
    }
    return m_gameID;
}

std::optional<std::string> ShareVale::appID()
{
    if (!m_appIDRead) {
        m_appID = plistValue("PLINTO_APPID");
        m_appIDRead = true;
    }
    return m_appID;
}

std::optional<std::string> ShareVale::chanelid()
{
    if (m_chanelidRead)
        return m_chanelid;
    m_chanelidRead = true;
    // The folder's entries as relative paths, in name order so that the
    // first is the same on every file system.
    const std::filesystem::path folder = m_context.paths().bundle() / "PLAppInfo" / "Channel";
    std::vector<std::string> entries;
    std::error_code error;
    // Subfolders and the entries inside them count too. A folder that cannot be opened yields no
    // entries, and an error midway ends the walk but keeps the names found so far.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path().lexically_relative(folder).string());
    std::sort(entries.begin(), entries.end());
    // Only the first name is tried: of "b" and "a 1", "a 1" sorts first and gives "a1". If nothing
    // is left after the blanks go, the property list decides, not the second entry.
    if (!entries.empty()) {
        std::string name = entries.front();
        std::erase_if(name, [](char c) { return c == ' ' || c == '\n'; });
        if (!name.empty()) {
            m_chanelid = std::move(name);
            return m_chanelid;
        }
    }
    m_chanelid = plistValue("PLINTO_AGENT");
    return m_chanelid;
}

std::string ShareVale::version() const
{
    return UIDevice::currentDevice().systemVersion();
}

} // namespace vorel

// The session store on real folders: what lands in the user defaults, what in
// the keychain, the move of old secrets, and the bundle's identifiers.
#include "plsdk/core/ShareVale.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <regex>
#include <sys/stat.h>

namespace vorel::test {
namespace {

// gameID() and appID() read the first two values; the agent is what chanelid() falls back to when
// no channel file gives a name.
constexpr const char* plList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>PLINTO_GAMEID</key><string>1089</string>
<key>PLINTO_APPID</key><string>77</string>
<key>PLINTO_AGENT</key><string>agent-9</string>
</dict></plist>
)";

class ShareValeTest : public PlatformSdkTest {
protected:
    // Reads the file from disk rather than asking UserDefaults, so a test sees what was really
    // written.
    std::string defaultsText() const
    {
        return readFile(UserDefaults::standardFile(ApplicationPaths(bundle(), data())));
    }
};

TEST_F(ShareValeTest, SecretsLiveOnlyInTheKeychain)
{
    startSdk();
    ShareVale& store = ShareVale::sharedInstance();
    store.setUserName("player1");
    store.setPassWord("pw-123456");
    store.setSid("sid-abcdef");
    store.setLoginToken("tk-987654");
    store.setLoginStyle(1);
    EXPECT_EQ(store.passWord(), "pw-123456");
    EXPECT_EQ(store.sid(), "sid-abcdef");
    EXPECT_EQ(store.loginToken(), "tk-987654");

    const std::string defaults = defaultsText();
    // The user name must be found, or the searches below would pass on a file that was never
    // written. They look for the keys too, so that not even an empty entry may remain.
    EXPECT_NE(defaults.find("player1"), std::string::npos);
    for (const char* secret : { "pw-123456", "sid-abcdef", "tk-987654", "PL_pwd", "PL_sid", "PL_loginToken" })
        EXPECT_EQ(defaults.find(secret), std::string::npos) << secret;

    const auto keychainFile = PLSdkContext::current().keychain().file();
    struct stat status { };
    ASSERT_EQ(::stat(keychainFile.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds. The file is for its owner alone,
    // and so is its folder, whose 0700 adds the right to enter it.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(keychainFile.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_NE(readFile(keychainFile).find("pw-123456"), std::string::npos);
}

TEST_F(ShareValeTest, OldSecretsMoveFromTheDefaultsToTheKeychain)
{
    // This is the SDK's own defaults file, so it must be filled before startSdk() and must reach
    // the disk through synchronize().
    UserDefaults old(UserDefaults::standardFile(ApplicationPaths(bundle(), data())));
    old.setStringForKey("oldpass", "PL_pwd");
    old.setStringForKey("oldsid", "PL_sid");
    old.setStringForKey("oldtoken", "PL_loginToken");
    old.setStringForKey("someone", "PL_username");
    ASSERT_TRUE(old.synchronize().ok());

    startSdk();
    EXPECT_EQ(ShareVale::sharedInstance().passWord(), "oldpass");
    EXPECT_EQ(ShareVale::sharedInstance().sid(), "oldsid");
    EXPECT_EQ(ShareVale::sharedInstance().loginToken(), "oldtoken");
    // The file is read after the three getters, so the check holds whether the move happens at the
    // start or at first use.
    const std::string defaults = defaultsText();
    for (const char* gone : { "oldpass", "oldsid", "oldtoken", "PL_pwd" })
        EXPECT_EQ(defaults.find(gone), std::string::npos) << gone;
    EXPECT_NE(defaults.find("someone"), std::string::npos);

    // A later start reads it from the keychain.
    PLSdkContext::stop();
    startSdk();
    EXPECT_EQ(ShareVale::sharedInstance().passWord(), "oldpass");
    EXPECT_EQ(ShareVale::sharedInstance().userName(), "someone");
}

TEST_F(ShareValeTest, FreshInstallAndServerLogout)
{
    startSdk();
    ShareVale& store = ShareVale::sharedInstance();
    EXPECT_EQ(store.loginStyle(), 0); // the first login window does not sign in by itself
    EXPECT_FALSE(store.isNotAutoLogin());
    EXPECT_EQ(store.userName(), std::nullopt);
    EXPECT_EQ(store.passWord(), std::nullopt);

    store.setUserName("player1");
    store.setPassWord("pw");
    store.setLoginStyle(2);
    store.setIsNotAutoLogin(true);
    store.setIsHideSuspend(true);
    store.setIosWapBoxUrl("https://box.example/");
    // Empty is a value of its own: it is kept and read back as "", whereas a name that was never
    // set reads as nullopt.
    store.setUserName("");
    // `store` refers to the instance dropped here and must not be used from now on; `again` is a
    // new one, filled from what was saved.
    ShareVale::distroyInstance();
    ShareVale& again = ShareVale::sharedInstance();
    EXPECT_EQ(again.userName(), "");
    EXPECT_EQ(again.passWord(), "pw");
    EXPECT_EQ(again.loginStyle(), 2);
    EXPECT_TRUE(again.isNotAutoLogin());
    // The in-memory values went with the old store.
    EXPECT_FALSE(again.isHideSuspend());
    EXPECT_EQ(again.iosWapBoxUrl(), std::nullopt);
    EXPECT_EQ(again.phoneType(), "3");
    EXPECT_TRUE(std::regex_match(again.version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << again.version();
}

TEST_F(ShareValeTest, ChannelIdFromTheChannelFolderElseTheAgentKey)
{
    std::filesystem::create_directories(bundle());
    writeFile(bundle() / "PL.plist", plList);
    struct {
        const char* name;
        std::vector<std::string> files; // under PLAppInfo/Channel; none: no folder
        std::optional<std::string> chanelid;
    } cases[] = {
        { "a file named with a blank and a line feed", { "1203 \n" }, "1203" },
        { "the first by name", { "2001", "1999" }, "1999" },
        { "no folder", {}, "agent-9" },
        { "a name of blanks only", { " \n" }, "agent-9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the files of earlier cases would stay, and "no folder" would still find
        // 1999.
        std::filesystem::remove_all(bundle() / "PLAppInfo");
        // Files are made in the listed order, 2001 before 1999, so 1999 wins by its name and not
        // by being made first. They are empty: the name alone carries the id.
        for (const auto& file : c.files) {
            std::filesystem::create_directories(bundle() / "PLAppInfo" / "Channel");
            writeFile(bundle() / "PLAppInfo" / "Channel" / file, "");
        }
        startSdk();
        EXPECT_EQ(ShareVale::sharedInstance().chanelid(), c.chanelid);
        EXPECT_EQ(ShareVale::sharedInstance().gameID(), "1089");
        EXPECT_EQ(ShareVale::sharedInstance().appID(), "77");
        // Bundle values are kept after the first read, so each case needs a fresh start to see its
        // own folder.
        PLSdkContext::stop();
    }
}

TEST_F(ShareValeTest, BundleValuesAreReadOnceAndSettersReplaceThem)
{
    startSdk();
    EXPECT_EQ(ShareVale::sharedInstance().gameID(), std::nullopt); // no "PL.plist"
    std::filesystem::create_directories(bundle());
    writeFile(bundle() / "PL.plist", plList);
    EXPECT_EQ(ShareVale::sharedInstance().gameID(), std::nullopt); // kept from the first read
    ShareVale::sharedInstance().setGameID("5");
    EXPECT_EQ(ShareVale::sharedInstance().gameID(), "5");
    // Dropping the instance forgets both the missing value kept before and the "5", which was not
    // saved, so the next read takes 1089 from the file.
    ShareVale::distroyInstance();
    EXPECT_EQ(ShareVale::sharedInstance().gameID(), "1089");
}

} // namespace
} // namespace vorel::test

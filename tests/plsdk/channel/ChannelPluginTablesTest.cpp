// The channel plug-in's answers that need no screen: the real-name table, the
// channel type from the launch options or the bundle's configuration file
// (plain, or a keyed archive enciphered, whose values of other classes are
// passed over), the orientations of the bundle's information list,
// the fixed facts, the held ids, the role report, and the shared URL cache the
// launch installs.
#include "platform/crypto/Des.h"
#include "plsdk/channel/PLmsSDK.h"
#include "tests/plsdk/channel/ChannelPluginTest.h"
#include "tests/support/KeyedArchiveWriter.h"
#include "tests/support/LogCapture.h"

#include <fstream>

namespace vorel::test {
namespace {

// Drives the channel plug-in that the fixture builds, mostly by calling it directly and in a few
// places through the aggregator, and compares its answers with fixed values. Inputs reach the
// plug-in as files written to the bundle folder, as launch options or as values set on its state.
// The tables run every row against the same plug-in, so a row that depends on a file first removes
// the one before it. Captured log text tells outcomes apart where the returned value alone cannot.
// Only the tests that need a launch call init().
JsonDocument json(const char* text)
{
    auto document = parseJson(text);
    EXPECT_TRUE(document) << text;
    return document ? std::move(*document) : JsonDocument();
}

class ChannelPluginTables : public ChannelPluginTest {
protected:
    // Binary mode keeps enciphered bytes unchanged. An existing file is overwritten, and the
    // stream closes on return, so the plug-in then reads a complete file.
    void writeBundleFile(const char* name, const std::string& bytes)
    {
        std::ofstream out(bundle() / name, std::ios::binary);
        out << bytes;
    }
    static std::string plist(const std::string& body)
    {
        return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)"
            + body + "</plist>";
    }
    // Builds the key as the plug-in is expected to: at most the key's size is copied from the
    // text, and bytes not covered stay zero. "OtherKey9" therefore enciphers with "OtherKey".
    static std::string enciphered(const std::string& plain, std::string_view keyText)
    {
        DesKey key {};
        std::copy_n(keyText.begin(), std::min(keyText.size(), key.size()), key.begin());
        return desEcbPkcs7Encrypt(key, plain);
    }
};

TEST_F(ChannelPluginTables, RealNameInfoFollowsTheLastLoginsStatus)
{
    struct {
        const char* status;
        const char* info;
    } cases[] = {
        { "2", R"({"realName":true,"age":10,"realResumeGame":true,"other":""})" },
        { "1", R"({"realName":true,"age":20,"realResumeGame":true,"other":""})" },
        { "0", R"({"realName":false,"age":-1,"realResumeGame":true,"other":""})" },
    };
    for (const auto& c : cases) {
        plugin->helper().rzStatus = c.status;
        // Compares the serialised text, so the order of the members counts as well as their
        // values.
        EXPECT_EQ(toJsonText(plugin->realNameInfo()), c.info) << c.status;
    }
}

TEST_F(ChannelPluginTables, ChannelTypeComesFromTheLaunchOptionsOrTheConfigurationFile)
{
    // The fixture starts the SDK with default settings too, so this is the key the plug-in
    // deciphers with.
    const std::string desKey = PlatformSettings {}.desKey;
    const std::string config = plist("<dict><key>channel_type</key><string>31</string></dict>");
    // What the aggregation library's packer writes: the dictionary as a keyed archive, enciphered.
    const JsonDocument dictionary = json(R"({"channel_type":"31","channel_name":"渠道","extra":{"k":[1,2]}})");
    const std::string xmlArchive = keyedArchiveOf(dictionary, PlistForm::Xml);
    const std::string binaryArchive = keyedArchiveOf(dictionary, PlistForm::Binary);
    // Values the plug-in does not read beside the type, as an archiver writes them.
    const std::string withData = keyedArchiveOf(dictionary, PlistForm::Binary, { { "icon", ArchivedValue::Data } });
    const std::string withDateAndNull = keyedArchiveOf(
        dictionary, PlistForm::Xml, { { "built", ArchivedValue::Date }, { "none", ArchivedValue::Null } });
    std::string damagedArchive = xmlArchive;
    // Both texts are 17 characters long, and only the first reference in the archive is spoiled.
    // The XML still parses, so the row tests a broken archive rather than broken XML. The binary
    // form does not hold this text, and replace() would throw if it were not found.
    damagedArchive.replace(damagedArchive.find("<key>CF$UID</key>"), 17, "<key>CF$UIX</key>");
    // Launch options win over the file when they hold the key; otherwise the file decides. "977"
    // is the answer when no type can be read, and an absent file gives it without a log line. A
    // readable file that lacks the key gives an empty type instead. An enciphered file has to hold
    // a keyed archive: the plain list that works unenciphered fails once enciphered. The 20 bytes
    // of "not a whole block" are two 8-byte DES blocks and 4 bytes over.
    struct {
        const char* how;
        const char* launchOptions; // null: none
        std::optional<std::string> file;
        const char* type;
        bool failureLogged;
    } cases[] = {
        { "launch options", R"({"channel_type":"12"})", config, "12", false },
        { "launch options as a number", R"({"channel_type":14})", std::nullopt, "14", false },
        { "options without the key", R"({"other":"1"})", config, "31", false },
        { "plain file", nullptr, config, "31", false },
        { "enciphered archive", nullptr, enciphered(xmlArchive, desKey), "31", false },
        { "enciphered binary archive", nullptr, enciphered(binaryArchive, desKey), "31", false },
        { "enciphered archive holding data", nullptr, enciphered(withData, desKey), "31", false },
        { "enciphered archive holding a date and a null", nullptr, enciphered(withDateAndNull, desKey), "31", false },
        { "enciphered damaged archive", nullptr, enciphered(damagedArchive, desKey), "977", true },
        { "enciphered plain list", nullptr, enciphered(config, desKey), "977", true },
        { "file without the key", nullptr, plist("<dict><key>a</key><string>1</string></dict>"), "", false },
        { "wrong key", nullptr, enciphered(xmlArchive, "OtherKey9"), "977", true },
        { "enciphered nothing", nullptr, enciphered("", desKey), "977", true },
        { "not a whole block", nullptr, enciphered(xmlArchive, desKey).substr(0, 20), "977", true },
        { "no file", nullptr, std::nullopt, "977", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Without this, the file of the row before would answer for a row that has none.
        std::filesystem::remove(bundle() / ChannelPlugin::configFileName);
        if (c.file)
            writeBundleFile(ChannelPlugin::configFileName, *c.file);
        const JsonDocument options = c.launchOptions ? json(c.launchOptions) : JsonDocument(rapidjson::kObjectType);
        // A fresh capture for each row, so a failure logged by an earlier row is not counted here.
        LogCapture logs;
        plugin->initWithDictionary(options);
        EXPECT_EQ(plugin->channelCode(), c.type);
        // Checks both directions: the message has to appear in the failing rows and stay away in
        // the others.
        EXPECT_EQ(logs.text().find("参数配置文件读取失败") != std::string::npos, c.failureLogged) << logs.text();
    }
    // What the library makes of it.
    std::filesystem::remove(bundle() / ChannelPlugin::configFileName);
    // Goes through the aggregator this time, which turns the text "42" into the integer 42.
    init(json(R"({"channel_type":"42"})"));
    EXPECT_EQ(aggregator->channelType(), 42);
}

TEST_F(ChannelPluginTables, DecryptionTakesAtMostEightKeyBytes)
{
    // The key here is exactly eight bytes. Both longer keys below begin with the same eight, so
    // they decipher to the same text.
    const std::string cipher = enciphered("payload", "Pl1nt0Cf");
    EXPECT_EQ(ChannelPlugin::DES128DecryptDataWithKey(cipher, "Pl1nt0Cfg"), "payload");
    EXPECT_EQ(ChannelPlugin::DES128DecryptDataWithKey(cipher, "Pl1nt0Cfx-longer"), "payload");
    // A short key is filled with zeros.
    EXPECT_EQ(ChannelPlugin::DES128DecryptDataWithKey(enciphered("x", std::string("ab\0\0\0\0\0\0", 8)), "ab"), "x");
    // Five bytes are no whole DES block, and the failure is reported as no value, distinct from an
    // empty result.
    EXPECT_EQ(ChannelPlugin::DES128DecryptDataWithKey("short", "Pl1nt0Cfg"), std::nullopt);
}

TEST_F(ChannelPluginTables, OrientationsComeFromTheInformationList)
{
    // The masks are UIKit's bits: portrait is 1 << 1 = 2, the two landscape sides are 8 + 16 = 24,
    // and all three make 26. Naming one landscape side already gives both, and a missing or empty
    // list falls back to landscape.
    struct {
        const char* how;
        std::optional<std::string> info;
        uint32_t mask;
    } cases[] = {
        { "both", plist(R"(<dict><key>UISupportedInterfaceOrientations</key><array>
            <string>UIInterfaceOrientationPortrait</string><string>UIInterfaceOrientationLandscapeLeft</string>
            <string>UIInterfaceOrientationLandscapeRight</string></array></dict>)"),
            26 },
        { "portrait", plist(R"(<dict><key>UISupportedInterfaceOrientations</key><array>
            <string>UIInterfaceOrientationPortrait</string></array></dict>)"),
            2 },
        { "landscape", plist(R"(<dict><key>UISupportedInterfaceOrientations</key><array>
            <string>UIInterfaceOrientationLandscapeRight</string></array></dict>)"),
            24 },
        { "empty list", plist("<dict><key>UISupportedInterfaceOrientations</key><array/></dict>"), 24 },
        { "no list", plist("<dict/>"), 24 },
        { "no file", std::nullopt, 24 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The plug-in has to notice the changed file on the next call, as all rows share one
        // instance.
        std::filesystem::remove(bundle() / "Info.plist");
        if (c.info)
            writeBundleFile("Info.plist", *c.info);
        EXPECT_EQ(aggregator->applicationSupportedInterfaceOrientationsForWindow(nullptr), c.mask);
    }
}

TEST_F(ChannelPluginTables, FactsAndHeldValues)
{
    EXPECT_EQ(plugin->channelVersion(), "2.71");
    EXPECT_EQ(plugin->frameworkVersion(), "v1");
    EXPECT_EQ(plugin->loginCheckLevel(), 1);
    EXPECT_EQ(plugin->channelName(), PlatformSettings {}.channelName);
    // Joining the three texts checks in one step that each is empty.
    EXPECT_EQ(plugin->appId() + plugin->appKey() + plugin->appName(), "");
    EXPECT_TRUE(plugin->unsupportedFunctionList().empty());
    // The shared accessors have to lead to the fixture's own plug-in and to its state and helper,
    // not to separate instances.
    EXPECT_EQ(ChannelPlugin::defaultChannel(), plugin);
    EXPECT_EQ(ChannelPluginState::defaultCooperater(), &plugin->state());
    EXPECT_EQ(ChannelPluginHelper::sharedInstance(), &plugin->helper());

    plugin->updateUserId(JsonValue("u-1"));
    plugin->updateUserNick(JsonValue("nick-1"));
    // An empty string, a number and null are each refused, so the id and nick set above stay.
    for (const char* kept : { "\"\"", "7", "null" }) {
        plugin->updateUserId(json(kept));
        plugin->updateUserNick(json(kept));
    }
    EXPECT_EQ(plugin->userId(), "u-1");
    EXPECT_EQ(plugin->userNick(), "nick-1");

    plugin->updateUserDict(json(R"({"a":1,"b":"x"})"));
    // The second dictionary replaces the first rather than merging: "a" and "b" are gone
    // afterwards.
    plugin->updateUserDict(json(R"({"c":2})"));
    EXPECT_EQ(toJsonText(plugin->state().userDict()), R"({"c":2})");
    plugin->updatePayDict(json(R"({"p":1})"));
    EXPECT_EQ(toJsonText(plugin->state().payDict()), R"({"p":1})");
    EXPECT_EQ(toJsonText(plugin->state().userExtInfo()), "{}");

    // A state that is neither login nor logout changes nothing and posts nothing.
    ChannelLoginNotifyInfo odd = ChannelLoginNotifyInfo::info();
    odd.state = 5;
    odd.uid = "odd";
    plugin->state().loginStateChange(odd);
    EXPECT_EQ(plugin->userId(), "u-1");
    EXPECT_TRUE(posted.empty());
}

TEST_F(ChannelPluginTables, LaunchInstallsTheSharedURLCacheInTheCachesFolder)
{
    // Cleared first, so that the cache examined below is not one set before the launch.
    platform::URLCache::setSharedURLCache(nullptr);
    init();
    auto cache = platform::URLCache::sharedURLCache();
    // 4 MiB in memory (4 × 1024 × 1024) and 32 MiB on disk.
    EXPECT_EQ(cache->memoryCapacity(), 4194304u);
    EXPECT_EQ(cache->diskCapacity(), 33554432u);
    EXPECT_TRUE(std::filesystem::is_regular_file(data() / "Library" / "Caches" / "nsurlcache" / "Cache.db"));
}

TEST_F(ChannelPluginTables, RoleReportsNeedEveryFieldAndLogTheServersAnswer)
{
    init();
    ChannelRoleInfo role;
    role.gameRoleID = "r1";
    role.gameRoleName = "勇者";
    role.gameUserLevel = "12";
    role.serverId = "s3";
    role.serverName = "";
    {
        LogCapture logs;
        // A value the checked answer cannot be confused with, so a block that never ran would
        // show. The result is read right after the call, so the block has to run before the call
        // returns.
        int64_t result = -1;
        PLmsSDK::SetUserInfoDataWithRoleIdRoleNameRoleLevelZoneIdZoneNameAttachBlock(role.gameRoleID, role.gameRoleName,
            role.gameUserLevel, role.serverId, role.serverName, "", [&](int64_t r) { result = r; });
        EXPECT_EQ(result, 2);
        // The same role with its empty server name, now through the plug-in, which only logs the
        // refusal.
        plugin->updateRoleInfoWith(role);
        EXPECT_NE(logs.text().find("渠道上传角色信息：信息不全"), std::string::npos) << logs.text();
    }
    role.serverName = "一区";
    // Scripted replies are used once each and in order: the first report gets code 1 and logs
    // success, the second gets code 0 and logs a failure.
    server.replyJson("User/setRole", R"({"code":1})");
    server.replyJson("User/setRole", R"({"code":0})");
    LogCapture logs;
    AggregatorRoleInfo report;
    report.roleId = role.gameRoleID;
    report.roleName = role.gameRoleName;
    report.roleLevel = role.gameUserLevel;
    report.serverId = role.serverId;
    report.serverName = role.serverName;
    aggregator->updateRoleInfoIsCreate(report, true);
    // The second report waits for this answer, which keeps each reply with its own report.
    ASSERT_TRUE(runUntil([&] { return logs.text().find("提交成功") != std::string::npos; }));
    plugin->updateRoleInfoWithIsCreate(role, false);
    ASSERT_TRUE(runUntil([&] { return logs.text().find("服务连接失败") != std::string::npos; }));
    // Exactly two requests also proves that the incomplete reports above sent nothing. Stopping
    // here on a mismatch keeps the next line from reading an empty optional.
    ASSERT_EQ(requestsTo("User/setRole"), 2u);
    const ApiRequest sent = *lastRequestTo("User/setRole");
    EXPECT_EQ(sent.jsonText("c"), "r1");
    EXPECT_EQ(sent.jsonText("x"), "一区");
    EXPECT_EQ(sent.jsonText("h"), "");
}

} // namespace
} // namespace vorel::test

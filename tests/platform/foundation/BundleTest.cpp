/*
 * Reads property lists from a temporary bundle folder and looks up resources in it by name and
 * type. Names are passed without their extension, so "PL" finds PL.plist. A list that can't be
 * read as a dictionary, or a resource that isn't found, gives an empty result.
 */
#include "platform/foundation/Bundle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;
using vorel::test::writeFile;

namespace {

constexpr const char* xmlList = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>PLINTO_GAMEID</key><string>1089</string>
  <key>name</key><string>游戏</string>
  <key>count</key><integer>-42</integer>
  <key>ratio</key><real>0.5</real>
  <key>on</key><true/>
  <key>data</key><data>AAEC</data>
  <key>list</key><array><string>a</string><integer>7</integer></array>
</dict>
</plist>
)";

} // namespace

TEST(Bundle, ReadsAnXmlPropertyListIntoJson)
{
    TempDir folder;
    writeFile(folder.path() / "PL.plist", xmlList);
    Bundle bundle(folder.path());
    auto list = bundle.dictionaryForPropertyList("PL");
    ASSERT_TRUE(list);
    // Comparing text checks key order and kinds too: "1089" stays a string, -42 is a number, and
    // data stays in its base64 form.
    EXPECT_EQ(toJsonText(*list),
        R"({"PLINTO_GAMEID":"1089","name":"游戏","count":-42,"ratio":0.5,"on":true,"data":"AAEC","list":["a",7]})");
}

TEST(Bundle, MissingDamagedOrNonDictionaryListsGiveNothing)
{
    TempDir folder;
    writeFile(folder.path() / "broken.plist", "<plist><dict><key>a</key>");
    writeFile(folder.path() / "array.plist",
        R"(<?xml version="1.0"?><plist version="1.0"><array><string>a</string></array></plist>)");
    writeFile(folder.path() / "empty.plist", "");
    Bundle bundle(folder.path());
    for (const char* name : { "missing", "broken", "array", "empty" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(bundle.dictionaryForPropertyList(name));
    }
    // The array file is itself a sound property list, so its refusal above comes from asking for a
    // dictionary.
    EXPECT_TRUE(readPropertyList(folder.path() / "array.plist"));
}

TEST(Bundle, ResourcesAreLookedUpNeverWalkedTo)
{
    TempDir folder;
    std::filesystem::create_directories(folder.path() / "bundle" / "PLSDK.bundle");
    // This file really exists one level above the bundle, so "../secret" is not refused merely
    // because nothing is there.
    writeFile(folder.path() / "secret.plist", xmlList);
    Bundle bundle(folder.path() / "bundle");
    EXPECT_EQ(bundle.pathForResourceOfType("PLSDK", "bundle"), folder.path() / "bundle" / "PLSDK.bundle");
    EXPECT_FALSE(bundle.pathForResourceOfType("Other", "bundle"));
    EXPECT_FALSE(bundle.pathForResourceOfType("../secret", "plist"));
    EXPECT_FALSE(bundle.pathForResourceOfType("..", ""));
}

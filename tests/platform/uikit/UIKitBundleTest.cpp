// The framework's string tables and the preferred language.
#include "platform/uikit/UIKitBundle.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace vorel;
using vorel::test::TempDir;

// One table holds a plain entry, one with escaped quotes and no spaces around the equals sign, and
// one whose value is never closed; lookups that find no value give back the caller's default.
TEST(UIKitBundle, ReadsQuotedEntriesOfTheTable)
{
    TempDir dir;
    // The stream is a temporary, destroyed at the end of this statement, so the table is flushed
    // and closed before the first lookup reads it.
    std::ofstream((dir.path() / "Localizable.strings").string()) << "/* comment */\n"
                                                                    "\"Cancel\" = \"Abbrechen\";\n"
                                                                    "  \"Quote\"=\"say \\\"hi\\\"\";\n"
                                                                    "\"Broken\" = \"no end;\n";
    EXPECT_EQ("Abbrechen", UIKitBundle::localizedString(dir.path().string(), "Cancel", ""));
    EXPECT_EQ("say \"hi\"", UIKitBundle::localizedString(dir.path().string(), "Quote", ""));
    EXPECT_EQ("fallback", UIKitBundle::localizedString(dir.path().string(), "Broken", "fallback"));
    EXPECT_EQ("", UIKitBundle::localizedString(dir.path().string(), "Missing", ""));
    EXPECT_EQ("d", UIKitBundle::localizedString((dir.path() / "none").string(), "Cancel", "d"));
}

TEST(UIKitBundle, PreferredLanguageFromTheLocale)
{
    struct Row {
        const char* lang;
        const char* language;
    };
    // Chinese locales gain a script between language and region, as zh_TW becomes zh-Hant-TW.
    const Row rows[] = {
        { "en_GB.UTF-8", "en-GB" },
        { "zh_CN.UTF-8", "zh-Hans-CN" },
        { "zh_TW", "zh-Hant-TW" },
        { "ko_KR.UTF-8", "ko-KR" },
        { "C", "en" },
        { "", "en" },
    };
    const char* saved = std::getenv("LANG");
    // Copied, since setenv below may invalidate the pointer getenv returned.
    const std::string savedLang = saved ? saved : "";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        setenv("LANG", row.lang, 1);
        EXPECT_EQ(row.language, UIKitBundle::preferredLanguage());
    }
    // LANG is still empty from the last row, which alone gives "en", so "fr-FR" can only come from
    // the override.
    UIKitBundle::setPreferredLanguage("fr-FR");
    EXPECT_EQ("fr-FR", UIKitBundle::preferredLanguage());
    UIKitBundle::setPreferredLanguage(std::nullopt);
    if (saved)
        setenv("LANG", savedLang.c_str(), 1);
    else
        unsetenv("LANG");
}

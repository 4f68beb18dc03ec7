// The SDK's utilities on a fixed wall clock and a hand-driven run loop.
#include "plsdk/core/DeveicePlatform.h"
#include "plsdk/core/LogDescription.h"
#include "plsdk/core/NSMutableDictionaryHTTP.h"
#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLTimer.h"
#include "plsdk/core/PlatformLinkSign.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <cmath>

namespace vorel::test {
namespace {

using SdkUtilitiesTest = PlatformSdkTest;

TEST_F(SdkUtilitiesTest, DigestsAndHexText)
{
    EXPECT_EQ(md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5String("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    // Picked for padding and case: 0x00 and 0x0f must keep their leading zero, and 0xa0 must come
    // out in small letters, two digits a byte.
    const uint8_t bytes[] = { 0x00, 0x0f, 0xa0, 0xff };
    EXPECT_EQ(stringFromBytesLength(bytes, 4), "000fa0ff");
    EXPECT_EQ(stringFromBytesLength(bytes, 0), "");
    // A negative length counts as no bytes; taken as an unsigned size it would read far past the
    // array.
    EXPECT_EQ(stringFromBytesLength(bytes, -1), "");
}

TEST_F(SdkUtilitiesTest, TimeStampOrderNumberAndLinkSignFollowTheWallClock)
{
    startSdk();
    EXPECT_EQ(getNowTimeTimestamp(), "1700000001"); // 1700000000.75 rounded
    wallClock.set(1700000000.25);
    EXPECT_EQ(getNowTimeTimestamp(), "1700000000");

    // The suffix is random + 1000 in 32 bits, modulo 10000, without padding: 9000 gives 10000 and
    // so "0", while 4294967295 wraps round to 999 and 4294966296 to 0.
    struct {
        uint32_t random;
        const char* suffix;
    } cases[] = { { 0, "1000" }, { 8999, "9999" }, { 9000, "0" }, { 4294967295u, "999" }, { 4294966296u, "0" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.random);
        EXPECT_EQ(orderNumberFrom(1700000000.123, c.random), std::string("1700000000123") + c.suffix);
    }
    const std::string order = getOrderNumber();
    EXPECT_TRUE(order.starts_with("1700000000250")) << order;
    // Thirteen digits of milliseconds and a suffix of one to four digits give 14 to 17. The random
    // part is not known here, so only the bounds can be checked.
    EXPECT_GE(order.size(), 14u);
    EXPECT_LE(order.size(), 17u);
    EXPECT_TRUE(isNumber(order));

    wallClock.set(1700000001);
    const PlatformLinkSign link = platformLinkSignNow("player1");
    EXPECT_EQ(link.logintime, "1700000001");
    EXPECT_EQ(link.sign, "8ba8294a877d317af9e13de016aa2bfd"); // made by Python's hashlib
}

TEST_F(SdkUtilitiesTest, NumberUrlAndTrimTests)
{
    // A number is non-empty text of digits and dots alone, so "1..2" passes while a sign or an
    // exponent does not. A URL needs a scheme that starts with a letter, then "://" and a rest
    // free of white space.
    struct {
        const char* text;
        bool number;
        bool url;
    } cases[] = {
        { "12.50", true, false },
        { "1..2", true, false },
        { "", false, false },
        { "-1", false, false },
        { "1e5", false, false },
        { "http://a.example/x?y=1", false, true },
        { "weixin://pay", false, true },
        { "a_b://x", false, true }, // "A-z" spans "_"
        { "www.example.com", false, false },
        { "http://a b", false, false },
        // Any Unicode white space is space: ideographic, no-break, line separator, next line.
        { "http://a\u3000b", false, false },
        { "http://a.example/\u00a0", false, false },
        { "http://a\u2028b", false, false },
        { "http://a\u0085b", false, false },
        { "http://a\vb", false, false },
        { "http://例子.测试/路径", false, true },
        { "://x", false, false },
        { "1http://x", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isNumber(c.text), c.number);
        EXPECT_EQ(isURL(c.text), c.url);
    }
    // The line feed is not trimmed here, and it shields the blank before it: trimming stops at the
    // first character it does not remove.
    EXPECT_EQ(trimmedWhitespaceString(" \t a b \n"), "a b \n");
    EXPECT_EQ(trimmedWhitespaceAndNewlineString(" \t a b \r\n"), "a b");
    EXPECT_EQ(trimmedWhitespaceAndNewlineString(" \n "), "");
}

TEST_F(SdkUtilitiesTest, PriceTextCarriesTheFontOnItsFirstCharacterAlone)
{
    const UIColor grey { 0.2f, 0.2f, 0.2f, 1 };
    // The fullwidth sign takes three bytes in UTF-8 and the "¥" below takes two, so the split must
    // go by character; a cut after one byte would leave broken text in both runs.
    const AttributedText price = getPriceAttributeFirstFont("￥12.50", UIFont::systemFontOfSize(20), grey);
    ASSERT_EQ(price.runs().size(), 2u);
    EXPECT_EQ(price.runs()[0], (AttributedTextRun { "￥", grey, false, UIFont::systemFontOfSize(20) }));
    EXPECT_EQ(price.runs()[1], (AttributedTextRun { "12.50", grey, false, std::nullopt }));
    const AttributedText sign = getPriceAttributeFirstFont("¥", UIFont::systemFontOfSize(20), grey);
    ASSERT_EQ(sign.runs().size(), 1u);
    EXPECT_EQ(sign.runs()[0].text, "¥");
    EXPECT_TRUE(getPriceAttributeFirstFont("", UIFont::systemFontOfSize(20), grey).empty());
}

TEST_F(SdkUtilitiesTest, TextHeightMeasuresAnEmptyTextAsOneLine)
{
    startSdk();
    const double empty = getHeightWithTextWidthFont("", 300, 14);
    EXPECT_GT(empty, 0);
    EXPECT_EQ(empty, getHeightWithTextWidthFont("无", 300, 14));
    EXPECT_EQ(empty, std::ceil(empty));
    // Size 0 measures as 13 points.
    EXPECT_EQ(getHeightWithTextWidthFont("x", 300, 0), getHeightWithTextWidthFont("x", 300, 13));
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "字";
    // At 14 points about seven full-width characters fit in 100, so 40 of them need about six
    // lines, well above the three asked for.
    EXPECT_GT(getHeightWithTextWidthFont(longText, 100, 14), empty * 3);
}

TEST_F(SdkUtilitiesTest, SdkBundleLookup)
{
    startSdk();
    EXPECT_EQ(getImagePath("back"), "back");
    EXPECT_EQ(getBundlePath(), bundle());
    // The folder appears after a first lookup, yet the next call must find it: the lookup may not
    // keep an earlier answer.
    std::filesystem::create_directories(bundle() / "PLSDK.bundle");
    EXPECT_EQ(getImagePath("back"), "PLSDK.bundle/back");
    EXPECT_EQ(getSdkBundle().bundlePath(), bundle() / "PLSDK.bundle");
}

TEST_F(SdkUtilitiesTest, RequestSettersForMissingValues)
{
    JsonDocument dictionary;
    dictionary.SetObject();
    // The four setters differ in what a missing value becomes: an empty string, null, 0, or no key
    // at all, which is why "d" is not in the text below.
    setObjectForField(dictionary, std::nullopt, "a");
    setObjectForFKField(dictionary, std::nullopt, "b");
    setObjectForTMField(dictionary, std::nullopt, "c");
    setObjectForOPField(dictionary, std::nullopt, "d");
    EXPECT_EQ(toJsonText(dictionary), R"({"a":"","b":null,"c":0})");
    // All four write the same key in turn; a single "e" in the result shows that a set key is
    // replaced, not added twice.
    for (auto setter : { setObjectForField, setObjectForFKField, setObjectForTMField, setObjectForOPField })
        setter(dictionary, "值", "e");
    EXPECT_EQ(toJsonText(dictionary), R"({"a":"","b":null,"c":0,"e":"值"})");
    // A missing value for an optional field leaves a set key as it was.
    setObjectForOPField(dictionary, std::nullopt, "e");
    setObjectForField(dictionary, "x", "a");
    EXPECT_EQ(toJsonText(dictionary), R"({"a":"x","b":null,"c":0,"e":"值"})");
}

TEST_F(SdkUtilitiesTest, LogDescriptionsShowTheContentsAsWritten)
{
    // Strings lose their quotes and keep their characters unescaped. Nesting adds no indent: the
    // inner list's item has one tab and its closing bracket none, as if it stood alone.
    struct {
        const char* json;
        const char* text;
    } cases[] = {
        { R"({"msg":"登录成功"})", "{\n\tmsg : 登录成功\n}" },
        { R"({"a":1,"b":"x"})", "{\n\ta : 1,\n\tb : x\n}" },
        { R"(["一",2])", "[\n\t一,\n\t2\n]" },
        { R"({"list":["a"]})", "{\n\tlist : [\n\ta\n]\n}" },
        { R"({})", "{\n}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto value = parseJson(c.json);
        ASSERT_TRUE(value);
        EXPECT_EQ(descriptionWithLocale(*value), c.text);
    }
}

TEST_F(SdkUtilitiesTest, TimersPauseAndResumeOnTheSdkRunLoop)
{
    startSdk();
    int fired = 0;
    auto timer = PLTimer::wy_scheduledTimerWithTimeIntervalRepeatsBlock(2, true, [&](PLTimer&) { ++fired; });
    // Moving the clock is not enough; the loop must then run what has come due.
    auto step = [&](double seconds) {
        clock.advance(seconds);
        runLoop.runUntilIdle();
    };
    step(1.9);
    EXPECT_EQ(fired, 0);
    step(0.1);
    EXPECT_EQ(fired, 1);
    timer->pause();
    // Fifty intervals pass while paused, and they are not made up for: resuming adds a single
    // firing.
    step(100);
    EXPECT_EQ(fired, 1);
    timer->resume(); // fires at once
    step(0);
    EXPECT_EQ(fired, 2);
    step(2);
    EXPECT_EQ(fired, 3);
    // The next firing comes 5 s from this call, not after the usual 2 s.
    timer->resumeWithTimeInterval(5);
    step(4.9);
    EXPECT_EQ(fired, 3);
    step(0.1);
    EXPECT_EQ(fired, 4);
    // Invalidating is final: the resume after it starts nothing, though 10 s would hold five
    // firings.
    timer->invalidate();
    timer->resume();
    step(10);
    EXPECT_EQ(fired, 4);
    EXPECT_FALSE(timer->isValid());

    int once = 0;
    auto single = PLTimer::wy_scheduledTimerWithTimeIntervalRepeatsBlock(1, false, [&](PLTimer&) { ++once; });
    step(1);
    step(5);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
}

TEST(DeveicePlatform, MachineIdentifiersToModelNames)
{
    // An identifier without a model name comes back unchanged, as "iPhone9,1" does.
    struct {
        const char* machine;
        const char* model;
    } cases[] = {
        { "iPhone3,1", "iPhone 4" },
        { "iPhone4,1", "iPhone 4S" },
        { "iPhone5,2", "iPhone 5" },
        { "iPhone5,4", "iPhone 5C" },
        { "iPhone6,2", "iPhone 5S" },
        { "iPhone7,1", "iPhone 6 Plus" },
        { "iPhone7,2", "iPhone 6" },
        { "x86_64", "Simulator" },
        { "i386", "Simulator" },
        { "iPhone9,1", "iPhone9,1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeveicePlatform::platformForMachine(c.machine), c.model) << c.machine;
}

} // namespace
} // namespace vorel::test

// Text entry as a player meets it in the real host's window, driven by X
// clicks and keys (XTest) on Xvfb against the loopback platform API: a tap on
// the comment box of a review's replies page focuses it, and what is typed
// there is what 发送 posts; a misspelt account name mended with the editing
// keys and a password pasted from the desktop's clipboard sign the player
// in; the caret shows in the focused field and follows the keys and a
// click; a long name scrolls so that each key shows at the field's right
// end; a long shown password stays clear of the eye button; End on the
// comment box's wrapped first line leaves the caret at that line's end; a
// game page's input box gets what the keys made of its text; a game page's
// text area draws the line being typed, in the middle and after a long
// paste, with the caret's line in view; and the reviews' comment bar shows
// each of its lines as it grows to four, and its text and caret after a long
// paste. At the edges: a full box keeps its text and a paste fills the room
// left; a paste is one line of valid UTF-8 in a one-line field (a password
// copied with its line end signs in); a click in the focused game box places
// its caret and is not the game's. Keys go only to a field the player can
// see: after a tab or page switch a hidden box takes nothing. A password is
// typed with the input method off, and Ctrl+V pastes under a Cyrillic layout.
#include "plsdk/ucenter/PLInputView.h"
#include "plsdk/ucenter/PLPingCell.h"
#include "plsdk/ucenter/PLPingRowViews.h"
#include "plsdk/ucenter/PLPingTwoVC.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "tests/host/PlayerFlowRun.h"
#include "tests/platform/uikit/WrappedWords.h"
#include "tests/support/XTestInput.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vorel::test {
namespace {

constexpr const char* oneReview = R"({"a":1,"c":{"lists":[{"id":71,"full_name":"阿明","content":"好玩",
    "good":3,"isgood":0,"level":1,"goldcoin":5}],"now_page":1,"total_page":1}})";
constexpr const char* oneReply = R"({"a":1,"b":"","c":{"lists":[{"id":801,"full_name":"小李","createtime":"12-05",
    "content":"同意","vippic":"","paypic":{"pic":""}}],"now_page":1,"total_page":1}})";

// The caret's blue (the selection's tint is far lighter).
bool isCaret(Rgb c)
{
    return c.b > 200 && c.r < 60 && c.g > 90 && c.g < 160;
}

// The columns of `rect` in `shot` that hold caret pixels.
std::vector<int> caretColumns(const Screenshot& shot, CGRect rect)
{
    std::vector<int> columns;
    for (int x = int(rect.x); x < int(rect.x + rect.width); ++x) {
        for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
            if (isCaret(pixel(shot, x, y))) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

// The pixels of `shot` in `rect`, row by row.
std::vector<uint8_t> pixelsIn(const Screenshot& shot, CGRect rect)
{
    std::vector<uint8_t> pixels;
    for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
        for (int x = int(rect.x); x < int(rect.x + rect.width); ++x) {
            const Rgb c = pixel(shot, x, y);
            pixels.insert(pixels.end(), { uint8_t(c.r), uint8_t(c.g), uint8_t(c.b) });
        }
    }
    return pixels;
}

UITextField* shownField(const char* identifier)
{
    return dynamic_cast<UITextField*>(PlayerScript::findShown(identifier));
}

// Waits until the field `identifier` holds `length` characters.
void waitForLength(PlayerScript& script, const char* identifier, size_t length)
{
    script.waitFor(
        std::string(identifier) + " holding " + std::to_string(length) + " characters", [identifier, length] {
            UITextField* field = shownField(identifier);
            return field && field->textLength() == length;
        });
}

PLSuStrategyVC* strategyTab()
{
    return tabRoot<PLSuStrategyVC>(3);
}

PLPingVC* reviewsPage()
{
    PLSuStrategyVC* strategy = strategyTab();
    return strategy && strategy->childViewControllers().size() > 1
        ? dynamic_cast<PLPingVC*>(strategy->childViewControllers()[1].get())
        : nullptr;
}

// The user centre's tab button at `index`, or null.
UIView* tabButton(size_t index)
{
    PLSuTabBarVC* centre = shownUserCentre();
    return centre && index < centre->tabButtons().size() ? centre->tabButtons()[index].get() : nullptr;
}

bool isTabSelected(size_t index)
{
    return shownUserCentre() && shownUserCentre()->selectedIndex() == index;
}

// The replies page on top of the strategy tab, or null.
PLPingTwoVC* repliesPage()
{
    PLSuTabBarVC* centre = shownUserCentre();
    if (!centre || centre->viewControllers().size() < 4)
        return nullptr;
    auto* navigation = dynamic_cast<UINavigationController*>(centre->viewControllers()[3].get());
    return navigation ? dynamic_cast<PLPingTwoVC*>(navigation->topViewController()) : nullptr;
}

// Signed in, the user centre's 攻略 tab and its reviews.
void openReviews(FlowRun& flow)
{
    flow.server.replyJson("Sdkdetail/gonglue", R"({"lists":[],"now_page":1,"total_page":1})");
    flow.server.replyJson(PLPingVC::listPath, oneReview);
    flow.signIn();
    openUserCentre(flow.script);
    flow.script.tapView("the tab 攻略", [] { return tabButton(3); })
        .waitFor("the strategy tab", [] { return strategyTab() != nullptr; })
        .tap("评论")
        .waitFor("the reviews", [] { return reviewsPage() && !reviewsPage()->models().empty(); });
}

// The reviews, and the first review's replies.
void openReplies(FlowRun& flow)
{
    flow.server.replyJson(PLPingTwoVC::listPath, oneReply);
    flow.server.replyJson(PLPingRowViews::commitPath, R"({"a":1,"b":"回复成功"})");
    openReviews(flow);
    flow.script
        .tapView("the first review",
            []() -> UIView* {
                PLPingVC* reviews = reviewsPage();
                return reviews ? reviews->tableView().cellForRowAtIndexPath({ 0, 0 }) : nullptr;
            })
        .waitFor("the replies page", [] { return repliesPage() != nullptr; })
        .waitForRequest(flow.server, PLPingTwoVC::listPath)
        .pause(30);
}

TEST(TextEntryHost, InAWindowATapOnARepliesCommentBoxFocusesItAndItsTypedTextIsSent)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    openReplies(flow);
    flow.script
        .tapView("the comment box",
            []() -> UIView* {
                PLPingTwoVC* replies = repliesPage();
                return replies ? &replies->inputView().textView() : nullptr;
            })
        .type("nicegame")
        .waitFor("the typed text in the box",
            [] { return repliesPage() && repliesPage()->inputView().plainText() == "nicegame"; })
        .tapView("发送",
            []() -> UIView* {
                PLPingTwoVC* replies = repliesPage();
                return replies ? &replies->inputView().sendBtn() : nullptr;
            })
        .waitForRequest(flow.server, PLPingRowViews::commitPath);
    ASSERT_TRUE(flow.run());

    const auto sent = flow.requestsTo(PLPingRowViews::commitPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("content"), "nicegame");
    EXPECT_EQ(sent[0].field("pid"), "71") << "a reply to the review";
}

TEST(TextEntryHost, InAWindowAMendedNameAndAPastedPasswordSignThePlayerIn)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    scriptLoginCard(flow.script);
    flow.script.tap("账号登录")
        .tap("pwdName")
        // "plaxyer8": back over "xyer8", then the stray x selected and deleted.
        .type("plaxyer8");
    waitForLength(flow.script, "pwdName", 8);
    for (int i = 0; i < 5; ++i)
        flow.script.press("Left");
    flow.script.press("Right", "Shift_L")
        .press("Delete")
        .waitFor("the name mended", [] { return shownField("pwdName") && shownField("pwdName")->text() == typedName; })
        .then([] { SDL_SetClipboardText(typedPassword); })
        .tap("pwdPassword")
        .press("v", "Control_L")
        .waitFor("the password pasted",
            [] { return shownField("pwdPassword") && shownField("pwdPassword")->text() == typedPassword; })
        .tap("pwdLogin")
        .waitForRequest(flow.server, "login/dologin")
        .tap("subName")
        .waitFor("the game signed in",
            [&] { return flow.capture.text().find("Signed in as player8x1") != std::string::npos; });
    ASSERT_TRUE(flow.run());

    const auto login = flow.requestsTo("login/dologin");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].jsonText("z"), typedName);
    EXPECT_EQ(login[0].jsonText("b"), typedPassword);
}

// 评论's comment box has the caret when the player switches to 我的: the
// letter and Return typed there reach no hidden box and post nothing, and
// back on 评论 the box holds what it held, which 发送 posts. Before, the
// hidden box took the letter and Return posted it (评论成功 over 我的).
TEST(TextEntryHost, InAWindowAfterATabSwitchTheHiddenCommentBoxTakesNoKeys)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.options.screenWidth = 960;
    flow.options.screenHeight = 540;
    flow.script.useX(x.input());
    flow.server.replyJson(PLPingRowViews::commitPath, R"({"a":1,"b":"评论成功"})");
    std::string heldOnReturn;
    openReviews(flow);
    flow.script
        .tapView("the comment box",
            []() -> UIView* { return reviewsPage() ? &reviewsPage()->inputView().textView() : nullptr; })
        .type("nice")
        .waitFor("the typed text in the box", [] { return reviewsPage()->inputView().plainText() == "nice"; })
        .tapView("the tab 我的", [] { return tabButton(0); })
        .waitFor("我的", [] { return isTabSelected(0); })
        .then([&x] {
            x.input().pressKey("q");
            x.input().pressKey("Return");
        })
        // After the keys, in the X server's order.
        .tapView("the tab 攻略 again", [] { return tabButton(3); })
        .waitFor("the strategy tab again", [] { return isTabSelected(3); })
        .then([&] { heldOnReturn = reviewsPage()->inputView().plainText(); })
        .tapView("发送", [] { return reviewsPage() ? &reviewsPage()->inputView().sendBtn() : nullptr; })
        .waitForRequest(flow.server, PLPingRowViews::commitPath);
    ASSERT_TRUE(flow.run());

    EXPECT_EQ(heldOnReturn, "nice") << "the box as the player left it";
    const auto sent = flow.requestsTo(PLPingRowViews::commitPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("content"), "nice") << "posted by 发送, not by the Return on 我的";
}

// The card turns from 账号登录 back to 手机登录 while the account field has
// the caret, and later the reset-password dialog covers it: the letters
// typed then reach no field (a field shown is tapped after them, and takes
// only its own). Before, they went into the hidden account field.
TEST(TextEntryHost, InAWindowLettersTypedAfterTheCardTurnsMissTheHiddenAccountField)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.options.screenWidth = 960;
    flow.options.screenHeight = 540;
    flow.script.useX(x.input());
    UITextField* name = nullptr;
    std::string nameAfter;
    bool nameEditing = true;
    scriptLoginCard(flow.script);
    flow.script.tap("账号登录").tap("pwdName").type("abc");
    waitForLength(flow.script, "pwdName", 3);
    flow.script.then([&] { name = shownField("pwdName"); })
        .tap("手机登录")
        .waitFor("the phone page",
            [] {
                PLLoginVC* card = PLLoginVC::shown();
                return card && card->scrollView() && card->scrollView()->contentOffset().x == 0;
            })
        .then([&] {
            nameEditing = name->isFirstResponder();
            x.input().pressKey("x");
            x.input().pressKey("y");
        })
        .tap("phoneField")
        .type("138");
    waitForLength(flow.script, "phoneField", 3);
    flow.script.then([&] { nameAfter = name->text(); }).tap("账号登录").tap("pwdName").type("d");
    waitForLength(flow.script, "pwdName", 4);
    flow.script.tap("pwdForget")
        .waitFor("the reset dialog", [] { return PlayerScript::findShown("forgetPhone") != nullptr; })
        .then([&] { x.input().pressKey("z"); })
        .tap("forgetPhone")
        .type("139");
    waitForLength(flow.script, "forgetPhone", 3);
    std::string nameUnderDialog;
    flow.script.then([&] { nameUnderDialog = name->text(); });
    ASSERT_TRUE(flow.run());

    EXPECT_FALSE(nameEditing) << "the account field, turned out of view, resigned";
    EXPECT_EQ(nameAfter, "abc");
    EXPECT_EQ(nameUnderDialog, "abcd") << "nothing typed over the reset dialog";
}

// The password field takes typed keys, upper case and digits, with SDL's
// text input (and so any input method) off while it edits, and on again
// once the account field edits. Before, the input method saw the password
// and its candidate window could show it.
TEST(TextEntryHost, InAWindowAPasswordIsTypedWithTheInputMethodOff)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    bool inputMethodWhilePassword = true;
    bool inputMethodAfter = false;
    std::string password;
    scriptLoginCard(flow.script);
    flow.script.tap("账号登录").tap("pwdPassword").type("Secret88");
    waitForLength(flow.script, "pwdPassword", 8);
    flow.script
        .then([&] {
            inputMethodWhilePassword = SDL_IsTextInputActive();
            password = shownField("pwdPassword")->text();
        })
        .tap("pwdName")
        .type("n");
    waitForLength(flow.script, "pwdName", 1);
    flow.script.then([&] { inputMethodAfter = SDL_IsTextInputActive(); });
    ASSERT_TRUE(flow.run());

    EXPECT_EQ(password, "Secret88");
    EXPECT_FALSE(inputMethodWhilePassword);
    EXPECT_TRUE(inputMethodAfter);
}

// Under a Cyrillic layout (setxkbmap ru on the test's X server) Ctrl with the
// key of V (м there) pastes the desktop's clipboard. Before, the shortcuts
// were matched on the layout's symbol and did nothing.
TEST(TextEntryHost, InAWindowCtrlVPastesUnderACyrillicLayout)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    if (std::system("command -v setxkbmap >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setxkbmap is missing (Debian's x11-xkb-utils; tools/setup.sh installs it)";
    // DISPLAY names the test's Xvfb while the session lives. The keys go
    // through a new connection, which reads the new layout's keys.
    ASSERT_EQ(std::system("setxkbmap ru"), 0);
    XTestInput cyrillic(std::getenv("DISPLAY"));
    ASSERT_TRUE(cyrillic.isAvailable());
    FlowRun flow("", false);
    flow.script.useX(cyrillic);
    scriptLoginCard(flow.script);
    flow.script.tap("账号登录")
        .tap("pwdName")
        .then([] { SDL_SetClipboardText(typedName); })
        .press("Cyrillic_em", "Control_L")
        .waitFor("the name pasted", [] { return shownField("pwdName") && shownField("pwdName")->text() == typedName; });
    ASSERT_TRUE(flow.run());
}

TEST(TextEntryHost, InAWindowTheCaretShowsInTheFocusedFieldAndFollowsTheKeysAndAClick)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    for (const CGSize screen : { CGSize { 960, 540 }, CGSize { 1280, 720 } }) {
        SCOPED_TRACE(screen.width);
        FlowRun flow("", false);
        flow.options.screenWidth = int(screen.width);
        flow.options.screenHeight = int(screen.height);
        flow.script.useX(x.input());
        const char* steps[] = { "typed", "Left", "Left", "Home", "Right", "End", "click" };
        Screenshot shots[std::size(steps)];
        CGRect name, password;
        scriptLoginCard(flow.script);
        flow.script.tap("账号登录").tap("pwdName").type("abcdef");
        waitForLength(flow.script, "pwdName", 6);
        flow.script.then([&] {
            name = screenRect(*shownField("pwdName"));
            password = screenRect(*shownField("pwdPassword"));
        });
        size_t shot = 0;
        for (const char* step : steps) {
            if (std::string(step) == "click")
                flow.script.tapPoint("between c and d", [&] { return CGPoint { name.x + 8 + 24.5f, name.y + 20 }; });
            else if (std::string(step) != "typed")
                flow.script.press(step);
            flow.script.screenshot(shots[shot++]);
        }
        ASSERT_TRUE(flow.run());

        std::vector<int> at;
        for (size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(steps[i]);
            const std::vector<int> columns = caretColumns(shots[i], name);
            ASSERT_FALSE(columns.empty()) << "no caret";
            EXPECT_LE(columns.back() - columns.front(), 3) << "one thin bar";
            EXPECT_TRUE(caretColumns(shots[i], password).empty()) << "none in the other field";
            at.push_back(columns.front());
        }
        // typed (end), Left, Left, Home, Right, End, the click.
        EXPECT_GT(at[0], at[1]);
        EXPECT_GT(at[1], at[2]);
        EXPECT_LE(std::abs(at[3] - int(name.x + 8)), 2) << "Home: before the text";
        EXPECT_GT(at[4], at[3]);
        EXPECT_LT(at[4], at[2]);
        EXPECT_EQ(at[5], at[0]);
        EXPECT_GT(at[6], at[4]) << "the click placed it after a few letters";
        EXPECT_LT(at[6], at[0]);
    }
}

TEST(TextEntryHost, InAWindowEachKeyAfterFortyCharactersShowsAtTheFieldsRightEnd)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    constexpr size_t more = 5;
    Screenshot shots[more + 1];
    CGRect rightEnd;
    scriptLoginCard(flow.script);
    flow.script.tap("账号登录").tap("pwdName");
    std::string typed;
    for (int i = 0; i < 40; ++i)
        typed += char('a' + i % 26);
    flow.script.type(typed);
    waitForLength(flow.script, "pwdName", 40);
    flow.script.then([&] {
        const CGRect field = screenRect(*shownField("pwdName"));
        // The last 40 points of the text area, inside the border.
        rightEnd = { field.x + field.width - 8 - 40, field.y + 4, 40, field.height - 8 };
    });
    flow.script.screenshot(shots[0]);
    const char* keys[more] = { "q", "w", "e", "r", "t" };
    for (size_t i = 0; i < more; ++i) {
        flow.script.type(keys[i]);
        waitForLength(flow.script, "pwdName", 41 + i);
        flow.script.screenshot(shots[i + 1]);
    }
    ASSERT_TRUE(flow.run());

    for (size_t i = 0; i < more; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_NE(pixelsIn(shots[i], rightEnd), pixelsIn(shots[i + 1], rightEnd));
    }
}

TEST(TextEntryHost, InAWindowALongShownPasswordLeavesTheEyeButtonAsItWas)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    const struct {
        std::vector<const char*> opening; // what the player taps to reach the password
        const char* field;
        const char* eye;
    } places[] = {
        { { "randomTab" }, "randomPassword", "randomEye" }, // 一键注册
        { { "账号登录", "pwdForget" }, "forgetPassword", "forgetEye" }, // 找回密码
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.field);
        const char* field = place.field;
        FlowRun flow("", false);
        flow.script.useX(x.input());
        Screenshot before, after;
        CGRect eye;
        scriptLoginCard(flow.script);
        for (const char* opener : place.opening)
            flow.script.tap(opener);
        flow.script.tap(place.eye)
            .waitFor(
                "the password shown", [field] { return shownField(field) && !shownField(field)->isSecureTextEntry(); })
            .tap(field)
            .press("a", "Control_L")
            .press("BackSpace");
        waitForLength(flow.script, field, 0);
        flow.script
            .then([&] {
                if (UIView* button = PlayerScript::findShown(place.eye))
                    eye = screenRect(*button);
            })
            .screenshot(before)
            .type("abcdefghijklmnopqrstuvwxyz");
        waitForLength(flow.script, field, 26);
        flow.script.screenshot(after);
        ASSERT_TRUE(flow.run());

        ASSERT_GT(eye.width, 0);
        EXPECT_EQ(pixelsIn(before, eye), pixelsIn(after, eye));
    }
}

TEST(TextEntryHost, InAWindowEndTwiceOnTheCommentBoxsWrappedFirstLineThenAKeyTypesAtThatLinesEnd)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    const auto box = []() -> UITextView* {
        PLPingTwoVC* replies = repliesPage();
        return replies ? &replies->inputView().textView() : nullptr;
    };
    Screenshot atEnd;
    CGRect area;
    float line = 0;
    std::vector<size_t> starts;
    float inkEnd = 0; // where the first line's last word ends
    std::string typed;
    NSRange atEndRange;
    openReplies(flow);
    flow.script.tapView("the comment box", box);
    // Word by word: the space is a key of its own name.
    for (size_t word = 0; word < text.size();) {
        const size_t end = std::min(text.find(' ', word), text.size());
        flow.script.type(text.substr(word, end - word));
        if (end < text.size())
            flow.script.press("space");
        word = end + 1;
    }
    flow.script
        .waitFor("the typed text in the box",
            [&text] { return repliesPage() && repliesPage()->inputView().plainText() == text; })
        // The bar grown to its lines and laid out: its layout sets the caret again.
        .waitFor("the bar at rest",
            [] {
                PLInputView& bar = repliesPage()->inputView();
                return bar.frame().height == bar.heightThatFits() && !bar.needsLayout();
            })
        .then([&] {
            area = screenRect(*box());
            line = box()->font().lineHeight();
            starts = wrappedLineStarts(text, box()->bounds().width, box()->font());
            if (starts.size() > 1)
                inkEnd = area.x + boundingRectWithSize(text.substr(0, starts[1] - 1), {}, box()->font()).width;
        })
        // To the text's start, then to its first line's end, twice.
        .press("a", "Control_L")
        .waitFor("all selected",
            [&] {
                return box()->selectedRange() == NSRange { 0, text.size() };
            })
        .press("Left")
        .waitFor("the caret at the start",
            [&] {
                return box()->selectedRange() == NSRange { 0, 0 };
            })
        .press("End")
        .waitFor("the caret at the wrap",
            [&] {
                return starts.size() > 1 && box()->selectedRange() == NSRange { starts[1], 0 };
            })
        .press("End")
        .screenshot(atEnd)
        .then([&] { atEndRange = box()->selectedRange(); })
        .type("X")
        .waitFor("the key in the box",
            [] { return repliesPage() && repliesPage()->inputView().plainText().find('X') != std::string::npos; })
        .then([&] { typed = repliesPage()->inputView().plainText(); });
    ASSERT_TRUE(flow.run());

    ASSERT_GE(starts.size(), 2u) << "the text wraps";
    const size_t wrap = starts[1];
    EXPECT_EQ(atEndRange, (NSRange { wrap, 0 }));
    EXPECT_EQ(typed, text.substr(0, wrap) + "X" + text.substr(wrap)) << "at the first line's end";
    // The caret's pixels at the first line's end, none on the second line.
    const CGRect first { area.x, area.y, area.width, line };
    const CGRect second { area.x, area.y + line, area.width, line };
    const std::vector<int> columns = caretColumns(atEnd, first);
    ASSERT_FALSE(columns.empty()) << "no caret on the first line";
    EXPECT_GE(columns.front(), inkEnd - 2);
    EXPECT_LE(columns.front(), inkEnd + 12) << "past the line's last word, within its space";
    EXPECT_TRUE(caretColumns(atEnd, second).empty());
}

// A game page (its console tagged `tag`) with one `element` ("input" or
// "textarea") over its frames, 300 by `height` at (40, 40) in a 20px font,
// focused as the page starts; `onInput` runs at each change, with the
// element as `box`.
void writeFieldPage(const std::filesystem::path& folder, const std::string& tag, const std::string& element, int height,
    const std::string& onInput, int maxLength = -1)
{
    writeGreenGamePage(folder, tag);
    writeFile(folder / "index.html",
        "<!DOCTYPE html><html><body><script src=\"game.js\"></script><script src=\"box.js\"></script>"
        "</body></html>");
    writeFile(folder / "box.js",
        "var MAX_LENGTH = " + std::to_string(maxLength) + ";\n" + R"JS(
window.addEventListener('load', function () {
    var box = document.createElement(')JS"
            + element + R"JS(');
    box.style.position = 'absolute';
    box.style.left = '40px';
    box.style.top = '40px';
    box.style.width = '300px';
    box.style.height = ')JS"
            + std::to_string(height) + R"JS(px';
    box.style.fontSize = '20px';
    if (MAX_LENGTH >= 0)
        box.maxLength = MAX_LENGTH;
    document.body.appendChild(box);
    box.addEventListener('input', function () { )JS"
            + onInput + R"JS( });
    box.addEventListener('blur', function () { console.log('the box blurred'); });
    document.getElementsByTagName('canvas')[0].addEventListener('touchstart', function () {
        console.log('the game touched');
    });
    box.focus();
});
)JS");
}

// The game's input box logs each value it gives (with its UTF-16 units), its
// blur and the game's touches; `maxLength` when one is given.
void writeInputBoxPage(const std::filesystem::path& folder, int maxLength = -1)
{
    writeFieldPage(folder, "boxgame", "input", 40,
        "var units = [];"
        " for (var i = 0; i < box.value.length; ++i) units.push(box.value.charCodeAt(i).toString(16));"
        " console.log('the box holds [' + box.value + '] units ' + units.join(','));",
        maxLength);
}

// A step's condition: the page was told the box holds `value`.
std::function<bool()> boxHolds(const FlowRun& flow, const std::string& value)
{
    return [&flow, value] { return flow.capture.text().find("the box holds [" + value + "]") != std::string::npos; };
}

// The caret of the field being edited, in screen points; none while none shows.
std::optional<CGPoint> caretOnScreen()
{
    UITextInputView* editing = UITextInputView::firstResponder();
    const std::optional<CGRect> caret = editing ? editing->caretRect() : std::nullopt;
    if (!caret)
        return std::nullopt;
    const CGRect inWindow = editing->convertRectToWindow(*caret);
    const CGRect window = editing->window() ? editing->window()->frame() : CGRect {};
    return CGPoint { inWindow.x + window.x + inWindow.width / 2, inWindow.y + window.y + inWindow.height / 2 };
}

TEST(TextEntryHost, InAWindowTheKeysEditAGamePagesInputBox)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    writeInputBoxPage(flow.dir.path() / "page");
    flow.script.useX(x.input());
    flow.script.waitFor("the game", [&] { return flow.capture.text().find("boxgame: drawing") != std::string::npos; })
        .type("hello")
        .waitFor("hello", [&] { return flow.capture.text().find("[hello]") != std::string::npos; })
        .press("Left")
        .press("Left")
        .type("X")
        .waitFor(
            "the page told", [&] { return flow.capture.text().find("the box holds [helXlo]") != std::string::npos; });
    ASSERT_TRUE(flow.run());
}

// The game's text area logs its lines' count, first and last line at each change.
void writeTextAreaPage(const std::filesystem::path& folder)
{
    writeFieldPage(folder, "areagame", "textarea", 150,
        "var lines = box.value.split('\\n');"
        " console.log('the area: ' + lines.length + ' lines, first [' + lines[0] + '], last ['"
        " + lines[lines.length - 1] + ']');");
}

// Pixels inside `rect` dark in one of `before` and `after` and not in the
// other: the ink of what was typed (the caret's blue, even blended with the
// background, is not dark).
int inkChanged(const Screenshot& before, const Screenshot& after, CGRect rect)
{
    int changed = 0;
    for (int y = int(std::ceil(rect.y)); y < int(rect.y + rect.height); ++y) {
        for (int x = int(std::ceil(rect.x)); x < int(rect.x + rect.width); ++x)
            changed += isInk(before, x, y, 80) != isInk(after, x, y, 80);
    }
    return changed;
}

// The text view being edited, with its place and its caret's on the screen.
struct EditedLine {
    CGRect view;
    CGRect caret;
};

EditedLine editedLine(const char* identifier)
{
    auto* view = dynamic_cast<UITextView*>(PlayerScript::findShown(identifier));
    if (!view || !view->caretRect())
        return {};
    const CGRect area = screenRect(*view);
    const CGRect caret = *view->caretRect();
    return { area, { area.x + caret.x, area.y + caret.y, caret.width, caret.height } };
}

// What typing `step` into the area changed is drawn inside it, on the
// caret's line, and the caret shows there.
void expectTypedLineShown(const char* step, const Screenshot& before, const Screenshot& after, const EditedLine& at)
{
    SCOPED_TRACE(step);
    ASSERT_GT(at.view.height, 0) << "no text view";
    EXPECT_GE(at.caret.y, at.view.y - 0.5f) << "the caret's line above the view";
    EXPECT_LE(at.caret.y + at.caret.height, at.view.y + at.view.height + 0.5f) << "the caret's line below the view";
    const float top = std::max(at.caret.y, at.view.y);
    const float bottom = std::min(at.caret.y + at.caret.height, at.view.y + at.view.height);
    EXPECT_GT(inkChanged(before, after, { at.view.x, top, at.view.width, bottom - top }), 20)
        << "no typed ink on the caret's line";
    EXPECT_FALSE(caretColumns(after, at.view).empty()) << "no caret in the view";
}

// Waits for the area's report of `lines` lines with `last` last and, when
// given, `first` first.
void waitForArea(FlowRun& flow, int lines, const std::string& last, const std::string& first = {})
{
    const std::string start = "the area: " + std::to_string(lines) + " lines, first [" + first;
    const std::string end = "], last [" + last + "]";
    flow.script.waitFor(start + "..." + end, [&flow, start, end] {
        const std::string text = flow.capture.text();
        for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            const std::string line = text.substr(at, text.find('\n', at) - at);
            if (line.ends_with(end))
                return true;
        }
        return false;
    });
}

TEST(TextEntryHost, InAWindowAGamesTextAreaDrawsTheLineBeingTypedWithTheCaretsLineInView)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    // The host's own window, and one at 960x540.
    for (const CGSize screen : { CGSize {}, CGSize { 960, 540 } }) {
        SCOPED_TRACE(screen.width);
        FlowRun flow("", false);
        flow.options.screenWidth = int(screen.width);
        flow.options.screenHeight = int(screen.height);
        writeTextAreaPage(flow.dir.path() / "page");
        flow.script.useX(x.input());
        const char* steps[] = { "fifth", "eighth", "M" };
        Screenshot before[std::size(steps)], after[std::size(steps)];
        EditedLine at[std::size(steps)];
        flow.script.waitFor(
            "the game", [&] { return flow.capture.text().find("areagame: drawing") != std::string::npos; });
        // Four lines, then the fifth typed.
        for (int i = 1; i <= 4; ++i)
            flow.script.type("line" + std::to_string(i)).press("Return");
        waitForArea(flow, 5, "");
        flow.script.screenshot(before[0]).type(steps[0]);
        waitForArea(flow, 5, steps[0]);
        flow.script.then([&] { at[0] = editedLine("VorelMultiLineEdit"); }).screenshot(after[0]);
        // The eighth, past the area's height.
        for (int i = 6; i <= 7; ++i)
            flow.script.press("Return").type("line" + std::to_string(i));
        flow.script.press("Return");
        waitForArea(flow, 8, "");
        flow.script.screenshot(before[1]).type(steps[1]);
        waitForArea(flow, 8, steps[1]);
        flow.script.then([&] { at[1] = editedLine("VorelMultiLineEdit"); }).screenshot(after[1]);
        // Up to the first line, far above the last, and a letter there.
        for (int i = 0; i < 8; ++i)
            flow.script.press("Up");
        flow.script.waitFor("the caret at the start", [] {
            auto* view = dynamic_cast<UITextView*>(PlayerScript::findShown("VorelMultiLineEdit"));
            return view && view->selectedRange() == NSRange { 0, 0 };
        });
        flow.script.screenshot(before[2]).type(steps[2]);
        waitForArea(flow, 8, steps[1], "Mline1");
        flow.script.then([&] { at[2] = editedLine("VorelMultiLineEdit"); }).screenshot(after[2]);
        ASSERT_TRUE(flow.run());

        for (size_t i = 0; i < std::size(steps); ++i)
            expectTypedLineShown(steps[i], before[i], after[i], at[i]);
    }
}

TEST(TextEntryHost, InAWindowAGamesTextAreaDrawsTheLineTypedAfterALongPaste)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    writeTextAreaPage(flow.dir.path() / "page");
    flow.script.useX(x.input());
    // "0000" to "1999", a line each: 9,999 characters.
    std::string pasted;
    for (int i = 0; i < 2000; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i);
        pasted += std::string(i ? "\n" : "") + number;
    }
    Screenshot before, after;
    EditedLine at;
    flow.script.waitFor("the game", [&] { return flow.capture.text().find("areagame: drawing") != std::string::npos; })
        .then([&] { SDL_SetClipboardText(pasted.c_str()); })
        .press("v", "Control_L");
    waitForArea(flow, 2000, "1999");
    flow.script.press("Return");
    waitForArea(flow, 2001, "");
    flow.script.screenshot(before).type("end");
    waitForArea(flow, 2001, "end");
    flow.script.then([&] { at = editedLine("VorelMultiLineEdit"); }).screenshot(after);
    ASSERT_TRUE(flow.run());

    expectTypedLineShown("end", before, after, at);
}

// Whether `done` holds; else presses the X key of `text`'s next character
// once the bar's text has taken the last one (`typed` counts those pressed).
bool typedUntil(XTestInput& input, PLInputView& bar, const std::string& text, size_t& typed, bool done)
{
    if (done)
        return true;
    if (bar.textView().textLength() == typed && typed < text.size()) {
        const char c = text[typed++];
        input.pressKey(c == ' ' ? "space" : std::string(1, c).c_str());
    }
    return false;
}

TEST(TextEntryHost, InAWindowTheCommentBarShowsEachOfItsLinesAndItsCaretAfterALongPaste)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    openReviews(flow);
    // No dotted letter: each line's ink is one band of rows.
    std::string words;
    while (words.size() < 400)
        words += "lorem dolor amet sed ";
    std::string pasted;
    while (pasted.size() < 1000)
        pasted += "pasted words ";
    pasted.resize(1000);
    size_t typed = 0;
    PLInputView* bar = nullptr;
    Screenshot shots[5];
    CGRect boxes[5];
    flow.script.tapView("the comment box", []() -> UIView* { return &reviewsPage()->inputView().textView(); })
        .then([&] { bar = &reviewsPage()->inputView(); });
    // Two, three and four lines, each once the bar has grown to it.
    for (unsigned lines = 2; lines <= 4; ++lines) {
        flow.script
            .waitFor("the bar at " + std::to_string(lines) + " lines",
                [&, lines] {
                    return bar
                        && typedUntil(
                            x.input(), *bar, words, typed, bar->heightThatFits() == bar->heightWithLine(lines) + 25);
                })
            .waitFor(
                "the bar grown", [&, lines] { return bar->textView().frame().height == bar->heightWithLine(lines); })
            .then([&, lines] { boxes[lines] = screenRect(bar->textView()); })
            .screenshot(shots[lines]);
    }
    flow.script.then([&] { SDL_SetClipboardText(pasted.c_str()); })
        .press("a", "Control_L")
        .press("v", "Control_L")
        .waitFor("the pasted text", [&] { return bar->textView().textLength() == pasted.size(); })
        .then([&] { boxes[0] = screenRect(bar->textView()); })
        .screenshot(shots[0]);
    ASSERT_TRUE(flow.run());

    for (int lines = 2; lines <= 4; ++lines) {
        SCOPED_TRACE(lines);
        EXPECT_EQ(inkLines(shots[lines], boxes[lines], 150), lines);
    }
    // The paste: text and the caret inside the bar's box.
    SCOPED_TRACE("pasted");
    EXPECT_GE(inkLines(shots[0], boxes[0], 150), 3);
    EXPECT_FALSE(caretColumns(shots[0], boxes[0]).empty()) << "no caret";
}

// A box with maxlength 10 that is full keeps its text when a key or a paste
// comes with the caret inside it; a paste fills the room left, what follows
// the caret stays, and the caret goes after the paste, as in a browser.
TEST(TextEntryHost, InAWindowAFullGameBoxKeepsItsTextAndAPasteFillsTheRoomLeft)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    writeInputBoxPage(flow.dir.path() / "page", 10);
    flow.script.useX(x.input());
    flow.script.waitFor("the game", [&] { return flow.capture.text().find("boxgame: drawing") != std::string::npos; })
        .type("0123456789")
        .waitFor("the box full", boxHolds(flow, "0123456789"));
    for (int i = 0; i < 5; ++i)
        flow.script.press("Left");
    flow.script.type("X")
        .then([] { SDL_SetClipboardText("ABCDEFGHIJKLMNOPQRST"); })
        .press("v", "Control_L")
        // Only a change is told: Backspace shows what the key and the paste left.
        .press("BackSpace")
        .waitFor("the 4 deleted, nothing else changed", boxHolds(flow, "012356789"))
        .press("a", "Control_L")
        .press("BackSpace")
        .waitFor("the box emptied", boxHolds(flow, ""))
        .type("01234")
        .waitFor("01234", boxHolds(flow, "01234"))
        .press("Left")
        .press("Left")
        .press("v", "Control_L")
        .waitFor("the paste in its room", boxHolds(flow, "012ABCDE34"))
        .press("BackSpace")
        .waitFor("the caret after E", boxHolds(flow, "012ABCD34"))
        .type("Y")
        .waitFor("Y in E's place", boxHolds(flow, "012ABCDY34"));
    ASSERT_TRUE(flow.run());
    EXPECT_EQ(flow.capture.text().find("[01234X"), std::string::npos) << "the key into the full box";
}

// A paste into the game's box is one line of valid text: its line breaks
// become spaces and the one that ends it goes, and bytes that are no UTF-8
// (an encoded surrogate) reach the game as U+FFFD.
TEST(TextEntryHost, InAWindowAPasteIntoAGameBoxIsOneLineOfValidText)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    writeInputBoxPage(flow.dir.path() / "page");
    flow.script.useX(x.input());
    flow.script.waitFor("the game", [&] { return flow.capture.text().find("boxgame: drawing") != std::string::npos; })
        .then([] { SDL_SetClipboardText("a\r\nb\nc\n"); })
        .press("v", "Control_L")
        .waitFor("one line", boxHolds(flow, "a b c"))
        .press("a", "Control_L")
        .then([] { SDL_SetClipboardText("x\xED\xA0\x80y"); })
        .press("v", "Control_L")
        .waitFor("the surrogate's bytes as U+FFFD",
            [&] { return flow.capture.text().find("] units 78,fffd,fffd,fffd,79") != std::string::npos; });
    ASSERT_TRUE(flow.run());
}

// A click in the middle of the focused box's text places the caret there:
// the box keeps editing (no blur) and the game hears nothing of the click,
// as on the platform, where the box lies over the game's view.
TEST(TextEntryHost, InAWindowAClickInAFocusedGameBoxPlacesTheCaretAndKeepsEditing)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    writeInputBoxPage(flow.dir.path() / "page");
    flow.script.useX(x.input());
    CGPoint between;
    flow.script.waitFor("the game", [&] { return flow.capture.text().find("boxgame: drawing") != std::string::npos; })
        .type("hello")
        .waitFor("hello", boxHolds(flow, "hello"))
        .press("Left")
        .press("Left")
        .press("Left")
        .waitFor("the caret between he and llo",
            [&] {
                // The keys come as X events: the caret is there once they are all in.
                UITextInputView* editing = UITextInputView::firstResponder();
                const std::optional<CGPoint> caret = caretOnScreen();
                if (caret)
                    between = *caret;
                return caret && editing->selectedRange() == NSRange { 2, 0 };
            })
        .press("End")
        .tapPoint("between he and llo", [&] { return between; })
        .type("X")
        .waitFor("X where the click was", boxHolds(flow, "heXllo"))
        // A click on the game itself: the game hears it, and the box ends.
        .tapPoint("the game beside the box",
            [] {
                return CGPoint { 600, 400 };
            })
        .waitFor("the game touched", [&] { return flow.capture.text().find("the game touched") != std::string::npos; });
    ASSERT_TRUE(flow.run());

    const std::string log = flow.capture.text();
    const size_t edited = log.find("[heXllo]");
    ASSERT_NE(edited, std::string::npos);
    EXPECT_GT(log.find("the game touched"), edited) << "the click in the box reached the game";
    EXPECT_GT(log.find("the box blurred"), edited) << "the click in the box ended its editing";
}

// A password copied with its line end, and a name with its CR LF, pasted on
// the sign-in card: the line ends go, the field shows and sends the password
// alone, and the player is signed in.
TEST(TextEntryHost, InAWindowANameAndPasswordCopiedWithTheirLineEndsSignThePlayerIn)
{
    XSession x;
    if (!x.unavailable().empty())
        GTEST_SKIP() << x.unavailable();
    FlowRun flow("", false);
    flow.script.useX(x.input());
    scriptLoginCard(flow.script);
    flow.script.tap("账号登录")
        .tap("pwdName")
        .then([] { SDL_SetClipboardText((std::string(typedName) + "\r\n").c_str()); })
        .press("v", "Control_L")
        .waitFor("the name pasted", [] { return shownField("pwdName") && shownField("pwdName")->textLength() > 0; })
        .tap("pwdPassword")
        .then([] { SDL_SetClipboardText((std::string(typedPassword) + "\n").c_str()); })
        .press("v", "Control_L")
        .waitFor("the password pasted",
            [] { return shownField("pwdPassword") && shownField("pwdPassword")->textLength() > 0; })
        .then([] {
            EXPECT_EQ(shownField("pwdName")->text(), typedName);
            EXPECT_EQ(shownField("pwdPassword")->text(), typedPassword);
        })
        .tap("pwdLogin")
        .waitForRequest(flow.server, "login/dologin")
        .tap("subName")
        .waitFor("the game signed in",
            [&] { return flow.capture.text().find("Signed in as player8x1") != std::string::npos; });
    ASSERT_TRUE(flow.run());

    const auto login = flow.requestsTo("login/dologin");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].jsonText("z"), typedName);
    EXPECT_EQ(login[0].jsonText("b"), typedPassword);
}

} // namespace
} // namespace vorel::test

// Text entry as a player meets it in the real host's window, driven by X
// clicks and keys (XTest) on Xvfb against the loopback platform API: a tap on
// the comment box of a review's replies page focuses it, and what is typed
// there is what 发送 posts; a misspelt account name mended with the editing
// keys and a password pasted from the desktop's clipboard sign the player
// in; the caret shows in the focused field and follows the keys and a
// click; a long name scrolls so that each key shows at the field's right
// end; a long shown password stays clear of the eye button; and a game
// page's input box gets what the keys made of its text. Keys go only to a
// field the player can see: after a tab or page switch a hidden box takes
// nothing. A password is typed with the input method off, and Ctrl+V pastes
// under a Cyrillic layout.
#include "plsdk/ucenter/PLInputView.h"
#include "plsdk/ucenter/PLPingCell.h"
#include "plsdk/ucenter/PLPingRowViews.h"
#include "plsdk/ucenter/PLPingTwoVC.h"
#include "plsdk/ucenter/PLPingVC.h"
#include "plsdk/ucenter/PLSuStrategyVC.h"
#include "tests/host/PlayerFlowRun.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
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

// A game page with one input box over its frames, which logs each value the
// box gives it; the box is focused as the page starts.
void writeInputBoxPage(const std::filesystem::path& folder)
{
    writeGreenGamePage(folder, "boxgame");
    writeFile(folder / "index.html",
        "<!DOCTYPE html><html><body><script src=\"game.js\"></script><script src=\"box.js\"></script>"
        "</body></html>");
    writeFile(folder / "box.js", R"JS(
window.addEventListener('load', function () {
    var box = document.createElement('input');
    box.style.position = 'absolute';
    box.style.left = '40px';
    box.style.top = '40px';
    box.style.width = '300px';
    box.style.height = '40px';
    box.style.fontSize = '20px';
    document.body.appendChild(box);
    box.addEventListener('input', function () { console.log('the box holds [' + box.value + ']'); });
    box.focus();
});
)JS");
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

} // namespace
} // namespace vorel::test

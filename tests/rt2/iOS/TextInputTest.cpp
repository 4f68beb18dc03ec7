// Native text input as scripts use it: vorel_native.textInput on the real
// player's views, typed into through the UI stand-in, with the events that
// come back to the script ("notify" and "wxnotify").
#include "PlayerViewsContext.h"

#include "platform/uikit/SDLTextInput.h"
#include "platform/uikit/UIPasteboard.h"
#include "rt2/bindings/JSString.h"
#include "rt2/iOS/InputBoxImp.h"
#include "rt2/iOS/VorelInputBoxIOS.h"
#include "rt2/iOS/VorelWXKeyboard.h"

#include <SDL2/SDL.h>
#include <cstring>

namespace vorel::test {
namespace {

// Drives the script's text input object from both ends: a test opens a field or the bar through
// show, types into the view behind it, and reads back what the script was told. SetUp installs two
// handlers that append to one script array, and takeEvents empties that array, so an expectation
// covers just what happened since the last drain. Modes 1 and 2 open the one-line and multi-line
// fields, which report through notify; mode 3 opens the bar, which reports through wxnotify.
class TextInputTest : public PlayerViewsTest {
protected:
    void SetUp() override
    {
        PlayerViewsTest::SetUp();
        // Both handlers write to the same array so that the order between a field's events and the
        // bar's can be checked, as in "notify 2 7 while none is up|wx 1 667".
        eval("var events = [];"
             "vorel_native.textInput.notify = function (code, value) { events.push('notify ' + code + ' ' + value); };"
             "vorel_native.textInput.wxnotify = function (code, value) { events.push('wx ' + code + ' ' + value); };");
    }
    // splice(0) hands over the whole array and leaves it empty in one step; with no events the
    // result is "", which is how tests check for silence.
    std::string takeEvents() { return evalString("events.splice(0).join('|')"); }
    // The cast is unchecked, so the fixture depends on the context's textInput being an
    // InputBoxImp.
    InputBoxImp& input() { return static_cast<InputBoxImp&>(*context().textInput); }
    VorelInputBoxIOS& box() { return *input().inputBox(); }
    VorelWXKeyboard& bar() { return *input().keyboard(); }
    // The JSON is pasted into a single-quoted script literal, so it must hold no single quote, and
    // a backslash in it would be read by the script first. For a field, the id comes back as the
    // value of the "notify 2" event.
    void show(int mode, int id, const std::string& json)
    {
        eval("vorel_native.textInput.show(" + std::to_string(mode) + ", " + std::to_string(id) + ", '" + json + "')");
    }
    // The base object is left open after "text" and closed here, so a non-empty extra has to start
    // with a comma: field(R"(,"maxLength":3)") gives ..."text":"","maxLength":3}.
    static std::string field(const std::string& extra = "")
    {
        return R"({"x":10,"y":20,"w":100,"h":30,"font_size":16,"font_color":16711680,"text":"")" + extra + "}";
    }
    // Gives null when no field is being edited, also while the bar is up; text in the bar is
    // reached through bar().activeView() instead.
    UITextInputView* editing() { return box().editing() ? &box().editing()->editView() : nullptr; }
    // A key of the player's keyboard, through SDL's event, with `modifiers` held.
    static bool key(SDL_Keycode code, uint16_t modifiers)
    {
        SDL_Event event {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        event.key.keysym.mod = modifiers;
        // Each key goes through a new SDLTextInput, so a test that presses several keys relies on
        // the caret and the selection being kept outside the handler.
        return SDLTextInput().handle(event);
    }
};

TEST_F(TextInputTest, ScriptObjectIsTheContextsInputAndTheClassCannotBeConstructed)
{
    EXPECT_EQ("object", evalString("typeof vorel_native.textInput"));
    EXPECT_EQ("function", evalString("typeof vorel_native.textInput.show"));
    // The script catches its own exception and returns the text, so the error can be compared like
    // an ordinary result.
    EXPECT_EQ("TypeError: function is not a constructor",
        evalString("(function () { try { new vorel_native.TextInput(); } catch (e) { return String(e); } })()"));
}

TEST_F(TextInputTest, ShowOpensTheFieldAtTheScaledFrameOverTheGame)
{
    show(1, 3, field(R"(,"textAlign":"center","inputType":"password")"));
    ASSERT_NE(nullptr, editing());
    UITextInputView& view = *editing();
    EXPECT_EQ(&box().singleLineEdit(), &view);
    EXPECT_TRUE(view.isFirstResponder());
    const auto& subviews = rootView().subviews();
    // The field sits at index 5, or last when there are fewer views: with 4 subviews the expected
    // index is 3. The subtraction is unsigned, so this needs at least one subview.
    EXPECT_EQ(&view, subviews[std::min<size_t>(5, subviews.size() - 1)]);
    // A script value is multiplied by screen size over inner window size and then divided by the
    // view's content scale. The two axes have their own factors, so a stretched window would scale
    // x and y differently.
    const float sx = float(ScreenMetrics::getScreenWidth()) / float(ScreenMetrics::getWindowInnerWidth())
        / platform->glViewMetrics().contentScale;
    const float sy = float(ScreenMetrics::getScreenHeight()) / float(ScreenMetrics::getWindowInnerHeight())
        / platform->glViewMetrics().contentScale;
    EXPECT_FLOAT_EQ(10 * sx, view.frame().x);
    EXPECT_FLOAT_EQ(20 * sy, view.frame().y);
    EXPECT_FLOAT_EQ(100 * sx, view.frame().width);
    // The scaled height is only a lower bound: a field too low for its font is raised to the
    // height that fits a line.
    EXPECT_FLOAT_EQ(std::max(30 * sy, box().singleLineEdit().fittingHeight()), view.frame().height);
    // The font follows the horizontal factor, not the vertical one that sets the height.
    EXPECT_FLOAT_EQ(16 * sx, view.font().pointSize);
    // The JSON's 16711680 is 0xFF0000, so red is 1 and the other two channels are 0; alpha is 1
    // although the number carries none.
    EXPECT_EQ((UIColor { 1, 0, 0, 1 }), view.textColor());
    EXPECT_EQ(NSTextAlignment::Center, view.textAlignment());
    EXPECT_TRUE(view.isSecureTextEntry());
    EXPECT_FALSE(view.autocorrection());
    // Opening a field is silent, whereas opening the bar sends "wx 1".
    EXPECT_EQ("", takeEvents());
}

TEST_F(TextInputTest, ShowWhileAFieldIsUpEndsThatFieldFirst)
{
    show(1, 3, field());
    // This handler adds whether a view has the focus at the moment of the call, which the order of
    // the events alone would not show. It looks editingNow up only when it runs, so the function
    // may be defined after it.
    eval("vorel_native.textInput.notify = function (code, value) {"
         "  events.push('notify ' + code + ' ' + value + ' while ' + (editingNow() ? 'a field is up' : 'none is up'));"
         "};");
    JSString name("editingNow");
    JSObjectSetProperty(ctx(), JSContextGetGlobalObject(ctx()), name.get(),
        JSObjectMakeFunctionWithCallback(ctx(), name.get(),
            [](JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef*, JSValueRef*) -> JSValueRef {
                // The answer comes from the view layer's first responder and not from the box's
                // own record, so it tells whether the old field has really let go of the focus.
                return JSValueMakeBoolean(ctx, UITextInputView::firstResponder() != nullptr);
            }),
        kJSPropertyAttributeNone, nullptr);
    show(2, 7, field());
    EXPECT_EQ("notify 2 3 while none is up", takeEvents()) << "field 3 ended before field 7 opened";
    EXPECT_EQ(7, box().inputId());
    EXPECT_EQ(&box().multiLineEdit(), editing());
    // Both fields are views that outlast a show, so the one not in use must be out of the view
    // tree.
    EXPECT_EQ(nullptr, box().singleLineEdit().superview());

    // The bar's event has no "while" part because only the notify handler was replaced.
    show(3, 0, R"({"defaultValue":"x"})");
    EXPECT_EQ("notify 2 7 while none is up|wx 1 667", takeEvents()) << "the bar too ends a field first";
}

TEST_F(TextInputTest, TypingSendsTheTextAndReturnEndsEditing)
{
    show(1, 4, field());
    UITextInputView& view = *editing();
    view.insertText("h");
    view.insertText("i");
    view.deleteBackward();
    // Every edit sends the full text after it, not the piece typed: "h", "hi", then "h" again
    // after the deletion.
    EXPECT_EQ("notify 1 h|notify 1 hi|notify 1 h", takeEvents());
    view.pressReturn();
    // Code 2 marks the end of editing and carries the id given to show, here 4, instead of the
    // text.
    EXPECT_EQ("notify 2 4", takeEvents());
    EXPECT_EQ(nullptr, view.superview());
    EXPECT_FALSE(view.isFirstResponder());
    EXPECT_EQ("h", view.text()) << "the return key inserts nothing";
    eval("vorel_native.textInput.hide()");
    EXPECT_EQ("", takeEvents()) << "nothing is up any more";
}

TEST_F(TextInputTest, MaxLengthCutsWithoutSplittingCharacters)
{
    // Length is counted in UTF-16 units. The emoji used here is a thumb and a skin tone, two units
    // each, so it needs 4: at a limit of 3 it is dropped whole after "ab", and at a limit of 4 it
    // fits exactly and leaves no room for the "x". A limit of 0 means nothing may be typed in a
    // field, but no limit in the bar.
    struct Case {
        const char* name;
        int mode;
        const char* options; // the field's maxLength, or the bar's JSON
        std::vector<std::string> typed;
        const char* marked; // composition left open at the end, or null
        const char* expected;
    } cases[] = {
        { "field cuts at maxLength", 1, R"(,"maxLength":3)", { "ab", "cd" }, nullptr, "abc" },
        { "field never splits an emoji", 1, R"(,"maxLength":3)", { "ab", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" }, nullptr,
            "ab" },
        { "field keeps a whole emoji that fits", 1, R"(,"maxLength":4)", { "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "x" },
            nullptr, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" },
        { "field maxLength 0 takes nothing", 1, R"(,"maxLength":0)", { "a" }, nullptr, "" },
        { "field -1 has no limit", 1, R"(,"maxLength":-1)", { "abcdef" }, nullptr, "abcdef" },
        { "field without maxLength has no limit", 1, "", { "abcdef" }, nullptr, "abcdef" },
        { "composition is not rewritten", 1, R"(,"maxLength":2)", { "a" }, "bcd", "abcd" },
        { "multi-line field is unlimited", 2, R"(,"maxLength":2)", { "abcdef" }, nullptr, "abcdef" },
        { "bar cuts at maxLength", 3, R"({"maxLength":2})", { "abc" }, nullptr, "ab" },
        { "bar maxLength 0 is no limit", 3, R"({"maxLength":0})", { "abc" }, nullptr, "abc" },
        { "multi-line bar cuts too", 3, R"({"maxLength":2,"multiple":true})", { "abc" }, nullptr, "ab" },
        { "bar composition is not rewritten", 3, R"({"maxLength":1})", {}, "xyz", "xyz" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.mode, 1, c.mode == 3 ? std::string(c.options) : field(c.options));
        // The view is fetched again for each case, since the mode and the "multiple" option decide
        // which one takes the text.
        UITextInputView& view = c.mode == 3 ? bar().activeView() : *editing();
        for (const auto& text : c.typed)
            view.insertText(text);
        // The composition is set last and stays open, so the text is compared while marked: "a"
        // plus "bcd" gives four characters under a limit of 2, as a cut would break the input
        // method's own text.
        if (c.marked)
            view.setMarkedText(c.marked);
        EXPECT_EQ(c.expected, view.text());
        // Only the last event is compared, because each insert may send one; it must match the
        // text the view ends with.
        const std::string last = evalString("events.length ? events[events.length - 1] : ''");
        // An edit that adds nothing sends nothing.
        EXPECT_EQ(*c.expected ? std::string(c.mode == 3 ? "wx 2 " : "notify 1 ") + c.expected : "", last);
        // Hiding and draining between cases keeps an earlier case's event from being read as the
        // last one of the next.
        eval("vorel_native.textInput.hide()");
        takeEvents();
    }
}

// Ctrl+V in the game's boxes: the pasted text fills the room the maximum
// length leaves, as typed text does, what follows the caret stays, and the
// caret goes after what was pasted.
TEST_F(TextInputTest, APasteIsCutAtTheMaximumLengthAsTypingIs)
{
    // In the limited cases "ab" leaves room for 5 - 2 = 3 characters. Left puts the caret at 1, so
    // "123" goes between the letters and the caret ends at 1 + 3 = 4. Without a limit all six go
    // in and the caret ends at 7.
    const struct {
        const char* name;
        int mode;
        const char* options;
        const char* expected;
        size_t caret;
    } cases[] = {
        { "field", 1, R"(,"maxLength":5)", "a123b", 4 },
        { "field without a limit", 1, "", "a123456b", 7 },
        { "bar", 3, R"({"maxLength":5})", "a123b", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.mode, 1, c.mode == 3 ? std::string(c.options) : field(c.options));
        UITextInputView& view = c.mode == 3 ? bar().activeView() : *editing();
        view.insertText("ab");
        // The pasteboard is shared by the process, so each case sets it before the key that reads
        // it.
        UIPasteboard::generalPasteboard().setString("123456");
        EXPECT_TRUE(key(SDLK_LEFT, KMOD_NONE));
        EXPECT_TRUE(key(SDLK_v, KMOD_LCTRL));
        EXPECT_EQ(c.expected, view.text());
        EXPECT_EQ((NSRange { c.caret, 0 }), view.selectedRange());
        const std::string last = evalString("events.length ? events[events.length - 1] : ''");
        EXPECT_EQ(std::string(c.mode == 3 ? "wx 2 " : "notify 1 ") + c.expected, last);
        eval("vorel_native.textInput.hide()");
        takeEvents();
    }
}

// A full box keeps its text: a key or a paste with the caret inside it
// changes nothing and tells the script nothing; a paste fills the room left,
// whole characters only, and the caret goes after it, in the one-line field
// and in the bar (one line and several), through the SDL events a player's
// keyboard makes.
TEST_F(TextInputTest, AMaximumLengthNeverRemovesWhatIsThere)
{
    const struct {
        const char* name;
        const char* options; // maxLength 10
        int mode;
    } boxes[] = {
        { "field", R"(,"maxLength":10)", 1 },
        { "bar", R"({"maxLength":10})", 3 },
        { "multi-line bar", R"({"maxLength":10,"multiple":true})", 3 },
    };
    // The limit is 10 throughout. In "then a key lands after it" the caret is at 3 and five places
    // are free, giving "012ABCDE34" with the caret at 8; Backspace takes the E, and Y fills the
    // place again. In the selection case the caret at 5 moves back over "34", which frees two
    // places, so "AB" goes in and C is dropped.
    const struct {
        const char* name;
        const char* start; // typed first
        int lefts; // then Left pressed this often
        std::vector<std::string> steps; // "t:" typed, "v:" pasted, "ime:" composed then committed, "sel"
                                        // Shift+Left twice, "bs" Backspace
        const char* expected;
        // Counted in UTF-16 units from the start of the text, so the combining accent after
        // "01234567e" takes a place of its own and puts the caret at 10.
        size_t caret;
    } cases[] = {
        { "a key into a full box", "0123456789", 5, { "t:X" }, "0123456789", 5 },
        { "a paste into a full box", "0123456789", 5, { "v:ABCDEFGHIJKLMNOPQRST" }, "0123456789", 5 },
        { "a paste fills the room left", "01234", 2, { "v:ABCDEFGHIJKLMNOPQRST" }, "012ABCDE34", 8 },
        { "then a key lands after it", "01234", 2, { "v:ABCDEFGH", "bs", "t:Y" }, "012ABCDY34", 8 },
        { "a paste over a selection takes its room", "0123456789", 5, { "sel", "v:ABC" }, "012AB56789", 5 },
        { "a composed character is never cut", "0123456", 0, { "v:ab\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" }, "0123456ab",
            9 },
        { "a mark joins the letter before it", "01234567e", 0, { "v:\xCC\x81x" }, "01234567e\xCC\x81", 10 },
        { "a letter is never cut from its mark", "012345678", 0, { "v:e\xCC\x81" }, "012345678", 9 },
        { "a committed composition fills the room left", "0123456", 3, { "ime:XYZW" }, "0123XYZ456", 7 },
        { "with the caret at the end, the old cut", "0123456", 0, { "t:ABCDE" }, "0123456ABC", 10 },
    };
    // Typed and composed text travel in different members of SDL's event union, so the type
    // decides which buffer is filled.
    const auto text = [](uint32_t type, const std::string& typed) {
        SDL_Event event {};
        event.type = type;
        char* into = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
        // The copy stops one byte short of the buffer, and the event was zeroed, so the text stays
        // terminated; a string longer than the buffer would arrive cut.
        std::strncpy(into, typed.c_str(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        return SDLTextInput().handle(event);
    };
    for (const auto& box : boxes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(box.name) + ": " + c.name);
            show(box.mode, 1, box.mode == 3 ? std::string(box.options) : field(box.options));
            UITextInputView& view = box.mode == 3 ? bar().activeView() : *editing();
            // The start text arrives as one event and must be taken, since the caret moves and
            // steps below depend on it; the assertion ends the test otherwise.
            ASSERT_TRUE(text(SDL_TEXTINPUT, c.start));
            for (int i = 0; i < c.lefts; ++i)
                key(SDLK_LEFT, KMOD_NONE);
            // Events from typing the start text are dropped, so that a case that changes nothing
            // can expect an empty log.
            takeEvents();
            std::string last;
            for (const std::string& step : c.steps) {
                if (step.starts_with("t:")) {
                    text(SDL_TEXTINPUT, step.substr(2));
                } else if (step.starts_with("v:")) {
                    UIPasteboard::generalPasteboard().setString(step.substr(2));
                    key(SDLK_v, KMOD_LCTRL);
                } else if (step == "sel") {
                    // With the caret at 5, two presses select from 3 to 5, and the following paste
                    // replaces that range.
                    key(SDLK_LEFT, KMOD_LSHIFT);
                    key(SDLK_LEFT, KMOD_LSHIFT);
                } else if (step.starts_with("ime:")) {
                    // The composition goes over the limit for a while: seven characters and "XYZW"
                    // make eleven. The cut comes with the commit, which keeps "XYZ".
                    text(SDL_TEXTEDITING, step.substr(4));
                    EXPECT_EQ(step.substr(4), view.markedText()) << "a composition is not cut while it lasts";
                    text(SDL_TEXTINPUT, step.substr(4));
                } else if (step == "bs") {
                    key(SDLK_BACKSPACE, KMOD_NONE);
                }
            }
            EXPECT_EQ(c.expected, view.text());
            EXPECT_EQ((NSRange { c.caret, 0 }), view.selectedRange());
            const std::string events = takeEvents();
            const std::string prefix = box.mode == 3 ? "wx 2 " : "notify 1 ";
            // The comparison is by content. Where the text changed, only the end of the log is
            // checked, because a case with several steps, or a composition and its commit, may
            // send earlier events too.
            if (c.expected == std::string(c.start))
                EXPECT_EQ("", events) << "nothing changed, nothing is told";
            else
                EXPECT_TRUE(events.ends_with(prefix + c.expected)) << events;
            eval("vorel_native.textInput.hide()");
            takeEvents();
        }
    }
}

TEST_F(TextInputTest, ConfirmHoldKeepsTheBarUp)
{
    // Confirming sends "wx 3" with the text. Without confirmHold, "wx 4" with the same text
    // follows and the bar goes away; with it the bar stays up and keeps the focus. The multi-line
    // bar is confirmed by its button, as return belongs to its text.
    struct Case {
        const char* options;
        bool tapSend; // the multi-line bar's send button instead of return
        const char* expected;
        bool barStays;
    } cases[] = {
        { R"({"defaultValue":"hi","confirmHold":true})", false, "wx 3 hi", true },
        { R"({"defaultValue":"hi","confirmHold":false})", false, "wx 3 hi|wx 4 hi", false },
        { R"({"defaultValue":"hi","confirmHold":true,"multiple":true})", true, "wx 3 hi", true },
        { R"({"defaultValue":"hi","multiple":true})", true, "wx 3 hi|wx 4 hi", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        show(3, 0, c.options);
        // The show event is drained first, so the check below sees only what confirming sent.
        EXPECT_EQ("wx 1 667", takeEvents());
        if (c.tapSend)
            bar().sendButton().tap();
        else
            bar().activeView().pressReturn();
        EXPECT_EQ(c.expected, takeEvents());
        if (!c.tapSend) {
            EXPECT_EQ(!c.barStays, bar().textField().lastReturnAnswer()) << "the field returns only when not held";
        }
        EXPECT_EQ(c.barStays, bar().superview() != nullptr);
        EXPECT_EQ(c.barStays, bar().activeView().isFirstResponder());
        // Bars that were held are still up here, so they are taken down and their closing events
        // dropped before the next case.
        eval("vorel_native.textInput.hide()");
        takeEvents();
    }
}

TEST_F(TextInputTest, BarLayoutFollowsItsOptions)
{
    // Asks for the multi-line layout, where the text view takes the input and the confirm type
    // shows as the button's title; the one-line field must then be out of the bar.
    show(3, 0, R"({"defaultValue":"abc","multiple":true,"confirmType":4,"maxLength":2})");
    EXPECT_EQ(&bar().textView(), &bar().activeView());
    EXPECT_EQ("ab", bar().text()) << "the default value is cut too";
    EXPECT_EQ(&bar(), bar().sendButton().superview());
    EXPECT_EQ(nullptr, bar().textField().superview());
    EXPECT_EQ("Send", bar().sendButton().title()) << "the word itself without the UI framework's tables";
    const auto& subviews = rootView().subviews();
    EXPECT_EQ(&bar(), subviews[std::min<size_t>(5, subviews.size() - 1)]);
    const CGRect screen = UIScreen::mainScreen().bounds();
    // With no on-screen keyboard the bar's bottom edge lies on the screen's bottom edge.
    EXPECT_FLOAT_EQ(screen.height, bar().frame().y + bar().frame().height);
    EXPECT_FLOAT_EQ(screen.width, bar().frame().width);

    eval("vorel_native.textInput.setText('xyz', 0)");
    EXPECT_EQ("xy", bar().textView().text()) << "the script's text is cut too";
    // One event in all: neither the default value nor the script's own setText is reported as
    // typing.
    EXPECT_EQ("wx 1 667", takeEvents());

    show(3, 0, R"({"multiple":true})");
    // Taken while the bar is empty, as the height to compare with after the text grows.
    const float oneLine = bar().frame().height;
    // Eight line breaks make nine lines, more than the five the bar may show, so both the growth
    // and its limit are reached.
    bar().textView().insertText("\n\n\n\n\n\n\n\n");
    EXPECT_EQ("wx 1 667|wx 2 \n\n\n\n\n\n\n\n", takeEvents());
    EXPECT_GT(bar().frame().height, oneLine) << "the multi-line bar grows";
    // The line height is rounded up before it is multiplied by five, so the bound may be a few
    // points above five exact line heights.
    EXPECT_LE(bar().textView().frame().height, std::ceil(5 * std::ceil(UIFont::systemFontOfSize(18).lineHeight())))
        << "up to five lines";
    // The bar grows upwards: its height changed but its bottom edge did not move.
    EXPECT_FLOAT_EQ(screen.height, bar().frame().y + bar().frame().height);

    // In the one-line bar the confirm type picks the keyboard's return key, and there is no button
    // in the view tree.
    show(3, 0, R"({"confirmType":2})");
    EXPECT_EQ(&bar().textField(), &bar().activeView());
    EXPECT_EQ(UIReturnKeyType::Search, bar().textField().returnKeyType());
    EXPECT_EQ(nullptr, bar().sendButton().superview());
    show(3, 0, "");
    EXPECT_EQ(nullptr, bar().superview()) << "no options hide the bar";
    // The bar is already down at this point, so this shows that unreadable options do not bring it
    // back. A field behaves differently and opens even then.
    show(3, 0, "{not json");
    EXPECT_EQ(nullptr, bar().superview());
}

TEST_F(TextInputTest, ShowEventComesOncePerShowWithTheKeyboardTop)
{
    // A hardware keyboard posts no frame: the screen's height.
    show(3, 0, "{}");
    // Showing a bar that is already up counts as a new show and sends its own event.
    show(3, 0, "{}");
    EXPECT_EQ("wx 1 667|wx 1 667", takeEvents());
    eval("vorel_native.textInput.hide()");
    takeEvents();

    // An on-screen keyboard reports its frame while the bar takes it (will and did: one event).
    UIKeyboard::setOnScreenFrame(CGRect { 0, 400, 375, 267 });
    // The frame has to be set before the show, because the event carries the top of the keyboard
    // that comes up with the bar, 400 here.
    show(3, 0, "{}");
    EXPECT_EQ("wx 1 400", takeEvents());
    EXPECT_FLOAT_EQ(400, bar().frame().y + bar().frame().height) << "docked on the keyboard";
    // A later frame change moves the bar to the new top but is not another show, so the script
    // hears nothing.
    UIKeyboard::postFrameChange({ 0, 380, 375, 287 }, 0.25);
    EXPECT_EQ("", takeEvents());
    EXPECT_FLOAT_EQ(380, bar().frame().y + bar().frame().height);
}

TEST_F(TextInputTest, UndockedKeyboardLeavesTheBarAtTheBottomAndIsReportedNotVisible)
{
    const CGRect screen = UIScreen::mainScreen().bounds();
    show(3, 0, "{}");
    // This keyboard is 200 wide, starts at x 20 and ends at y 500, so it touches neither side nor
    // the bottom. The bar then treats the screen's height as the keyboard's top.
    UIKeyboard::postFrameChange({ 20, 300, 200, 200 }, 0.25); // floating
    EXPECT_FLOAT_EQ(screen.height, bar().frame().y + bar().frame().height);
    EXPECT_DOUBLE_EQ(screen.height, bar().keyboardY());
    eval("vorel_native.textInput.hide()");

    show(1, 2, field());
    // Offsets recorded while the field was opened are dropped, so the count below is for the one
    // posted frame.
    platform->keyboardOffsets.clear();
    UIKeyboard::postFrameChange({ 20, 300, 200, 200 }, 0.25);
    ASSERT_EQ(1u, platform->keyboardOffsets.size());
    EXPECT_FALSE(platform->keyboardOffsets[0].visible);
}

TEST_F(TextInputTest, KeyboardOffsetIsTheKeyboardTopMinusTheFieldBottom)
{
    const CGRect screen = UIScreen::mainScreen().bounds();
    // Visible needs a keyboard that starts at the left edge, has a size and has its top above the
    // screen's bottom. The other frames still report an offset, only with visible false.
    struct Case {
        const char* name;
        CGRect keyboard;
        bool visible;
    } cases[] = {
        { "docked", { 0, 400, screen.width, screen.height - 400 }, true },
        { "fractional top", { 0, 400.75f, screen.width, screen.height - 400.75f }, true },
        { "below the screen", { 0, screen.height, screen.width, 267 }, false },
        { "zero size", { 0, 300, 0, 0 }, false },
        { "split from the left edge", { 10, 400, screen.width - 10, screen.height - 400 }, false },
    };
    show(1, 2, field());
    const CGRect fieldFrame = editing()->frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform->keyboardOffsets.clear();
        UIKeyboard::postFrameChange(c.keyboard, 0.25);
        ASSERT_EQ(1u, platform->keyboardOffsets.size()) << "once per frame change (will change)";
        // The keyboard's top is truncated before the subtraction, so 400.75 counts as 400, and the
        // field's bottom is taken 5 points lower than its frame.
        EXPECT_FLOAT_EQ(
            float(int(c.keyboard.y)) - (fieldFrame.y + fieldFrame.height + 5), platform->keyboardOffsets[0].offset);
        EXPECT_EQ(c.visible, platform->keyboardOffsets[0].visible);
    }
    EXPECT_EQ("", takeEvents()) << "the bar, off the screen, takes no frame as its show event";
    eval("vorel_native.textInput.hide()");
    platform->keyboardOffsets.clear();
    UIKeyboard::postFrameChange(cases[0].keyboard, 0.25);
    ASSERT_EQ(1u, platform->keyboardOffsets.size());
    // With no field up the 5 points fall away too, so the offset is the keyboard's top itself.
    EXPECT_FLOAT_EQ(400, platform->keyboardOffsets[0].offset) << "the field bottom is 0 with no field up";
}

TEST_F(TextInputTest, SetBoundAndSetTextChangeTheFieldThatIsUp)
{
    show(2, 1, field());
    const float sy = box().scaleY();
    const CGRect before = editing()->frame();
    eval(R"(vorel_native.textInput.setBound('{"y":50,"height":80}'))");
    // Only the keys given change: y and height are scaled by the vertical factor, x and width
    // stay.
    EXPECT_EQ((CGRect { before.x, 50 * sy, before.width, 80 * sy }), editing()->frame());
    eval("vorel_native.textInput.setText('new text', 0x00ff00)");
    EXPECT_EQ("new text", editing()->text());
    // 0x00ff00 has just the middle byte set, which gives full green.
    EXPECT_EQ((UIColor { 0, 1, 0, 1 }), editing()->textColor());
    EXPECT_EQ("", takeEvents()) << "a script's own text is no change event";

    show(1, 2, field());
    const CGRect single = editing()->frame();
    eval(R"(vorel_native.textInput.setBound('{"y":50,"height":80}'))");
    EXPECT_EQ(single, editing()->frame()) << "the one-line field keeps its frame";
}

TEST_F(TextInputTest, InvalidJsonStillShowsAnEmptyField)
{
    show(1, 9, "{oops");
    ASSERT_NE(nullptr, editing());
    EXPECT_TRUE(editing()->isFirstResponder());
    EXPECT_EQ("", editing()->text());
    // Unreadable JSON leaves the frame without a width, yet the field still has the focus and
    // takes text.
    EXPECT_EQ(0, editing()->frame().width);
    editing()->insertText("typed");
    EXPECT_EQ("notify 1 typed", takeEvents()) << "an invalid maxLength does not block typing";
}

TEST_F(TextInputTest, SecondCreateChangesNothing)
{
    VorelInputBoxIOS* first = input().inputBox();
    input().create();
    // The same pointer means the existing box was kept, so views and pointers held by others stay
    // valid.
    EXPECT_EQ(first, input().inputBox());
}

TEST_F(TextInputTest, SDLTextEventsReachTheFocusedField)
{
    show(1, 5, field());
    SDLTextInput sdl;
    SDL_Event event {};
    event.type = SDL_TEXTEDITING;
    std::strcpy(event.edit.text, "ni");
    EXPECT_TRUE(sdl.handle(event));
    EXPECT_TRUE(editing()->hasMarkedText());
    // The event is cleared before reuse, so nothing of the composition is left in the union when
    // another member is filled.
    event = {};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "\xE4\xBD\xA0");
    EXPECT_TRUE(sdl.handle(event));
    // The commit replaces the marked "ni" and is not added after it, and both states are reported.
    EXPECT_EQ("notify 1 ni|notify 1 \xE4\xBD\xA0", takeEvents());
    event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(sdl.handle(event));
    EXPECT_EQ("notify 2 5", takeEvents());
    event.type = SDL_TEXTINPUT;
    // A false answer means the event was not taken, which happens here because the return key has
    // just ended the field.
    EXPECT_FALSE(sdl.handle(event)) << "no field is up";
}

} // namespace
} // namespace vorel::test

// Editing in the kit's text fields and text views as a player with a
// hardware keyboard meets it, through the kit's own entry points: touches
// sent to the application's windows, and SDL's key and text events handed to
// SDLTextInput. A tap places the caret, which is drawn in the focused input
// only; the editing keys move it by whole characters and select with Shift;
// the edit actions go through the general pasteboard, a secure field never
// giving its text away; a long one-line text scrolls to keep the caret in
// view; a text view scrolls under a drag and the wheel, draws the line being
// typed where its caret shows it, and keeps its offset in range when resized.
// A caret at a wrapped line's end stays there; placing it and the keys shape
// nothing, and an edit shapes the text once.
#include "platform/coretext/CTFramesetter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/NSStringDrawing.h"
#include "platform/uikit/SDLTextInput.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewTreeRenderer.h"
#include "tests/platform/uikit/WrappedWords.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorel::test {
namespace {

const UIFont font = UIFont::systemFontOfSize(17);

float widthOf(const std::string& text)
{
    return boundingRectWithSize(text, {}, font).width;
}

// One step of a player at the keyboard: "t:text" types text; else an SDL key
// name, after "S-" with Shift or "C-" with Ctrl held.
bool send(const std::string& step)
{
    SDL_Event event {};
    if (step.starts_with("t:")) {
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, step.c_str() + 2, sizeof event.text.text - 1);
        return SDLTextInput().handle(event);
    }
    event.type = SDL_KEYDOWN;
    std::string name = step;
    if (name.starts_with("S-") || name.starts_with("C-")) {
        event.key.keysym.mod = name[0] == 'S' ? KMOD_LSHIFT : KMOD_LCTRL;
        name = name.substr(2);
    }
    event.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    return SDLTextInput().handle(event);
}

// Whether `c` is the caret's blue.
bool isCaret(const uint8_t* c)
{
    return c[2] > 200 && c[0] < 60 && c[1] > 90 && c[1] < 160;
}

class UITextEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UIScreen::mainScreen().reset();
        window.setBackgroundColor({ 1, 1, 1, 1 });
        for (UITextField* field : { &field, &other }) {
            field->setFont(font);
            window.addSubview(field);
        }
        textView.setFont(font);
        window.addSubview(&textView);
        window.makeKeyAndVisible();
        UIPasteboard::generalPasteboard().setString("");
    }
    void TearDown() override
    {
        if (UITextInputView* editing = UITextInputView::firstResponder())
            editing->resignFirstResponder();
    }

    void tap(CGPoint point)
    {
        UIApplication& application = UIApplication::sharedApplication();
        application.sendTouches(UITouchPhase::Began, { { 5, point, 0 } }, nullptr);
        application.sendTouches(UITouchPhase::Ended, { { 5, point, 0 } }, nullptr);
    }

    // The window drawn, RGBA.
    std::vector<uint8_t> draw()
    {
        std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
        drawViewTree(window, 1, rgba, width, height);
        return rgba;
    }

    // The columns of `rect` (window points) holding caret pixels.
    std::vector<int> caretColumns(const std::vector<uint8_t>& rgba, CGRect rect)
    {
        std::vector<int> columns;
        for (int x = int(rect.x); x < int(rect.x + rect.width); ++x) {
            for (int y = int(rect.y); y < int(rect.y + rect.height); ++y) {
                if (isCaret(&rgba[(size_t(y) * width + size_t(x)) * 4])) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }

    static constexpr int width = 375;
    static constexpr int height = 400;
    UIWindow window { CGRect { 0, 0, width, height } };
    UITextField field { CGRect { 20, 20, 300, 40 } };
    UITextField other { CGRect { 20, 80, 300, 40 } };
    UITextView textView { CGRect { 20, 150, 300, 100 } };
};

TEST_F(UITextEditingTest, ATapOnATextViewFocusesItAndPlacesTheCaretAtTheNearestBoundary)
{
    textView.setText("hello world");
    field.becomeFirstResponder();
    // The text view's text starts at its left edge, a line below its top inset.
    const float line = textView.frame().y + 8 + font.lineHeight() / 2;
    const float left = textView.frame().x;
    const struct {
        float x;
        size_t caret;
    } taps[] = {
        { left + 1, 0 }, { left + widthOf("hel") + 1, 3 }, { left + widthOf("hello") - 1, 5 },
        { left + widthOf("hello world") - 2, 11 }, { left + 290, 11 }, // past the line's end
    };
    for (const auto& row : taps) {
        SCOPED_TRACE(row.x);
        tap({ row.x, line });
        EXPECT_TRUE(textView.isFirstResponder());
        EXPECT_FALSE(field.isFirstResponder());
        EXPECT_EQ(textView.selectedRange(), (NSRange { row.caret, 0 }));
        const std::optional<CGRect> caret = textView.caretRect();
        ASSERT_TRUE(caret.has_value());
        const std::string before = textView.text().substr(0, row.caret);
        EXPECT_NEAR(caret->x + caret->width / 2, widthOf(before), 2.5f);
    }
    // Typed text goes in at the caret.
    tap({ left + widthOf("hello") - 1, line });
    send("t:,");
    EXPECT_EQ(textView.text(), "hello, world");
}

TEST_F(UITextEditingTest, ATallTextViewScrollsUnderADragAndTheWheelWithoutTakingTheFocus)
{
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += (i ? "\nline " : "line ") + std::to_string(i);
    textView.setText(lines);
    ASSERT_GT(textView.contentSize().height, textView.frame().height + 100);
    const float maximum = textView.contentSize().height - textView.frame().height;
    UIApplication& application = UIApplication::sharedApplication();
    const CGPoint start { 100, 230 };
    application.sendTouches(UITouchPhase::Began, { { 6, start, 0 } }, nullptr);
    for (float dy = -10; dy >= -60; dy -= 10)
        application.sendTouches(UITouchPhase::Moved, { { 6, { start.x, start.y + dy }, 0 } }, nullptr);
    application.sendTouches(UITouchPhase::Ended, { { 6, { start.x, start.y - 60 }, 0 } }, nullptr);
    EXPECT_FLOAT_EQ(textView.contentOffsetY(), 60);
    EXPECT_FALSE(textView.isFirstResponder()) << "a drag is no tap";
    application.sendWheel({ 100, 200 }, { 0, -100 }, nullptr);
    EXPECT_FLOAT_EQ(textView.contentOffsetY(), maximum) << "held at the text's end";
    application.sendWheel({ 100, 200 }, { 0, 1 }, nullptr);
    EXPECT_FLOAT_EQ(textView.contentOffsetY(), maximum - 40);

    // Editing keeps the caret's line in view: the text's start, then its end.
    tap({ 100, 200 });
    ASSERT_TRUE(textView.isFirstResponder());
    send("C-a");
    send("Left");
    EXPECT_EQ(textView.selectedRange(), (NSRange { 0, 0 }));
    EXPECT_NEAR(textView.contentOffsetY(), 0, 1);
    send("C-a");
    send("Right");
    send("t:!");
    EXPECT_NEAR(textView.contentOffsetY(), textView.contentSize().height - textView.frame().height, 1);
}

TEST_F(UITextEditingTest, TheCaretIsDrawnInTheFocusedFieldOnlyAndFollowsTheKeys)
{
    field.setText("abcdef");
    other.setText("abcdef");
    EXPECT_TRUE(caretColumns(draw(), window.bounds()).empty()) << "nothing edits";
    tap({ 100, 100 });
    ASSERT_TRUE(other.isFirstResponder());
    const CGRect first = field.frame();
    const CGRect second = other.frame();
    EXPECT_TRUE(caretColumns(draw(), first).empty());
    // Each key moves the caret's pixels to the character boundary it names.
    const struct {
        const char* key;
        const char* before;
    } keys[] = { { "End", "abcdef" }, { "Left", "abcde" }, { "Left", "abcd" }, { "Home", "" }, { "Right", "a" },
        { "End", "abcdef" } };
    for (const auto& row : keys) {
        SCOPED_TRACE(std::string(row.key) + " to after \"" + row.before + "\"");
        EXPECT_TRUE(send(row.key)) << "the field takes the key";
        const std::vector<int> columns = caretColumns(draw(), second);
        ASSERT_FALSE(columns.empty());
        const float expected = second.x + 8 + widthOf(row.before);
        EXPECT_LE(std::abs(columns.front() - expected), 2.5f) << columns.front() << " for " << expected;
        EXPECT_LE(columns.size(), 3u) << "a thin bar";
    }
    // A selection is tinted, and shows no caret.
    send("S-Left");
    send("S-Left");
    const std::vector<uint8_t> selected = draw();
    EXPECT_TRUE(caretColumns(selected, second).empty());
    int tinted = 0;
    int tintedOutside = 0;
    const float from = second.x + 8 + widthOf("abcd");
    const float to = second.x + 8 + widthOf("abcdef");
    for (int y = int(second.y); y < int(second.y + second.height); ++y) {
        for (int x = int(second.x); x < int(second.x + second.width); ++x) {
            const uint8_t* c = &selected[(size_t(y) * width + size_t(x)) * 4];
            const bool tint = c[2] > 240 && c[0] > 150 && c[0] < 230 && c[1] > c[0] + 10;
            if (x > from + 1 && x < to - 1)
                tinted += tint;
            else if (x < from - 1 || x > to + 1)
                tintedOutside += tint;
        }
    }
    EXPECT_GT(tinted, 20) << "over \"ef\"";
    EXPECT_EQ(tintedOutside, 0);
}

TEST_F(UITextEditingTest, EditingKeysMoveByWholeCharactersAndSelectWithShift)
{
    const struct Case {
        std::vector<std::string> steps;
        std::string text;
        NSRange selection;
    } cases[] = {
        { { "t:hello", "Left", "Left", "t:X" }, "helXlo", { 4, 0 } },
        // A thumb with its skin tone is one character (four units).
        { { "t:a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
            "b",
              "Left", "Left", "t:X" },
            "aX\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
            "b",
            { 2, 0 } },
        { { "t:a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"
            "b",
              "Home", "Right", "Delete" },
            "ab", { 1, 0 } },
        { { "t:hello world", "Home", "Delete", "End", "Backspace" }, "ello worl", { 9, 0 } },
        { { "t:hello", "S-Left", "S-Left", "S-Left", "t:p" }, "hep", { 3, 0 } },
        { { "t:hello", "Home", "S-Right", "S-Right" }, "hello", { 0, 2 } },
        { { "t:hello", "Home", "S-Right", "S-Right", "Right" }, "hello", { 2, 0 } },
        { { "t:hello", "S-Left", "S-Left", "Left" }, "hello", { 3, 0 } },
        { { "t:hello", "Left", "S-Home" }, "hello", { 0, 4 } },
        { { "t:hello", "Home", "S-End", "Delete" }, "", { 0, 0 } },
        { { "t:abc", "C-a", "t:x" }, "x", { 1, 0 } },
        // The edit actions with the pasteboard.
        { { "t:abc def", "S-Left", "S-Left", "S-Left", "C-c", "End", "C-v" }, "abc defdef", { 10, 0 } },
        { { "t:abc def", "C-a", "C-x" }, "", { 0, 0 } },
        { { "t:abc def", "C-a", "C-x", "t:<", "C-v", "C-v" }, "<abc defabc def", { 15, 0 } },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        field.setText("");
        UIPasteboard::generalPasteboard().setString("");
        tap({ 100, 40 });
        ASSERT_TRUE(field.isFirstResponder());
        for (const std::string& step : row.steps)
            EXPECT_TRUE(send(step)) << step << ": the field takes it, so the game does not";
        EXPECT_EQ(field.text(), row.text);
        EXPECT_EQ(field.selectedRange(), row.selection);
    }
}

TEST_F(UITextEditingTest, UpAndDownMoveBetweenTheLinesOfATextView)
{
    textView.setText("ab\ncd\nef");
    tap({ 100, 200 });
    ASSERT_TRUE(textView.isFirstResponder());
    const struct {
        const char* key;
        size_t caret;
    } keys[] = { { "End", 8 }, { "Up", 5 }, { "Up", 2 }, { "Up", 0 }, { "Down", 3 }, { "Right", 4 }, { "Down", 7 },
        { "Down", 8 } };
    for (const auto& row : keys) {
        SCOPED_TRACE(row.key);
        EXPECT_TRUE(send(row.key));
        EXPECT_EQ(textView.selectedRange(), (NSRange { row.caret, 0 }));
    }
    send("S-Up");
    EXPECT_EQ(textView.selectedRange(), (NSRange { 5, 3 }));
}

TEST_F(UITextEditingTest, TheCompositionShowsAtTheCaretWithTheCandidateWindowThere)
{
    tap({ 100, 40 });
    send("t:ab");
    send("Left");
    SDLTextInput input;
    input.sync();
    ASSERT_TRUE(input.inputRect().has_value());
    const float beforeB = field.frame().x + 8 + widthOf("a");
    EXPECT_NEAR(input.inputRect()->x + 1, beforeB, 2.5f);
    EXPECT_NEAR(input.inputRect()->y, field.frame().y + (field.frame().height - font.lineHeight()) / 2, 2.5f);

    SDL_Event compose {};
    compose.type = SDL_TEXTEDITING;
    std::strcpy(compose.edit.text, "ni");
    ASSERT_TRUE(input.handle(compose));
    EXPECT_EQ(field.text(), "anib") << "composed at the caret";
    input.sync();
    EXPECT_NEAR(input.inputRect()->x + 1, field.frame().x + 8 + widthOf("ani"), 2.5f) << "after the composition";
    send("t:\xE4\xBD\xA0");
    EXPECT_EQ(field.text(),
        "a\xE4\xBD\xA0"
        "b");
    EXPECT_EQ(field.selectedRange(), (NSRange { 2, 0 }));
    field.resignFirstResponder();
    input.sync();
    EXPECT_FALSE(input.inputRect().has_value());
}

class RefusingDelegate final : public UITextViewDelegate {
public:
    bool textViewShouldChangeTextInRange(UITextView&, NSRange, std::string_view text) override
    {
        asked.push_back(std::string(text));
        return false;
    }
    std::vector<std::string> asked;
};

// A composition the kit ends itself (a tap, select all, a paste, the focus
// moving) is told to the input method: the notice SDLTextInput serves, which
// drops what SDL had queued of the composition while text input stays on.
// One the input method commits itself tells nothing. Before, the input
// method was never told and could commit the same text again.
TEST_F(UITextEditingTest, ACompositionTheKitEndsIsDroppedByTheInputMethod)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    int told = 0;
    NotificationCenter::defaultCenter().addObserver(
        &told, UITextInputView::compositionDidEndNotification, &field, [&told](const Notification&) { ++told; });
    const struct {
        const char* how;
        std::function<void()> end;
        const char* text;
        int told;
    } cases[] = {
        { "a tap in the field",
            [&] {
                tap({ 250, 40 });
            },
            "ni", 1 },
        { "select all", [] { send("C-a"); }, "ni", 1 },
        { "a paste", [] { send("C-v"); }, "niX", 1 },
        { "the focus moving",
            [&] {
                tap({ 100, 100 });
            },
            "ni", 1 },
        { "the input method committing", [] { send("t:ni"); }, "ni", 0 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.how);
        field.setText("");
        UIPasteboard::generalPasteboard().setString("X");
        tap({ 100, 40 });
        SDLTextInput input;
        input.sync();
        ASSERT_TRUE(SDL_IsTextInputActive());
        SDL_Event compose {};
        compose.type = SDL_TEXTEDITING;
        std::strcpy(compose.edit.text, "ni");
        ASSERT_TRUE(input.handle(compose));
        // The input method's next step of the same composition, still queued.
        std::strcpy(compose.edit.text, "nih");
        ASSERT_EQ(SDL_PushEvent(&compose), 1);
        told = 0;
        row.end();
        EXPECT_EQ(told, row.told);
        EXPECT_EQ(field.text(), row.text);
        EXPECT_FALSE(field.hasMarkedText());
        const int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_TEXTEDITING, SDL_TEXTEDITING);
        EXPECT_EQ(queued, row.told ? 0 : 1) << "what the input method had queued of it";
        EXPECT_TRUE(SDL_IsTextInputActive());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    NotificationCenter::defaultCenter().removeObserver(&told);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Ctrl with a key whose layout symbol is not Latin (Cyrillic ф, с, ч, м on
// the keys A, C, X, V) is the edit action of the physical key; a Latin symbol
// counts wherever its layout puts it (Dvorak's V on the key of the period).
// Before, only the layout's symbol counted: under a Cyrillic layout the
// actions did nothing.
TEST_F(UITextEditingTest, TheEditActionsWorkUnderANonLatinLayout)
{
    const auto ctrl = [](SDL_Keycode symbol, SDL_Scancode key) {
        SDL_Event event {};
        event.type = SDL_KEYDOWN;
        event.key.keysym = { key, symbol, KMOD_LCTRL, 0 };
        return SDLTextInput().handle(event);
    };
    tap({ 100, 40 });
    send("t:abc");
    EXPECT_TRUE(ctrl(0x444, SDL_SCANCODE_A)) << "ф";
    EXPECT_EQ(field.selectedRange(), (NSRange { 0, 3 }));
    EXPECT_TRUE(ctrl(0x441, SDL_SCANCODE_C)) << "с";
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "abc");
    EXPECT_TRUE(ctrl(0x447, SDL_SCANCODE_X)) << "ч";
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(ctrl(0x43C, SDL_SCANCODE_V)) << "м";
    EXPECT_EQ(field.text(), "abc");
    EXPECT_TRUE(ctrl(SDLK_v, SDL_SCANCODE_PERIOD)) << "Dvorak's v";
    EXPECT_EQ(field.text(), "abcabc");
    EXPECT_FALSE(ctrl(0x44F, SDL_SCANCODE_Z)) << "я: no action";
    EXPECT_FALSE(ctrl(SDLK_PERIOD, SDL_SCANCODE_V)) << "a Latin layout's period on the key of V";
    EXPECT_EQ(field.text(), "abcabc");
}

TEST_F(UITextEditingTest, ASecureFieldNeverGivesItsTextAwayAndPastingAsksTheDelegate)
{
    field.setSecureTextEntry(true);
    field.setText("secret");
    tap({ 100, 40 });
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    pasteboard.setString("kept");
    for (const char* step : { "C-a", "C-c", "C-x" })
        send(step);
    EXPECT_EQ(pasteboard.string(), "kept");
    EXPECT_EQ(field.text(), "secret") << "no cut either";
    send("C-v");
    EXPECT_EQ(field.text(), "kept") << "but a paste";

    RefusingDelegate delegate;
    textView.setDelegate(&delegate);
    textView.setText("view");
    tap({ 100, 200 });
    send("C-v");
    send("C-a");
    send("C-x");
    textView.setDelegate(nullptr);
    EXPECT_EQ(delegate.asked, (std::vector<std::string> { "kept", "" }));
    EXPECT_EQ(textView.text(), "view");
    EXPECT_EQ(pasteboard.string(), "kept") << "a refused cut copies nothing";
}

// A one-line field cannot show a line break: as a browser's text input does,
// a paste drops the breaks that end it and makes the others spaces (a CR LF
// pair one space), in a secure field too; a text view keeps them.
TEST_F(UITextEditingTest, APasteIntoAOneLineFieldMakesItsLineBreaksSpaces)
{
    const struct {
        const char* pasted;
        const char* line;
    } cases[] = {
        { "pass\n", "pass" },
        { "a\nb\nc", "a b c" },
        { "a\r\nb\rc\r\n\n", "a b c" },
        { "a\xE2\x80\xA8"
          "b\xE2\x80\xA9",
            "a b" },
        { "\nfirst", " first" },
        { "\r\n", "" },
    };
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    for (const bool secure : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(secure ? "secure " : "") + c.pasted);
            field.setSecureTextEntry(secure);
            field.setText("");
            tap({ 100, 40 });
            pasteboard.setString(c.pasted);
            send("C-v");
            EXPECT_EQ(field.text(), c.line);
        }
    }
    tap({ 100, 200 });
    pasteboard.setString("a\nb\r\nc\n");
    send("C-v");
    EXPECT_EQ(textView.text(), "a\nb\r\nc\n");
}

// What the keyboard, the input method and the clipboard give comes from
// outside the program: each ill-formed UTF-8 sequence in it (an encoded
// surrogate included) becomes U+FFFD, as the Unicode standard's decoders do,
// before the field or view takes it.
TEST_F(UITextEditingTest, TypedComposedAndPastedTextIsValidUtf8)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string bytes;
        std::string valid;
    } cases[] = {
        { "an encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
        { "a pair encoded apart", "a\xED\xA0\xBD\xED\xB8\x80", "a" + fffd + fffd + fffd + fffd + fffd + fffd },
        { "a stray continuation byte", "a\x80z", "a" + fffd + "z" },
        { "an overlong slash", "\xC0\xAF", fffd + fffd },
        { "a cut-off sequence", "\xE4\xB8z", fffd + "z" },
        { "past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "F5 and FF", "\xF5\xFF", fffd + fffd },
        { "valid text", "a\xE4\xB8\xAD\xF0\x9F\x98\x80", "a\xE4\xB8\xAD\xF0\x9F\x98\x80" },
    };
    UIPasteboard& pasteboard = UIPasteboard::generalPasteboard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (UITextInputView* input :
            { static_cast<UITextInputView*>(&field), static_cast<UITextInputView*>(&textView) }) {
            input->setText("");
            input->becomeFirstResponder();
            pasteboard.setString(c.bytes);
            send("C-v");
            EXPECT_EQ(input->text(), c.valid) << "pasted";
            input->setText("");
            send("t:" + c.bytes);
            EXPECT_EQ(input->text(), c.valid) << "typed";
            SDL_Event composing {};
            composing.type = SDL_TEXTEDITING;
            std::strncpy(composing.edit.text, c.bytes.c_str(), sizeof composing.edit.text - 1);
            SDLTextInput().handle(composing);
            EXPECT_EQ(input->markedText(), c.valid) << "composed";
            input->unmarkText();
            EXPECT_EQ(input->text(), c.valid + c.valid) << "committed";
        }
    }
}

// In the game's window, which passes its touches on to the game, a touch on
// the text input being edited there (named by the caller) is the input's: it
// places the caret and is not passed on. A touch anywhere else there is
// passed on.
TEST_F(UITextEditingTest, ATouchOnTheInputEditingInAPassThroughWindowIsTheInputs)
{
    field.setText("abcdef");
    field.becomeFirstResponder();
    UIApplication& application = UIApplication::sharedApplication();
    const auto touch = [&](CGPoint point) {
        std::vector<UITouch> passed
            = application.sendTouches(UITouchPhase::Began, { { 5, point, 0 } }, &window, &field);
        const std::vector<UITouch> ended
            = application.sendTouches(UITouchPhase::Ended, { { 5, point, 0 } }, &window, &field);
        passed.insert(passed.end(), ended.begin(), ended.end());
        return passed.size();
    };
    EXPECT_EQ(touch({ 20 + 8 + widthOf("abc"), 40 }), 0u);
    EXPECT_EQ(field.selectedRange(), (NSRange { 3, 0 })) << "the caret where the touch ended";
    EXPECT_TRUE(field.isFirstResponder());
    EXPECT_EQ(touch({ 100, 100 }), 2u) << "the other field, not editing, is the game's";
    EXPECT_TRUE(field.isFirstResponder());
    EXPECT_EQ(touch({ 350, 350 }), 2u);
}

TEST_F(UITextEditingTest, ALongFieldScrollsToTheCaretWhileEditingAndShowsItsStartOtherwise)
{
    tap({ 100, 40 });
    const CGRect area { field.frame().x + 8, field.frame().y, field.frame().width - 16, field.frame().height };
    // Left of where the caret stands after four digits.
    const CGRect start { area.x + 4, area.y, 20, area.height };
    send("t:0123");
    const std::vector<uint8_t> shortText = draw();
    for (int i = 4; i < 60; ++i) {
        send("t:" + std::to_string(i % 10));
        const std::optional<CGRect> caret = field.caretRect();
        ASSERT_TRUE(caret.has_value());
        EXPECT_GE(caret->x + field.frame().x, area.x);
        EXPECT_LE(caret->x + caret->width + field.frame().x, area.x + area.width) << i;
    }
    const auto startPixels = [&](const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> pixels;
        for (int y = int(start.y); y < int(start.y + start.height); ++y) {
            const size_t row = (size_t(y) * width + size_t(start.x)) * 4;
            pixels.insert(pixels.end(), rgba.begin() + long(row), rgba.begin() + long(row + size_t(start.width) * 4));
        }
        return pixels;
    };
    EXPECT_NE(startPixels(draw()), startPixels(shortText)) << "scrolled to the end";
    // Home scrolls back to the start; so does the end of editing.
    send("Home");
    EXPECT_EQ(startPixels(draw()), startPixels(shortText));
    send("End");
    EXPECT_NE(startPixels(draw()), startPixels(shortText));
    field.resignFirstResponder();
    EXPECT_EQ(startPixels(draw()), startPixels(shortText));
}

TEST_F(UITextEditingTest, AFieldsRightInsetKeepsItsTextOffTheRight)
{
    field.setTextColor({ 0, 0, 0, 1 });
    field.setRightInset(60);
    field.setText(std::string(40, 'W'));
    const CGRect free { field.frame().x + field.frame().width - 60, field.frame().y, 60, field.frame().height };
    for (bool editing : { false, true }) {
        SCOPED_TRACE(editing);
        if (editing)
            tap({ 60, 40 });
        const std::vector<uint8_t> rgba = draw();
        int dark = 0;
        for (int y = int(free.y); y < int(free.y + free.height); ++y) {
            for (int x = int(free.x); x < int(free.x + free.width); ++x)
                dark += rgba[(size_t(y) * width + size_t(x)) * 4] < 128;
        }
        EXPECT_EQ(dark, 0);
    }
}

// Pixels of `before` and `after` (RGBA, `width` wide) inside `rect` dark in
// one and not in the other: the ink of what was typed (the caret's blue,
// even blended with the background, is not dark).
int inkChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, int width, CGRect rect)
{
    const auto dark = [](const uint8_t* c) { return c[0] < 80 && c[1] < 80 && c[2] < 80; };
    int changed = 0;
    for (int y = int(std::ceil(rect.y)); y < int(rect.y + rect.height); ++y) {
        for (int x = int(std::ceil(rect.x)); x < int(rect.x + rect.width); ++x) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
            changed += dark(&before[at]) != dark(&after[at]);
        }
    }
    return changed;
}

TEST_F(UITextEditingTest, ATextViewShowsTheCaretsLineAtTheEndAndInTheMiddle)
{
    // The spacing as the game's text area (negative) and the comment bar set it.
    for (const float spacing : { 0.f, 5.f, -17.f / 5 }) {
        SCOPED_TRACE(spacing);
        textView.setText("");
        textView.setSpacing(spacing, spacing);
        tap({ 100, 200 });
        ASSERT_TRUE(textView.isFirstResponder());
        const CGRect view = textView.frame();
        // What `step` changes is drawn inside the view, on the caret's line,
        // and the caret stands inside the view.
        const auto expectShown = [&](const std::string& step) {
            SCOPED_TRACE(step);
            const std::vector<uint8_t> before = draw();
            send(step);
            const std::vector<uint8_t> after = draw();
            const std::optional<CGRect> caret = textView.caretRect();
            ASSERT_TRUE(caret.has_value());
            EXPECT_GE(caret->y, 0);
            EXPECT_LE(caret->y + caret->height, view.height);
            const CGRect line { view.x, view.y + std::max(caret->y, 0.f), view.width,
                std::min(caret->y + caret->height, view.height) - std::max(caret->y, 0.f) };
            EXPECT_GT(inkChanged(before, after, width, line), 20) << "the typed ink on the caret's line";
            EXPECT_EQ(inkChanged(before, after, width, view), inkChanged(before, after, width, window.bounds()))
                << "nothing drawn outside the view";
        };
        for (int i = 1; i <= 8; ++i) {
            if (i > 1)
                send("Return");
            expectShown("t:line " + std::to_string(i));
        }
        for (int i = 0; i < 6; ++i)
            send("Up");
        expectShown("t:M");
        EXPECT_EQ(textView.text().substr(0, 14), "line 1\nline 2M");
        textView.resignFirstResponder();
    }
}

TEST_F(UITextEditingTest, ATextViewResizedKeepsItsOffsetInRange)
{
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += (i ? "\nline " : "line ") + std::to_string(i);
    const struct {
        float smaller, larger;
        bool editing;
    } cases[] = { { 40, 100, false }, { 40, 400, false }, { 60, 120, true } };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.smaller) + " then " + std::to_string(row.larger));
        textView.setText(lines);
        textView.setFrame({ 20, 150, 300, row.smaller });
        if (row.editing) {
            tap({ 100, 170 });
            send("C-a");
            send("Right");
        }
        UIApplication::sharedApplication().sendWheel({ 100, 160 }, { 0, -100 }, nullptr);
        ASSERT_FLOAT_EQ(textView.contentOffsetY(), textView.contentSize().height - row.smaller) << "at the end";
        textView.setFrame({ 20, 150, 300, row.larger });
        const float maximum = std::max(0.f, textView.contentSize().height - row.larger);
        EXPECT_FLOAT_EQ(textView.contentOffsetY(), maximum);
        // The wheel moves it at once, as the range it is in allows.
        UIApplication::sharedApplication().sendWheel({ 100, 160 }, { 0, 1 }, nullptr);
        EXPECT_FLOAT_EQ(textView.contentOffsetY(), std::max(0.f, maximum - UIScrollView::wheelStep));
        if (row.editing) {
            // Smaller again while editing, the caret's line stays in view.
            textView.setFrame({ 20, 150, 300, row.smaller });
            const std::optional<CGRect> caret = textView.caretRect();
            ASSERT_TRUE(caret.has_value());
            EXPECT_GE(caret->y, 0);
            EXPECT_LE(caret->y + caret->height, row.smaller);
            textView.resignFirstResponder();
        }
    }
}

} // namespace
} // namespace vorel::test

namespace vorel::test {
namespace {

// A text view of three wrapped lines: where the caret goes and is drawn after
// each player's steps from a tap at the text's start, the wrap after the first
// line being the end of that line or the start of the next as the player put it.
TEST_F(UITextEditingTest, ACaretAtAWrappedLinesEndStaysOnThatLine)
{
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi "
                             "rho sigma tau upsilon";
    textView.setText(text);
    const float width = textView.frame().width;
    const std::vector<size_t> starts = wrappedLineStarts(text, width, font);
    ASSERT_GE(starts.size(), 3u) << "three lines or more";
    const size_t wrap = starts[1];
    const float line = font.lineHeight();
    const float left = textView.frame().x;
    const float top = textView.frame().y + 8;
    // The end of the first line's ink, its trailing space left out.
    const float firstEnd = widthOf(text.substr(0, wrap - 1));
    const float secondEnd = widthOf(text.substr(wrap, starts[2] - 1 - wrap));
    // x: the line's start, or anywhere.
    constexpr float Start = -1;
    constexpr float Any = -2;
    const struct Case {
        const char* name;
        std::vector<std::string> steps; // after a tap at the text's start; "tap:L" taps right of line L
        size_t caret;
        int caretLine;
        float caretX; // Start, Any, or the ink's end the caret stands past (within a space)
    } cases[] = {
        { "End", { "End" }, wrap, 0, firstEnd },
        { "End again stays", { "End", "End" }, wrap, 0, firstEnd },
        { "Home after End", { "End", "Home" }, 0, 0, Start },
        { "a tap right of the line", { "tap:0" }, wrap, 0, firstEnd },
        { "a tap right of the line, then End", { "tap:0", "End" }, wrap, 0, firstEnd },
        { "Left at the wrap", { "End", "Left" }, wrap - 1, 0, firstEnd },
        { "Right at the wrap", { "End", "Right" }, wrap + 1, 1, widthOf(text.substr(wrap, 1)) },
        { "Down, then Home", { "Down", "Home" }, wrap, 1, Start },
        { "End of the second line, then Home", { "Down", "End", "Home" }, wrap, 1, Start },
        // Right of the first line's end, Up lands on it; else somewhere along it.
        { "Up from the second line's end", { "Down", "End", "Up" }, secondEnd > firstEnd ? wrap : size_t(-1), 0,
            secondEnd > firstEnd ? firstEnd : Any },
        { "Down from the first line's end", { "End", "Down" }, size_t(-1), 1, Any },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        textView.setText(text);
        tap({ left + 1, top + line / 2 });
        ASSERT_TRUE(textView.isFirstResponder());
        ASSERT_EQ(textView.selectedRange(), (NSRange { 0, 0 }));
        for (const std::string& step : row.steps) {
            if (step.starts_with("tap:"))
                tap({ left + width - 3, top + line * (float(std::stoi(step.substr(4))) + 0.5f) });
            else
                EXPECT_TRUE(send(step));
        }
        if (row.caret != size_t(-1)) {
            EXPECT_EQ(textView.selectedRange(), (NSRange { row.caret, 0 }));
        }
        const std::optional<CGRect> caret = textView.caretRect();
        ASSERT_TRUE(caret.has_value());
        EXPECT_EQ(int(std::floor((caret->y - 8 + line / 2) / line)), row.caretLine) << "the line the caret is drawn on";
        const float x = caret->x + caret->width / 2;
        if (row.caretX == Start) {
            EXPECT_NEAR(x, 0, 1.5f);
        } else if (row.caretX != Any) {
            EXPECT_GE(x, row.caretX - 2.5f);
            EXPECT_LE(x, row.caretX + widthOf("a") + 2.5f);
        }
    }
    // A key at the first line's end goes in there.
    textView.setText(text);
    tap({ left + 1, top + line / 2 });
    send("End");
    send("End");
    send("t:X");
    EXPECT_EQ(textView.text(), text.substr(0, wrap) + "X" + text.substr(wrap));
}

// The cost of editing a long text, counted in the bytes of text shaped: a
// caret that moves reads the kept layout and shapes nothing, and an edit lays
// the text out once, in a field (one long line) and a text view (wrapped).
TEST_F(UITextEditingTest, MovingTheCaretShapesNothingAndAnEditShapesTheTextOnce)
{
    std::string text;
    for (int i = 0; text.size() < 6000; ++i)
        text += "word" + std::to_string(i) + (i % 3 ? " " : " \xE5\xB8\xA7\xE7\x8E\x87 ");
    const struct {
        const char* name;
        UITextInputView* view;
        CGPoint tapAt;
    } views[] = { { "field", &field, { 120, 40 } }, { "text view", &textView, { 120, 200 } } };
    const struct {
        const char* step;
        bool edits;
    } steps[] = { { "tap", false }, { "Left", false }, { "Right", false }, { "Home", false }, { "End", false },
        { "Up", false }, { "Down", false }, { "S-Left", false }, { "Left", false }, { "t:x", true },
        { "Backspace", true }, { "Delete", true }, { "C-v", true } };
    UIPasteboard::generalPasteboard().setString("pasted");
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        view.view->setText(text);
        tap(view.tapAt);
        ASSERT_TRUE(view.view->isFirstResponder());
        send("Left");
        for (const auto& row : steps) {
            SCOPED_TRACE(row.step);
            const size_t before = CTFramesetter::shapedByteCount();
            if (std::string(row.step) == "tap")
                tap(view.tapAt);
            else
                send(row.step);
            const size_t shaped = CTFramesetter::shapedByteCount() - before;
            if (row.edits) {
                EXPECT_GT(shaped, 0u) << "the edit is laid out";
                EXPECT_LE(shaped, view.view->text().size()) << "once";
            } else {
                EXPECT_EQ(shaped, 0u);
            }
        }
    }
}

} // namespace
} // namespace vorel::test

// The text views of the UI stand-in: editing with compositions, the one
// first responder, the keyboard's frame notifications and drawing the text;
// the selection and caret, text-backed runs, the placeholder, the Return key
// asking the delegate, and swapping in an input view.
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/ViewTreeRenderer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorel::test {
namespace {

// One recorder stands in as the delegate of both a field and a text view, so the events of the two
// land in a single list in the order they happened. Each entry carries the control's text at the
// moment of the call, which is how a test sees both the order and the state.
class RecordingDelegate final : public UITextFieldDelegate, public UITextViewDelegate {
public:
    bool textFieldShouldReturn(UITextField& field) override
    {
        events.push_back("return " + field.text());
        return false;
    }
    void textFieldDidBeginEditing(UITextField& field) override { events.push_back("begin " + field.text()); }
    void textFieldDidEndEditing(UITextField& field) override { events.push_back("end " + field.text()); }
    void textViewDidChange(UITextView& view) override { events.push_back("change " + view.text()); }
    void textViewDidEndEditing(UITextView& view) override { events.push_back("end " + view.text()); }
    std::vector<std::string> events;
};

class UITextInputTest : public ::testing::Test {
protected:
    // The screen, the keyboard and the notification center are shared by the whole process, so
    // each test starts by resetting what an earlier one may have left. The keyboard's frame is
    // cleared before the observers go in, so nothing that step might post is recorded.
    void SetUp() override
    {
        UIScreen::mainScreen().reset();
        UIKeyboard::setOnScreenFrame(std::nullopt);
        NotificationCenter::defaultCenter().addObserver(this, UIKeyboard::didChangeFrameNotification, nullptr,
            [this](const Notification& n) { keyboardTops.push_back(UIKeyboard::endFrame(n.userInfo).y); });
        // The lambda copies the name pointer because the loop variable is gone by the time a
        // notification arrives.
        for (const char* name : { UIKeyboard::willShowNotification, UIKeyboard::willHideNotification }) {
            NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this, name](const Notification& n) {
                visibility.push_back({ name, UIKeyboard::endFrame(n.userInfo).y });
            });
        }
    }
    void TearDown() override
    {
        // The observers are registered under the fixture's address and write into its vectors, so
        // they have to go before the fixture does. Removing them first also keeps the frame reset
        // below out of the recordings.
        NotificationCenter::defaultCenter().removeObserver(this);
        UIKeyboard::setOnScreenFrame(std::nullopt);
    }
    // The y of each announced end frame: the keyboard's top edge while it is up, or the bottom of
    // the screen once it has left.
    std::vector<float> keyboardTops;
    // Will-show and will-hide in one list, each with its end frame's top, so that a test can check
    // their order against each other.
    std::vector<std::pair<std::string, float>> visibility;
};

TEST_F(UITextInputTest, EditingComposesAndDeletesWholeCharacters)
{
    UITextField field({ 0, 0, 100, 30 });
    std::vector<std::string> changes;
    // Passing the field as the sender limits this observer to its changes; the fixture's own
    // observers pass nullptr there.
    NotificationCenter::defaultCenter().addObserver(
        this, UITextField::textDidChangeNotification, &field, [&](auto&&) { changes.push_back(field.text()); });
    // One letter, then a thumb and a skin tone modifier: two code points of four bytes each that
    // count as one character.
    field.insertText("a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    // Marked text is already part of text() and counts as a change, hence the entry ending in
    // "ni".
    field.setMarkedText("ni");
    EXPECT_TRUE(field.hasMarkedText());
    // Inserting while text is marked replaces the marked part: "ni" gives way to the one committed
    // character instead of staying in front of it.
    field.insertText("\xE4\xBD\xA0"); // the input method commits
    EXPECT_FALSE(field.hasMarkedText());
    field.deleteBackward();
    field.deleteBackward(); // the thumb with its skin tone goes at once
    field.setText("set");
    // Five entries for five edits: insert, mark, commit and two deletions. The last deletion takes
    // eight bytes in one step and leaves "a".
    EXPECT_EQ((std::vector<std::string> { "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDni",
                  "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xE4\xBD\xA0", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "a" }),
        changes)
        << "a program's setText is no change";
    EXPECT_EQ("set", field.text());
}

TEST_F(UITextInputTest, OneFirstResponderAndTheKeyboardFollowsEditing)
{
    // Declared before the controls that are given its address, so it is destroyed after them.
    RecordingDelegate delegate;
    UITextField field;
    UITextView view({ 0, 0, 100, 100 });
    field.setDelegate(&delegate);
    view.setDelegate(&delegate);
    field.becomeFirstResponder();
    EXPECT_TRUE(keyboardTops.empty()) << "a hardware keyboard posts no frames";
    field.resignFirstResponder();

    // The frame ends at 400 + 267 = 667, the bottom of the screen, which is also the top reported
    // once the keyboard has left.
    UIKeyboard::setOnScreenFrame(CGRect { 0, 400, 375, 267 });
    field.insertText("f");
    field.becomeFirstResponder();
    EXPECT_EQ((std::vector<float> { 400 }), keyboardTops);
    // Taking the focus ends editing in the field, which gives "end f". The view's own beginning
    // leaves no entry because the recorder doesn't override that call.
    view.becomeFirstResponder();
    EXPECT_FALSE(field.isFirstResponder());
    EXPECT_EQ(&view, UITextInputView::firstResponder());
    EXPECT_EQ((std::vector<float> { 400 }), keyboardTops) << "the keyboard stays while the focus moves";
    view.pressReturn();
    view.resignFirstResponder();
    EXPECT_EQ((std::vector<float> { 400, 667 }), keyboardTops) << "it leaves below the screen";
    EXPECT_EQ((std::vector<std::pair<std::string, float>> {
                  { UIKeyboard::willShowNotification, 400 }, { UIKeyboard::willHideNotification, 667 } }),
        visibility)
        << "one will-show as it comes up, one will-hide as it goes";
    EXPECT_EQ(
        (std::vector<std::string> { "begin ", "end ", "begin f", "end f", "change \n", "end \n" }), delegate.events);
    // The second call must change nothing, as the field already has the focus.
    field.becomeFirstResponder();
    field.becomeFirstResponder();
    field.resignFirstResponder();
    EXPECT_EQ((std::vector<std::string> { "begin f", "end f" }),
        std::vector<std::string>(delegate.events.end() - 2, delegate.events.end()))
        << "one beginning while it stays first responder";
    // The count is needed beside the check of the last two entries: a doubled "begin f" would
    // still leave the right tail, but would make nine events instead of 6 + 2.
    EXPECT_EQ(8u, delegate.events.size());

    // With empty text the key press doesn't reach the delegate; with "x" it does, adding the ninth
    // event. Neither setText call adds one.
    field.setEnablesReturnKeyAutomatically(true);
    field.setText("");
    field.pressReturn();
    field.setText("x");
    field.pressReturn();
    EXPECT_EQ("return x", delegate.events.back()) << "the return key works only with text";
    EXPECT_EQ(9u, delegate.events.size());
}

TEST_F(UITextInputTest, FieldTextIsDrawnAndSecureEntryShowsBullets)
{
    UIView root({ 0, 0, 120, 40 });
    UITextField field({ 0, 0, 120, 40 });
    // White text on a buffer that starts at zero lets the red byte alone tell whether a pixel is
    // lit.
    field.setTextColor({ 1, 1, 1, 1 });
    field.setFont(UIFont::systemFontOfSize(30));
    root.addSubview(&field);
    // Draws at scale 1, so the buffer has one pixel per point of the root view. The loop steps by
    // four bytes, looking at red only and counting values above 128.
    const auto litPixels = [&] {
        std::vector<uint8_t> rgba(120 * 40 * 4, 0);
        drawViewTree(root, 1, rgba, 120, 40);
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            lit += rgba[i] > 128;
        return lit;
    };
    // An empty field lights nothing, so the later counts come from the text alone.
    EXPECT_EQ(0, litPixels());
    field.setText("WW");
    const int shown = litPixels();
    EXPECT_GT(shown, 50);
    field.setSecureTextEntry(true);
    const int hidden = litPixels();
    EXPECT_GT(hidden, 0);
    EXPECT_NE(shown, hidden) << "bullets, not the letters";
}

TEST_F(UITextInputTest, TextViewContentGrowsWithItsLines)
{
    UITextView view({ 0, 0, 200, 20 });
    // Without insets the content height is that of the lines alone, which the exact comparison
    // with lineHeight() relies on.
    view.setTextContainerInset({});
    const float oneLine = view.contentSize().height;
    EXPECT_EQ(view.lineHeight(), oneLine) << "an empty view still holds a line";
    view.setText("a\nb\nc");
    EXPECT_GE(view.contentSize().height, 3 * oneLine - 1);
    view.scrollToEnd();
    // The end is reached when the last line touches the bottom edge: content height less the
    // view's height of 20. Content 45 high would give an offset of 25.
    EXPECT_FLOAT_EQ(view.contentSize().height - 20, view.contentOffsetY());
}

TEST_F(UITextInputTest, TypingAndDeletingFollowTheSelection)
{
    UITextView view({ 0, 0, 200, 40 });
    view.setText("a\xF0\x9F\x98\xA0z"); // a, U+1F620, z
    // Ranges count UTF-16 units, not the UTF-8 bytes of text(): 1 for a, 2 for the emoji and 1 for
    // z make 4, though the string has six bytes.
    EXPECT_EQ(view.selectedRange(), (NSRange { 4, 0 })) << "setting a text puts the caret at its end";
    view.setSelectedRange({ 1, 0 });
    view.insertText("xy");
    EXPECT_EQ(view.text(), "axy\xF0\x9F\x98\xA0z");
    EXPECT_EQ(view.selectedRange(), (NSRange { 3, 0 }));
    // The emoji now takes units 3 and 4, so 5 is right behind it. Deleting removes both units and
    // puts the caret at 3.
    view.setSelectedRange({ 5, 0 });
    view.deleteBackward(); // the emoji before the caret, whole
    EXPECT_EQ(view.text(), "axyz");
    EXPECT_EQ(view.selectedRange(), (NSRange { 3, 0 }));
    // With a selection, deleting removes just the selected "xy" and not the character before it as
    // well.
    view.setSelectedRange({ 1, 2 });
    view.deleteBackward();
    EXPECT_EQ(view.text(), "az");
    view.setSelectedRange({ 0, 0 });
    view.deleteBackward();
    EXPECT_EQ(view.text(), "az") << "nothing before the caret";
    // The text is two units long, so a location of 7 is pulled back to 2, where no length is left.
    view.setSelectedRange({ 7, 9 });
    EXPECT_EQ(view.selectedRange(), (NSRange { 2, 0 })) << "held within the text";
    // A composition commits at the caret.
    view.setSelectedRange({ 1, 0 });
    view.setMarkedText("ni");
    // Unmarking keeps the composed letters as ordinary text, here between a and z.
    view.unmarkText();
    EXPECT_EQ(view.text(), "aniz");
}

TEST_F(UITextInputTest, TextBackedRunsReadAsTheirBackingText)
{
    UITextView view({ 0, 0, 200, 40 });
    view.setText("ab");
    view.setSelectedRange({ 1, 0 });
    // The run shows seven units, so the caret moves from 1 to 8. The text holds what is shown;
    // ":)" appears only through plainTextForRange().
    view.insertTextBackedRun("[smile]", ":)");
    EXPECT_EQ(view.text(), "a[smile]b");
    EXPECT_EQ(view.selectedRange(), (NSRange { 8, 0 }));
    EXPECT_EQ(view.plainTextForRange({ 0, view.textLength() }), "a:)b");
    // Four units cover "a" and the first three of the run. The backing text stands for a run as a
    // whole, so a part of it can't be swapped.
    EXPECT_EQ(view.plainTextForRange({ 0, 4 }), "a[sm") << "a run cut by the range reads as shown";
    // Typing before the run moves it; typing inside it makes it plain text.
    view.setSelectedRange({ 0, 0 });
    view.insertText("<");
    EXPECT_EQ(view.plainTextForRange({ 0, view.textLength() }), "<a:)b");
    // Unit 4 lies after "<a[s", inside the run that the "<" pushed from 1 to 2. Inserting there
    // drops the run, and its shown text stays as plain characters.
    view.setSelectedRange({ 4, 0 });
    view.insertText("!");
    EXPECT_EQ(view.plainTextForRange({ 0, view.textLength() }), "<a[s!mile]b");
    EXPECT_TRUE(view.textBackedRuns().empty());
}

// Records the text of each proposed change and answers with a switch that starts at refusing, so a
// test sees both what was asked and what the answer does. The text is copied because a string_view
// owns nothing.
class ReturnDelegate final : public UITextViewDelegate {
public:
    bool textViewShouldChangeTextInRange(UITextView&, NSRange, std::string_view text) override
    {
        asked.push_back(std::string(text));
        return allow;
    }
    std::vector<std::string> asked;
    bool allow { false };
};

TEST_F(UITextInputTest, ReturnAsksTheDelegateAndPlaceholderShowsWhenEmpty)
{
    UITextView view({ 0, 0, 200, 40 });
    ReturnDelegate delegate;
    view.setDelegate(&delegate);
    view.setEnablesReturnKeyAutomatically(true);
    view.pressReturn();
    EXPECT_TRUE(delegate.asked.empty()) << "the Return key is off while the text is empty";
    view.setText("a");
    view.pressReturn();
    // The delegate was asked about the line break and refused, so the text stays "a".
    EXPECT_EQ(delegate.asked, (std::vector<std::string> { "\n" }));
    EXPECT_EQ(view.text(), "a");
    delegate.allow = true;
    view.pressReturn();
    EXPECT_EQ(view.text(), "a\n");

    UIView root({ 0, 0, 200, 40 });
    UITextView empty({ 0, 0, 200, 40 });
    empty.setFont(UIFont::systemFontOfSize(30));
    root.addSubview(&empty);
    const auto litPixels = [&] {
        std::vector<uint8_t> rgba(200 * 40 * 4, 0);
        drawViewTree(root, 1, rgba, 200, 40);
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            lit += rgba[i] > 128;
        return lit;
    };
    EXPECT_EQ(litPixels(), 0);
    empty.setPlaceholder("WW");
    empty.setPlaceholderColor({ 1, 1, 1, 1 });
    EXPECT_GT(litPixels(), 50);
    // The bound of 50 leaves room for the pixels of the dot itself.
    empty.insertText("."); // the placeholder goes with the first character
    EXPECT_LT(litPixels(), 50);
}

TEST_F(UITextInputTest, AnInputViewTakesTheKeyboardsPlace)
{
    // The system keyboard's top is 667 - 260 = 407. The input view is 211 high, so its top is 456,
    // and the two can be told apart in the recordings.
    UIKeyboard::setOnScreenFrame(CGRect { 0, 667 - 260, 375, 260 });
    UITextView view({ 0, 0, 200, 40 });
    UIView keys({ 0, 0, 375, 211 });
    view.setInputView(&keys);
    view.reloadInputViews();
    EXPECT_TRUE(visibility.empty()) << "nothing while not editing";
    view.becomeFirstResponder();
    // Shown in a window of its own at the bottom of the screen.
    ASSERT_NE(keys.window(), nullptr);
    EXPECT_EQ(keys.window()->frame(), (CGRect { 0, 456, 375, 211 }));
    EXPECT_EQ(keys.window()->windowLevel(), UITextView::inputViewWindowLevel);
    // Reloading while editing announces the frame again even though the input view is the same,
    // which accounts for the second 456.
    view.reloadInputViews();
    view.setInputView(nullptr);
    view.reloadInputViews();
    EXPECT_EQ(keys.superview(), nullptr);
    view.resignFirstResponder();
    // In order: editing begins, the reload with the same view, the reload back to the system
    // keyboard at 407, and the end of editing.
    EXPECT_EQ(visibility,
        (std::vector<std::pair<std::string, float>> { { UIKeyboard::willShowNotification, 456 },
            { UIKeyboard::willShowNotification, 456 }, { UIKeyboard::willShowNotification, 407 },
            { UIKeyboard::willHideNotification, 667 } }));

    // With a hardware keyboard the input view still comes and goes.
    UIKeyboard::setOnScreenFrame(std::nullopt);
    visibility.clear();
    // No frame on screen and no input view, so beginning to edit announces nothing. The first
    // entry comes with the reload that brings the input view in.
    view.becomeFirstResponder();
    view.setInputView(&keys);
    view.reloadInputViews();
    view.setInputView(nullptr);
    view.reloadInputViews();
    view.setInputView(&keys);
    view.reloadInputViews();
    view.resignFirstResponder();
    view.becomeFirstResponder(); // the input view, set before editing, shows at once
    EXPECT_NE(keys.window(), nullptr);
    view.resignFirstResponder();
    EXPECT_EQ(keys.superview(), nullptr) << "its window goes when editing ends";
    // Three pairs: swapped in and out by reloads, swapped in again and ended by resigning, then
    // shown by beginning to edit and ended the same way.
    EXPECT_EQ(visibility,
        (std::vector<std::pair<std::string, float>> { { UIKeyboard::willShowNotification, 456 },
            { UIKeyboard::willHideNotification, 667 }, { UIKeyboard::willShowNotification, 456 },
            { UIKeyboard::willHideNotification, 667 }, { UIKeyboard::willShowNotification, 456 },
            { UIKeyboard::willHideNotification, 667 } }));
}

} // namespace
} // namespace vorel::test

// The keyboard bar: its layout follows the keyboard's frame notifications
// and its text; the events reach the script through the text input's object.
#include "rt2/iOS/VorelWXKeyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Unicode.h"
#include "rt2/core/TextInput.h"
#include "rt2/iOS/AlertQueue.h"
#include "rt2/iOS/TextInputEvents.h"
#include "rt2/iOS/VorelInputBoxIOS.h"

#include <algorithm>
#include <cmath>

namespace vorel {

namespace {

// Shows an input bar that sits on top of the keyboard and reports to the script through
// "wxnotify". beginUpdateUI() binds the text input and prepares the views, then show() chooses the
// one-line field or the text view with its send button. Code 1 carries the keyboard's top, 2 a
// changed text, 3 a confirmed text and 4 the text when editing ends. m_text mirrors the active
// view's text and m_keyboardY the edge the bar rests on; resize() and keyboardFrameChanged() place
// the bar from them.
constexpr float sendButtonWidth = 60;
constexpr UIColor sendTitleColor { 60.f / 255, 60.f / 255, 60.f / 255, 1 };
constexpr UIColor separatorColor { 194.f / 255, 194.f / 255, 194.f / 255, 1 };

// Titles the send button in multi-line mode. The codes must stay in step with confirmReturnKey(),
// which serves the one-line field; an unknown code means "Done" in both.
const char* confirmWord(int32_t confirmType)
{
    switch (confirmType) {
    case 1:
        return "Next";
    case 2:
        return "Search";
    case 3:
        return "Go";
    case 4:
        return "Send";
    default:
        return "Done";
    }
}

UIReturnKeyType confirmReturnKey(int32_t confirmType)
{
    switch (confirmType) {
    case 1:
        return UIReturnKeyType::Next;
    case 2:
        return UIReturnKeyType::Search;
    case 3:
        return UIReturnKeyType::Go;
    case 4:
        return UIReturnKeyType::Send;
    default:
        return UIReturnKeyType::Done;
    }
}

CGRect screenBounds()
{
    return UIScreen::mainScreen().bounds();
}

} // namespace

VorelWXKeyboard::VorelWXKeyboard(CGRect frame)
    : UIView(frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    setIdentifier("VorelWXKeyboard");
    m_textField.setIdentifier("VorelWXKeyboard.textField");
    m_textView.setIdentifier("VorelWXKeyboard.textView");
    m_sendBtn.setIdentifier("VorelWXKeyboard.send");
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both notices are handled alike through the end frame, so the bar takes its final place at
    // the first one and the second confirms it.
    for (const char* name : { UIKeyboard::willChangeFrameNotification, UIKeyboard::didChangeFrameNotification }) {
        center.addObserver(this, name, nullptr, [this](const Notification& notification) {
            keyboardFrameChanged(UIKeyboard::endFrame(notification.userInfo));
        });
    }
}

VorelWXKeyboard::~VorelWXKeyboard()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The two views are members and are destroyed after this body, so they must not call back into
    // a bar that is already half gone.
    m_textField.setDelegate(nullptr);
    m_textView.setDelegate(nullptr);
}

void VorelWXKeyboard::beginUpdateUI(TextInput& textInput)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Until this is set, send() drops its events, so this call has to come before show().
    m_textInput = &textInput;
    const CGRect screen = screenBounds();
    const float lineHeight = std::ceil(m_font.lineHeight());
    const float barHeight = lineHeight + float(2 * m_topOrBottomEdge);
    setFrame({ 0, screen.height - barHeight, screen.width, barHeight });
    m_btnH = barHeight;

    m_sendBtn.setFrame({ screen.width - sendButtonWidth, 0, sendButtonWidth, float(m_btnH) });
    m_sendBtn.setBackgroundColor({ 1, 1, 1, 1 });
    m_sendBtn.setTitleColor(sendTitleColor);
    m_sendBtn.setFontSize(14);
    m_sendBtn.setTitle("");
    m_sendBtn.setTouchUpInside([this](UIButton&) { onButtonSend(); });
    // The separator is a child of the button, at its left edge, and stops 5 short of the top and
    // bottom.
    m_line.setFrame({ 0, 5, 1, float(m_btnH) - 10 });
    m_line.setBackgroundColor(separatorColor);
    m_sendBtn.addSubview(&m_line);

    const CGRect textFrame { 0, float(m_topOrBottomEdge), screen.width - sendButtonWidth, lineHeight };
    for (UITextInputView* view :
        { static_cast<UITextInputView*>(&m_textField), static_cast<UITextInputView*>(&m_textView) }) {
        view->setFrame(textFrame);
        view->setFont(m_font);
        view->setEnablesReturnKeyAutomatically(true);
    }
    m_textField.setDelegate(this);
    m_textView.setDelegate(this);
    m_textView.setScrollsToTop(false);
    m_textView.setTextContainerInset({});
    // The one-line field reports changes by this notice, the text view through the delegate call
    // textViewDidChange().
    NotificationCenter::defaultCenter().addObserver(
        this, UITextField::textDidChangeNotification, &m_textField, [this](auto&&) { textFieldChanged(); });
    addSubview(&m_textView);
    addSubview(&m_sendBtn);
    addSubview(&m_textField);
}

UITextInputView& VorelWXKeyboard::activeView()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_multiline)
        return m_textView;
    return m_textField;
}

void VorelWXKeyboard::show(const KeyboardBarOptions& options)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect screen = screenBounds();
    CGRect bar = frame();
    bar.y = screen.height - bar.height;
    setFrame(bar);
    // Assumes no keyboard until a frame notice says otherwise, so the bar starts at the bottom of
    // the screen.
    m_keyboardY = screen.height;
    m_showEventSend = false;
    m_multiline = options.multiple;
    m_confirmHold = options.confirmHold;
    m_maxLength = options.maxLength;
    // Needs m_maxLength from the line before, as cut() reads it.
    m_text = cut(options.defaultValue);

    if (m_multiline) {
        m_textField.removeFromSuperview();
        m_sendBtn.setTitle(localizedCancelTitle(confirmWord(options.confirmType)));
        m_textView.setText(m_text);
        addSubview(&m_textView);
        addSubview(&m_sendBtn);
    } else {
        m_sendBtn.removeFromSuperview();
        m_textView.removeFromSuperview();
        m_textField.setText(m_text);
        m_textField.setReturnKeyType(confirmReturnKey(options.confirmType));
        addSubview(&m_textField);
    }
    // Runs after the text is set, because the text view's content decides the bar's height.
    resize();
    activeView().becomeFirstResponder();
    // Taking focus may already have brought a keyboard frame, and keyboardFrameChanged() then sent
    // code 1. If none came, the script still gets one, with the screen's height as the keyboard's
    // top.
    if (!m_showEventSend) {
        send(1, int32_t(m_keyboardY));
        m_showEventSend = true;
    }
}

void VorelWXKeyboard::hide()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Like the platform, a bar taken off the screen stops editing first.
    if (activeView().isFirstResponder())
        activeView().resignFirstResponder();
    // Ending the edit can lead back here through textFieldDidEndEditing(). The first-responder
    // check above ends that nesting once the field has given up focus.
    removeFromSuperview();
}

void VorelWXKeyboard::setText(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Stored before the view gets it, so that a change call for this text finds nothing new and
    // sends no code 2 back to the script.
    m_text = cut(text);
    activeView().setText(m_text);
    resize();
}

bool VorelWXKeyboard::textFieldShouldReturn(UITextField&)
{
    VOREL_ASSERT_MAIN_THREAD();
    send(3, m_textField.text());
    // Without confirmHold the field gives up focus, and textFieldDidEndEditing() then sends code 4
    // and hides the bar. With it, the bar stays open for more input.
    if (!m_confirmHold)
        m_textField.resignFirstResponder();
    return !m_confirmHold;
}

void VorelWXKeyboard::textFieldDidEndEditing(UITextField&)
{
    VOREL_ASSERT_MAIN_THREAD();
    send(4, m_textField.text());
    hide();
}

bool VorelWXKeyboard::textFieldShouldChangeCharactersInRange(UITextField&, NSRange range, std::string& replacement)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The replacement is shortened in place, so the edit itself can be allowed.
    replacement = fitted(m_textField, range, replacement);
    return true;
}

bool VorelWXKeyboard::textViewShouldChangeTextInRange(UITextView& view, NSRange range, std::string_view text)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string part = fitted(view, range, text);
    // Equal sizes mean that nothing was cut, and the view makes the edit itself.
    if (part.size() == text.size())
        return true;
    // The platform's way to shorten a text view's edit: refuse it and make
    // the shorter one.
    if (!part.empty() || range.length) {
        // With a maximum of 10 and 8 characters present, pasting "abcde" inserts "ab". An empty
        // part still has to replace a selection, but with no selection there is nothing to do. The
        // change call is made by hand to send code 2 and fit the height; a repeated one would find
        // m_text equal and send nothing.
        view.replaceRange(range, part);
        textViewDidChange(view);
    }
    return false;
}

std::string VorelWXKeyboard::fitted(UITextInputView& view, NSRange range, std::string_view text) const
{
    // Zero counts as no limit here, as in cut(), whereas in VorelSingleLineEdit only a negative
    // maximum does.
    if (m_maxLength < 1)
        return std::string(text);
    return insertionWithinLength(view.text(), range.location, range.length, text, size_t(m_maxLength));
}

void VorelWXKeyboard::textViewDidChange(UITextView&)
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string current = m_textView.text();
    // Calls that leave the text as it was send no event, but the bar is still fitted.
    if (current != m_text)
        send(2, current);
    m_text = current;
    resize();
}

void VorelWXKeyboard::textFieldChanged()
{
    // No resize() is needed, since the one-line bar's height does not depend on its text.
    m_text = m_textField.text();
    send(2, m_text);
}

void VorelWXKeyboard::onButtonSend()
{
    send(3, m_text);
    if (m_confirmHold)
        return;
    m_textView.resignFirstResponder();
    // Sent here because textFieldDidEndEditing(), the other sender of code 4, serves only the
    // one-line field.
    send(4, m_text);
    hide();
}

void VorelWXKeyboard::keyboardFrameChanged(CGRect keyboard)
{
    // Frames that come while the bar is off the screen belong to the native
    // fields: counting them would send "wxnotify"(1) to a script that never
    // showed the bar.
    // Pinned by TextInputTest.KeyboardOffsetIsTheKeyboardTopMinusTheFieldBottom.
    if (!superview())
        return;
    const CGRect screen = screenBounds();
    m_keyboardY = keyboard.y;
    // Only the first frame after show() is reported, and with the keyboard's own top, before the
    // correction below for a hidden or undocked keyboard.
    if (!m_showEventSend) {
        send(1, int32_t(keyboard.y));
        m_showEventSend = true;
    }
    if (!isKeyboardVisibleAndDocked(keyboard, screen))
        m_keyboardY = screen.height;
    // The platform animates the move over the notification's duration; the
    // bar's final place is the same.
    CGRect bar = frame();
    // The minimum keeps the bar from sinking below the screen. On a screen 400 high, a keyboard
    // top of 220 puts a bar of 40 at 180, and a hidden keyboard puts it at 360.
    bar.y = float(std::min(m_keyboardY, double(screen.height))) - bar.height;
    setFrame(bar);
}

void VorelWXKeyboard::resize()
{
    const float edge = float(m_topOrBottomEdge);
    const float lineHeight = std::ceil(m_font.lineHeight());
    CGRect bar = frame();
    if (!m_multiline) {
        bar.height = lineHeight + 2 * edge;
        bar.y = float(m_keyboardY) - bar.height;
        setFrame(bar);
        return;
    }
    const UIEdgeInsets insets = m_textView.textContainerInset();
    const float maxHeight = std::ceil(float(m_maxLine) * lineHeight + insets.top + insets.bottom);
    CGRect view = m_textView.frame();
    // The view grows with its content up to m_maxLine lines and scrolls beyond that. With lines of
    // 17, a limit of 3 and no insets, content of 85 is held to 51; an edge of 8 then makes the bar
    // 67 high, and a keyboard top of 220 puts it at 153.
    view.height = std::min(m_textView.contentSize().height, maxHeight);
    m_textView.setFrame(view);
    m_textView.scrollToEnd();
    bar.height = view.height + 2 * edge;
    bar.y = float(m_keyboardY) - bar.height;
    setFrame(bar);
    CGRect button = m_sendBtn.frame();
    // Keeps the button at the bottom as the bar grows: one of 33 in a bar of 67 moves to 34.
    button.y = bar.height - button.height;
    m_sendBtn.setFrame(button);
}

std::string VorelWXKeyboard::cut(const std::string& text) const
{
    if (m_maxLength < 1)
        return text;
    return truncateToComposedCharacters(text, size_t(m_maxLength));
}

void VorelWXKeyboard::send(int32_t code, const std::string& text)
{
    if (m_textInput)
        sendTextInputEvent(*m_textInput, "wxnotify", code, text);
}

void VorelWXKeyboard::send(int32_t code, int32_t value)
{
    if (m_textInput)
        sendTextInputEvent(*m_textInput, "wxnotify", code, value);
}

} // namespace vorel

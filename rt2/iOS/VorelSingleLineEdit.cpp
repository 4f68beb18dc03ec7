// The one-line field: observes its own change notices while it is on screen.
#include "rt2/iOS/VorelSingleLineEdit.h"

#include "platform/foundation/NotificationCenter.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Unicode.h"
#include "rt2/core/TextInput.h"
#include "rt2/iOS/VorelInputBoxIOS.h"

#include <algorithm>

namespace vorel {

// Runs a native text field for one edit at a time: the start call styles and places it and begins
// observing its change notices, and each notice passes the whole text to the owner. Typed or
// pasted text goes through shouldChangeText first, which cuts it to the maximum length.
// Observation ends when the field leaves its superview or is destroyed, and the next start call
// takes it up again.
UIColor colorFromRGB(int32_t rgb)
{
    // The top byte is ignored and alpha is fixed at 1: 0xFF8000 gives 1, about 0.5 and 0.
    const auto channel = [rgb](int shift) { return float((uint32_t(rgb) >> shift) & 0xFF) / 255.f; };
    return { channel(16), channel(8), channel(0), 1 };
}

VorelSingleLineEdit::VorelSingleLineEdit(VorelInputBoxIOS& owner)
    : m_owner(owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    setIdentifier("VorelSingleLineEdit");
    setDelegate(this);
    setReturnKeyType(UIReturnKeyType::Done);
    setBackgroundColor({ 1, 1, 1, 1 });
}

VorelSingleLineEdit::~VorelSingleLineEdit()
{
    stopObserving();
}

void VorelSingleLineEdit::startEditWithXYWidthHeightTextSizeTextColorMaxLengthReturnType(float x, float y, float width,
    float height, float textSize, UIColor textColor, int32_t maxLength, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    setBackgroundColor({ 0, 0, 0, 0 });
    setFont(UIFont::systemFontOfSize(textSize));
    setTextColor(textColor);
    setAutocorrection(false);
    setReturnKeyType(UIReturnKeyType::Done);
    // fittingHeight() is asked after the font is set, so a box too low for the text grows to fit
    // it.
    setFrame({ x, y, width, std::max(height, fittingHeight()) });
    m_maxLength = maxLength;
    if (!m_observing) {
        // The flag keeps a repeated start from registering twice, which would report each change
        // twice. The cast names the UITextField base as the sender to listen to.
        NotificationCenter::defaultCenter().addObserver(
            this, textDidChangeNotification, static_cast<UITextField*>(this), [this](auto&&) { textChanged(); });
        m_observing = true;
    }
}

void VorelSingleLineEdit::setTextAlignment(int32_t alignment)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITextInputView::setTextAlignment(alignment == 1 ? NSTextAlignment::Center
            : alignment == 2                         ? NSTextAlignment::Right
                                                     : NSTextAlignment::Left);
}

void VorelSingleLineEdit::setText(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The qualified call is needed: a plain setText() would call this override again without end.
    UITextInputView::setText(text);
}

void VorelSingleLineEdit::setInputType(const std::string& inputType)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Both properties are set on each call, so changing from "password" to another type also turns
    // secure entry off.
    setSecureTextEntry(inputType == "password");
    setKeyboardType(inputType == "tel" ? UIKeyboardType::DecimalPad : UIKeyboardType::Default);
}

bool VorelSingleLineEdit::textFieldShouldReturn(UITextField&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_owner.textInput().hide();
    return false;
}

void VorelSingleLineEdit::didMoveToSuperview()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!superview())
        stopObserving();
}

bool VorelSingleLineEdit::shouldChangeText(NSRange range, std::string& text)
{
    if (!UITextField::shouldChangeText(range, text))
        return false;
    // A negative maximum means no limit and must not reach the cast to size_t, where it would
    // become huge; 0 leaves no room at all. With a maximum of 5 and "abcd" in the field, typing
    // "xyz" at the end inserts "x".
    if (m_maxLength >= 0)
        text = insertionWithinLength(this->text(), range.location, range.length, text, size_t(m_maxLength));
    return true;
}

void VorelSingleLineEdit::textChanged()
{
    m_owner.notifyTextChanged(text());
}

void VorelSingleLineEdit::stopObserving()
{
    // Leaving the superview and destruction can both come here, so the second call must do
    // nothing.
    if (!m_observing)
        return;
    NotificationCenter::defaultCenter().removeObserver(this, textDidChangeNotification);
    m_observing = false;
}

} // namespace vorel

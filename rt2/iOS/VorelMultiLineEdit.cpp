// The multi-line view: the text attributes (font, spacing, colour) are kept
// and applied again after the script sets the text.
#include "rt2/iOS/VorelMultiLineEdit.h"

#include "rt2/base/MainThread.h"
#include "rt2/iOS/VorelInputBoxIOS.h"

namespace vorel {

VorelMultiLineEdit::VorelMultiLineEdit(VorelInputBoxIOS& owner, float width)
    : UITextView({ 0, 0, width, 0 })
    , m_owner(owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    setIdentifier("VorelMultiLineEdit");
    setDelegate(this);
    UITextInputView::setTextAlignment(NSTextAlignment::Left);
}

void VorelMultiLineEdit::startEditWithXYWidthHeightTextSizeTextColorMaxLengthReturnType(
    float x, float y, float width, float height, float textSize, UIColor textColor, int32_t, const std::string&)
{
    VOREL_ASSERT_MAIN_THREAD();
    setFrame({ x, y, width, height });
    setBackgroundColor({ 0, 0, 0, 0 });
    setFont(UIFont::systemFontOfSize(textSize));
    setTextColor(textColor);
    setAutocorrection(false);
    setReturnKeyType(UIReturnKeyType::Default);
    // Pulls the first line up to where the page's textarea draws it.
    setContentInset({ -(textSize / 5 + 8), -5, -100, 0 });
    setSpacing(-textSize / 5, -textSize / 5);
}

void VorelMultiLineEdit::setTextAlignment(int32_t alignment)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITextInputView::setTextAlignment(alignment == 1 ? NSTextAlignment::Center
            : alignment == 2                         ? NSTextAlignment::Right
                                                     : NSTextAlignment::Left);
}

void VorelMultiLineEdit::setText(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITextInputView::setText(text);
}

void VorelMultiLineEdit::setInputType(const std::string& inputType)
{
    VOREL_ASSERT_MAIN_THREAD();
    setKeyboardType(inputType == "tel" ? UIKeyboardType::DecimalPad : UIKeyboardType::Default);
}

void VorelMultiLineEdit::updateBoundWithYHeight(float y, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect current = frame();
    setFrame({ current.x, y, current.width, height });
}

void VorelMultiLineEdit::updateConfig()
{
    VOREL_ASSERT_MAIN_THREAD();
    scrollToLastLine();
    setFont(font());
    setSpacing(lineSpacing(), paragraphSpacing());
    setTextColor(textColor());
}

void VorelMultiLineEdit::textViewDidChange(UITextView&)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_owner.notifyTextChanged(text());
    scrollToLastLine();
}

void VorelMultiLineEdit::scrollToLastLine()
{
    if (contentSize().height > frame().height)
        scrollToEnd();
}

} // namespace vorel

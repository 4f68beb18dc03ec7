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
    // Kept as UIKit's view takes them; the kit's text view applies neither.
    // The insets pull the text over UIKit's line padding (which the kit
    // lacks) and shrink the offset's range by 100 at the end, where the kit
    // holds every offset in range: applied, they would hide the last lines.
    // TextKit takes a negative spacing as none, and the kit's labels draw
    // none; counted, it made the content shorter than the lines, and the
    // last of them went undrawn (pinned by
    // TextEntryHost.InAWindowAGamesTextAreaDrawsTheLineBeingTypedWithTheCaretsLineInView).
    setContentInset({ -(textSize / 5 + 8), -5, -100, 0 });
    setSpacing(-textSize / 5, -textSize / 5);
    // The caret stands at the end of the text the page gave: its line shows
    // at once, as UIKit's text view shows its caret when editing begins.
    scrollToLastLine();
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
    // The last line at the bottom, while the caret is at the end. Before, it
    // was there after every change, and an edit above the last lines
    // scrolled its own line out of view; now the text view has shown the
    // caret's line (pinned by the same test).
    if (selectedRange().end() >= textLength())
        scrollToLastLine();
}

void VorelMultiLineEdit::scrollToLastLine()
{
    if (contentSize().height > frame().height)
        scrollToEnd();
}

} // namespace vorel

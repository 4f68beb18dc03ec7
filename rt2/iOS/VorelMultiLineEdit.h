// VorelMultiLineEdit: the multi-line native view laid over the page's
// textarea element. Every change goes to the script as "notify"(1, text)
// with no length limit, and the view keeps its last line in sight while the
// caret is at the end, else the caret's line.
// REQUIRES: main thread only. The input box owns the view and outlives it.
#pragma once

#include "platform/uikit/UITextView.h"
#include "rt2/iOS/VorelInputEditDelegate.h"

namespace vorel {

class VorelInputBoxIOS;

class VorelMultiLineEdit final : public UITextView, public UITextViewDelegate, public VorelInputEditDelegate {
public:
    // `width`: the root view's.
    VorelMultiLineEdit(VorelInputBoxIOS& owner, float width);

    void startEditWithXYWidthHeightTextSizeTextColorMaxLengthReturnType(float x, float y, float width, float height,
        float textSize, UIColor textColor, int32_t maxLength, const std::string& returnType) override;
    void setTextAlignment(int32_t alignment) override;
    void setText(const std::string& text) override;
    void setInputType(const std::string& inputType) override;
    void updateBoundWithYHeight(float y, float height) override;
    void updateTextColor(UIColor color) override { setTextColor(color); }
    void updateConfig() override;
    UITextInputView& editView() override { return *this; }

    void textViewDidChange(UITextView&) override;

private:
    void scrollToLastLine();

    VorelInputBoxIOS& m_owner;
};

} // namespace vorel

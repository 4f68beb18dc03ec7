// VorelSingleLineEdit: the one-line native field laid over the page's input
// element. An edit fills at most the room the field's maximum length leaves:
// what is there stays, what is typed or pasted is cut (never inside a
// composed character), and a composition is not cut while it lasts. Each
// change is sent to the script as "notify"(1, text); the return key ends
// editing.
// REQUIRES: main thread only. The input box owns the field and outlives it.
#pragma once

#include "platform/uikit/UITextField.h"
#include "rt2/iOS/VorelInputEditDelegate.h"

namespace vorel {

class VorelInputBoxIOS;

class VorelSingleLineEdit final : public UITextField, public UITextFieldDelegate, public VorelInputEditDelegate {
public:
    explicit VorelSingleLineEdit(VorelInputBoxIOS& owner);
    ~VorelSingleLineEdit() override;

    void startEditWithXYWidthHeightTextSizeTextColorMaxLengthReturnType(float x, float y, float width, float height,
        float textSize, UIColor textColor, int32_t maxLength, const std::string& returnType) override;
    void setTextAlignment(int32_t alignment) override;
    void setText(const std::string& text) override;
    void setInputType(const std::string& inputType) override;
    // The one-line field keeps its frame.
    void updateBoundWithYHeight(float, float) override { }
    void updateTextColor(UIColor color) override { setTextColor(color); }
    void updateConfig() override { }
    UITextInputView& editView() override { return *this; }

    int32_t maxLength() const { return m_maxLength; }

    bool textFieldShouldReturn(UITextField&) override;
    void didMoveToSuperview() override;

protected:
    bool shouldChangeText(NSRange range, std::string& text) override;

private:
    void textChanged();
    void stopObserving();

    VorelInputBoxIOS& m_owner;
    int32_t m_maxLength { -1 };
    bool m_observing { false };
};

} // namespace vorel

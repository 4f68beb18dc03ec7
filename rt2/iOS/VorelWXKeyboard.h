// VorelWXKeyboard: the keyboard bar of the mini-game keyboard API (text input
// mode 3): a one-line field or a growing multi-line view with a send button,
// docked on top of the on-screen keyboard (at the screen's bottom when the
// keyboard is a hardware, floating or undocked one). It reports to the script
// through "wxnotify": 1 shown (keyboard top), 2 text changed, 3 confirmed,
// 4 editing ended (the bar then hides). An edit fills at most the room the
// maximum length leaves (0: no limit): what is there stays.
// REQUIRES: main thread only. The text input owns the bar and outlives it.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel {

class TextInput;

// The options of a mode-3 show.
struct KeyboardBarOptions {
    std::string defaultValue;
    bool multiple { false };
    bool confirmHold { false };
    int32_t maxLength { -1 };
    int32_t confirmType { 0 }; // 0 done, 1 next, 2 search, 3 go, 4 send
};

class VorelWXKeyboard final : public UIView, public UITextFieldDelegate, public UITextViewDelegate {
public:
    explicit VorelWXKeyboard(CGRect frame);
    ~VorelWXKeyboard() override;

    void setMaxLine(int32_t lines) { m_maxLine = lines < 1 ? 3 : lines; }
    void setTopOrBottomEdge(double edge) { m_topOrBottomEdge = edge == 0 ? 10 : edge; }
    void setFont(UIFont font) { m_font = std::move(font); }
    void setBackgroundColor(UIColor color) { m_backgroundColor = color; }
    UIColor backgroundColor() const { return m_backgroundColor; }
    float borderWidth() const { return m_borderWidth; }
    UIColor borderColor() const { return m_borderColor; }

    // Lays out the bar and its views for `textInput`, which receives the events.
    void beginUpdateUI(TextInput& textInput);
    void show(const KeyboardBarOptions& options);
    // Ends editing in the bar and takes it off the screen.
    void hide();
    void setText(const std::string& text);

    const std::string& text() const { return m_text; }
    double keyboardY() const { return m_keyboardY; }
    UITextField& textField() { return m_textField; }
    UITextView& textView() { return m_textView; }
    UIButton& sendButton() { return m_sendBtn; }
    // The field or the view, whichever this show uses.
    UITextInputView& activeView();

    bool textFieldShouldReturn(UITextField&) override;
    void textFieldDidEndEditing(UITextField&) override;
    bool textFieldShouldChangeCharactersInRange(UITextField&, NSRange range, std::string& replacement) override;
    void textViewDidChange(UITextView&) override;
    bool textViewShouldChangeTextInRange(UITextView& view, NSRange range, std::string_view text) override;

private:
    void keyboardFrameChanged(CGRect keyboard);
    void textFieldChanged();
    void onButtonSend();
    void resize();
    std::string cut(const std::string& text) const;
    // What of the user's edit of `view` fits the maximum length.
    std::string fitted(UITextInputView& view, NSRange range, std::string_view text) const;
    void send(int32_t code, const std::string& text);
    void send(int32_t code, int32_t value);

    TextInput* m_textInput { nullptr };
    double m_keyboardY { 0 };
    bool m_showEventSend { false };
    bool m_multiline { false };
    bool m_confirmHold { false };
    int32_t m_maxLength { -1 };
    std::string m_text;
    int32_t m_maxLine { 3 };
    double m_topOrBottomEdge { 8 };
    UIFont m_font { UIFont::systemFontOfSize(18) };
    UIColor m_backgroundColor { 1, 1, 1, 1 };
    UIColor m_borderColor { 165.f / 255, 165.f / 255, 165.f / 255, 1 };
    float m_borderWidth { 1 };
    UITextView m_textView;
    UITextField m_textField;
    UIButton m_sendBtn;
    UILabel m_line; // the separator left of the send button
    double m_btnH { 0 };
};

} // namespace vorel

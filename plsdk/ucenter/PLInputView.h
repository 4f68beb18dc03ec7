// PLInputView: the comment bar at the bottom of the review pages: a rounded
// text view that grows from one to four lines, an emoji/keyboard toggle and
// a send button. It rides up with the keyboard (a white filler under it
// while the keyboard is up), collapses to a one-line bar of height 44 when
// editing ends, and hands every send (its button, the emoji keyboard's send
// key, the Return key) to its delegate, which reads plainText(), calls
// clearText() and posts. The emoji keyboard replaces the system keyboard
// while the toggle is on; its delete key removes a whole emoji at a time.
// REQUIRES: main thread only; animations run on the SDK's run loop when the
// SDK is started (else frames are set at once).
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextView.h"
#include "plsdk/ucenter/PLStickerKeyboard.h"

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLInputView;

// Each callback is optional: an unset one is a method the delegate lacks.
struct PLInputViewDelegate {
    std::function<bool(PLInputView&)> inputViewShouldBeginEditing;
    std::function<void(PLInputView&)> inputViewDidEndEditing;
    std::function<void(PLInputView&)> inputViewDidChange;
    std::function<void(PLInputView&)> inputViewDidClickSendButton;
};

class PLInputView : public UIView, private UITextViewDelegate {
public:
    // The keyboard modes.
    static constexpr unsigned keyboardNone = 0;
    static constexpr unsigned keyboardSystem = 1;
    static constexpr unsigned keyboardEmoji = 2;
    static constexpr float collapsedHeight = 44;
    static constexpr float lineSpacing = 5;
    static constexpr double animationDuration = 0.25;

    explicit PLInputView(CGRect frame = {});
    ~PLInputView() override;

    // Borrowed; null: none.
    void setDelegate(const PLInputViewDelegate* delegate) { m_delegate = delegate; }

    // 44 while collapsed, else the text's height held between one and four
    // lines, plus 25.
    float heightThatFits() const;
    // n lines of system font 16 with the line spacing between them.
    float heightWithLine(unsigned lines) const;
    // The whole text, every emoji run read as its backing text.
    std::string plainText() const;
    // Empties the text and, while editing, ends editing (collapsing the bar).
    void clearText();

    unsigned keyboardType() const { return m_keyboardType; }
    bool keepsPreModeTextViewWillEdited() const { return m_keepsPreModeTextViewWillEdited; }
    void changeKeyboardTo(unsigned type);
    void toggleKeyboardDidClick();
    void doSendBtnClick();

    bool isFirstResponder() const { return m_textView.isFirstResponder(); }
    bool resignFirstResponder() override;

    void setFrameAnimated(CGRect frame, bool animated);
    void refreshTextUI();
    CGRect frameSendBtn() const;
    CGRect frameEmojiBtn() const;
    CGRect frameTextView() const;
    CGRect frameBgView() const;

    UITextView& textView() { return m_textView; }
    UIView& bgView() { return m_bgView; }
    UIButton& emojiBtn() { return m_emojiBtn; }
    UIButton& sendBtn() { return m_sendBtn; }
    UIView& bottomBGView() { return m_bottomBGView; }
    // Made on first use.
    PLStickerKeyboard& stickerKeyboard();

    // The keyboard's keys (also reached through the emoji keyboard).
    void stickerKeyboardDidClickEmoji(const PLEmoji& emoji);
    void stickerKeyboardDidClickDeleteButton();

    void setFrame(CGRect frame) override;
    void layoutSubviews() override;
    bool pointInside(CGPoint point) const override;
    // Outside the bar: what lies under it, whose list a drag or the wheel
    // there moves while the bar takes the touches to end editing.
    UIView* scrollStandIn(CGPoint point) override;
    void touchesBegan(const std::vector<UITouch>& touches) override;
    void drawContent(cairo_t* cr, float scale) const override;

private:
    void textViewDidChange(UITextView&) override;
    void textViewDidEndEditing(UITextView&) override;
    bool textViewShouldBeginEditing(UITextView&) override;
    bool textViewShouldChangeTextInRange(UITextView&, NSRange, std::string_view text) override;
    void keyboardWillShow(CGRect endFrame, double duration);
    void keyboardWillHide(double duration);
    void moveTo(CGRect frame, double duration);
    // The superview's bottom safe-area inset: the window's when it reaches
    // the bottom of the screen.
    float superviewBottomInset() const;

    const PLInputViewDelegate* m_delegate { nullptr };
    unsigned m_keyboardType { keyboardSystem };
    bool m_keepsPreModeTextViewWillEdited { true };
    UIView m_bgView;
    UITextView m_textView;
    UIButton m_emojiBtn;
    UIButton m_sendBtn;
    UIView m_bottomBGView;
    PLStickerKeyboardDelegate m_keyboardDelegate;
    std::unique_ptr<PLStickerKeyboard> m_stickerKeyboard;
};

} // namespace vorel

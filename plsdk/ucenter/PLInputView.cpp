// The comment bar: its layout, its growth with the text, its ride on the
// keyboard and the emoji keyboard's keys.
#include "plsdk/ucenter/PLInputView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewAnimation.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLEmojiPattern.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/Wtf8.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace vorel {

namespace {

constexpr float fontSize = 16;
constexpr float textMargin = 12.5f;
// The tab bar under a page shorter than the screen, and with a home indicator.
constexpr float tabBarHeight = 49;
constexpr float tabBarHeightWithHomeIndicator = 83;

UIFont textFont()
{
    return UIFont::systemFontOfSize(fontSize);
}

} // namespace

// Wires the bar's inputs to a few common paths. The send button and the emoji keyboard's send key
// both end in doSendBtnClick, emoji and delete keys edit the text view and then run
// textViewDidChange, and the system keyboard's notifications move the whole bar.
PLInputView::PLInputView(CGRect frame)
    : UIView(frame)
    , m_textView(bounds())
{
    VOREL_ASSERT_MAIN_THREAD();
    setBackgroundColor({ 1, 1, 1, 1 });
    m_bgView.setBackgroundColor(UIColorExtension::colorWithHexString("#f0f0f0"));
    // The style is a copy, so the changes take effect only once it is set back.
    CALayerStyle rounded = m_bgView.layer();
    rounded.cornerRadius = 3;
    rounded.masksToBounds = true;
    m_bgView.setLayer(rounded);

    m_textView.setDelegate(this);
    m_textView.setBackgroundColor({ 0, 0, 0, 0 });
    m_textView.setFont(textFont());
    m_textView.setScrollsToTop(false);
    m_textView.setReturnKeyType(UIReturnKeyType::Send);
    m_textView.setEnablesReturnKeyAutomatically(true);
    m_textView.setPlaceholder("请输入评论内容");
    m_textView.setPlaceholderColor(UIColorExtension::colorWithHexString("#B4B4B4"));
    // No inset of its own: the room above and below the text comes from textMargin alone.
    m_textView.setTextContainerInset({});

    m_emojiBtn.setImageForState(PLSDKResources::sdkImageNamed("pl_tab_emoji0.png"), UIControlStateNormal);
    m_emojiBtn.setTouchInsets({ -12, -20, -12, -20 });
    m_emojiBtn.setTouchUpInside([this](UIButton&) { toggleKeyboardDidClick(); });

    m_sendBtn.setTitle("发送");
    m_sendBtn.setTitleColor(UIColorExtension::colorWithHexString("#6137E7"));
    // The font stand-in has regular and bold only; medium reads as regular.
    m_sendBtn.setTitleFont(UIFont::systemFontOfSize(17));
    m_sendBtn.setTouchUpInside([this](UIButton&) { doSendBtnClick(); });

    m_bottomBGView.setBackgroundColor({ 1, 1, 1, 1 });

    m_keyboardDelegate.stickerKeyboardDidClickEmoji
        = [this](PLStickerKeyboard&, const PLEmoji& emoji) { stickerKeyboardDidClickEmoji(emoji); };
    m_keyboardDelegate.stickerKeyboardDidClickDeleteButton
        = [this](PLStickerKeyboard&) { stickerKeyboardDidClickDeleteButton(); };
    m_keyboardDelegate.stickerKeyboardDidClickSendButton = [this](PLStickerKeyboard&) { doSendBtnClick(); };

    // Added first so that the grey box lies behind the text view, whose background is clear.
    addSubview(&m_bgView);
    addSubview(&m_textView);
    addSubview(&m_emojiBtn);
    addSubview(&m_sendBtn);

    // The callbacks capture this bar, so the destructor removes them under the same observer key.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, UIKeyboard::willShowNotification, nullptr, [this](const Notification& note) {
        keyboardWillShow(UIKeyboard::endFrame(note.userInfo), UIKeyboard::animationDuration(note.userInfo));
    });
    center.addObserver(this, UIKeyboard::willHideNotification, nullptr,
        [this](const Notification& note) { keyboardWillHide(UIKeyboard::animationDuration(note.userInfo)); });
}

PLInputView::~PLInputView()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // A delete key still held down would go on calling back into the bar being destroyed.
    if (m_stickerKeyboard)
        m_stickerKeyboard->stopDeleteRepeat();
}

PLStickerKeyboard& PLInputView::stickerKeyboard()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Built on first use and then kept. Its width is the bar's width at that moment.
    if (!m_stickerKeyboard) {
        m_stickerKeyboard = std::make_unique<PLStickerKeyboard>();
        m_stickerKeyboard->setFrame({ 0, 0, frame().width, m_stickerKeyboard->heightThatFits() });
        m_stickerKeyboard->setDelegate(&m_keyboardDelegate);
    }
    return *m_stickerKeyboard;
}

float PLInputView::heightWithLine(unsigned lines) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const float line = std::ceil(textFont().lineHeight());
    return float(lines) * line + float(lines ? lines - 1 : 0) * lineSpacing;
}

float PLInputView::heightThatFits() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // Outside editing the bar has one fixed height, however long the text is.
    if (m_keepsPreModeTextViewWillEdited)
        return collapsedHeight;
    // The kit's text view draws its lines without the spacing between them,
    // and its content holds them alone: the text's height with the spacing is
    // that of as many lines.
    const UIEdgeInsets inset = m_textView.textContainerInset();
    const float content = m_textView.contentSize().height - inset.top - inset.bottom;
    // Content 58 high with lines of 19 gives 3.05, rounded to 3. Empty text counts as one line and
    // the bar stops growing at four. The lower bound of 1 on the line height prevents a division
    // by zero.
    const float lines = std::clamp(std::round(content / std::max(textFont().lineHeight(), 1.f)), 1.f, 4.f);
    return heightWithLine(unsigned(lines)) + 2 * textMargin;
}

std::string PLInputView::plainText() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_textView.plainTextForRange({ 0, m_textView.textLength() });
}

void PLInputView::clearText()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_textView.setText("");
    m_textView.setFont(textFont());
    if (isFirstResponder())
        resignFirstResponder();
}

void PLInputView::changeKeyboardTo(unsigned type)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Choosing the current keyboard again does nothing, which spares a reload of the input views.
    if (type == m_keyboardType)
        return;
    // Leaving the emoji keyboard with its delete key held must stop the repeat, as the key may not
    // see its release.
    if (m_keyboardType == keyboardEmoji && m_stickerKeyboard)
        m_stickerKeyboard->stopDeleteRepeat();
    if (type == keyboardEmoji) {
        m_emojiBtn.setImageForState(PLSDKResources::sdkImageNamed("pl_tab_emoji1.png"), UIControlStateNormal);
        m_textView.setInputView(&stickerKeyboard());
        m_textView.reloadInputViews();
    } else if (type == keyboardSystem) {
        m_emojiBtn.setImageForState(PLSDKResources::sdkImageNamed("pl_tab_emoji0.png"), UIControlStateNormal);
        m_textView.setInputView(nullptr);
        m_textView.reloadInputViews();
    } else if (type == keyboardNone) {
        // Only clears the custom keyboard, without a reload: the caller is about to give up focus,
        // and the next edit starts with the system keyboard.
        m_emojiBtn.setImageForState(PLSDKResources::sdkImageNamed("pl_tab_emoji0.png"), UIControlStateNormal);
        m_textView.setInputView(nullptr);
    }
    m_keyboardType = type;
}

void PLInputView::toggleKeyboardDidClick()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Focus comes first so that there is a keyboard to swap. From the system keyboard the button
    // goes to the emoji one; from emoji or none it goes to the system one.
    if (!m_textView.isFirstResponder())
        m_textView.becomeFirstResponder();
    changeKeyboardTo(m_keyboardType == keyboardSystem ? keyboardEmoji : keyboardSystem);
}

void PLInputView::doSendBtnClick()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The bar neither reads nor clears its text here; that is left to the delegate, and without a
    // callback the tap does nothing.
    if (m_delegate && m_delegate->inputViewDidClickSendButton)
        m_delegate->inputViewDidClickSendButton(*this);
}

bool PLInputView::resignFirstResponder()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Set before focus is given up, because the hide notification that follows measures the bar
    // with heightThatFits and must get the collapsed height.
    m_keepsPreModeTextViewWillEdited = true;
    changeKeyboardTo(keyboardNone);
    setNeedsLayout();
    return m_textView.resignFirstResponder();
}

void PLInputView::setFrameAnimated(CGRect frame, bool animated)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (frame == this->frame())
        return;
    // A changed height could leave the caret's line outside the visible part of the text.
    m_textView.scrollRangeToVisible(m_textView.selectedRange());
    moveTo(frame, animated ? animationDuration : 0);
}

void PLInputView::moveTo(CGRect frame, double duration)
{
    // Animation needs the SDK's run loop; before the SDK has started, or with no duration, the
    // frame is set at once.
    if (duration > 0 && PLSdkContext::isStarted()) {
        UIViewAnimation::animate(PLSdkContext::current().runLoop(), *this, duration, 0, { .frame = frame });
        return;
    }
    setFrame(frame);
}

void PLInputView::refreshTextUI()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Marked text is an input method's unfinished composition, and replacing the text would break
    // it off.
    if (m_textView.text().empty() || m_textView.hasMarkedText())
        return;
    // Caret and length are noted before the text is replaced, since the caret has to be worked out
    // again from them.
    const size_t oldCaret = m_textView.selectedRange().location;
    const size_t oldLength = m_textView.textLength();
    m_textView.setText(plainText());
    m_textView.setFont(textFont());
    m_textView.setTextColor(UIColorExtension::colorWithHexString("#3B3B3B"));
    m_textView.setSpacing(lineSpacing, m_textView.paragraphSpacing());
    const size_t newLength = m_textView.textLength();
    // Keeps the caret's distance from the end: at 5 of 10, with the text now 8 long, it moves to
    // 3. At 1 of 10 with 4 left the result would be negative, which unsigned numbers cannot hold,
    // so it goes to 0.
    const size_t caret = oldCaret + newLength >= oldLength ? oldCaret + newLength - oldLength : 0;
    m_textView.setSelectedRange({ caret, 0 });
}

CGRect PLInputView::frameSendBtn() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const float height = frame().height;
    // Measured from the bottom edge, so the button stays beside the last line as the bar grows. A
    // bar 375 wide and 50 high puts it at x 320, y 13.5.
    return { frame().width - 5 - 50, height - textMargin - 24, 50, 24 };
}

CGRect PLInputView::frameEmojiBtn() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const CGRect send = frameSendBtn();
    // Placed from the send button: with that at 320 this one starts at 291. The text view's width
    // depends on it in turn, so moving one moves the others.
    return { send.x - 5 - 24, send.y, 24, 24 };
}

CGRect PLInputView::frameTextView() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const float height = frame().height - 2 * textMargin;
    // With the emoji button at 291 the text is 271 wide and ends at 281, 10 short of it. A bar
    // lower than both margins, say 20, would give -5, so the full height is used instead.
    return { 10, textMargin, frameEmojiBtn().x - 20, height < 0 ? frame().height : height };
}

CGRect PLInputView::frameBgView() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return { 10, 5, frameTextView().width, frame().height - 10 };
}

void PLInputView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::setFrame(frame);
    const float screenHeight = UIScreen::mainScreen().bounds().height;
    const float bottom = frame.y + frame.height;
    // The white backing runs from the bar's lower edge to the screen's bottom and has to follow
    // each change of frame: a bar ending at 550 on a screen 812 high gets 262.
    m_bottomBGView.setFrame({ 0, bottom, frame.width, screenHeight - bottom });
    setNeedsLayout();
}

void PLInputView::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_sendBtn.setFrame(frameSendBtn());
    m_emojiBtn.setFrame(frameEmojiBtn());
    m_textView.setFrame(frameTextView());
    m_bgView.setFrame(frameBgView());
    // Comes after the frames so that the text is laid out again at its new width.
    refreshTextUI();
}

bool PLInputView::pointInside(CGPoint point) const
{
    VOREL_ASSERT_MAIN_THREAD();
    // While editing the bar takes every touch, to end editing on one outside it.
    return m_textView.isFirstResponder() || UIView::pointInside(point);
}

UIView* PLInputView::scrollStandIn(CGPoint point)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView* parent = superview();
    // Inside its own bounds the bar handles scrolling itself, and null says so.
    if (!parent || rectContainsPoint(bounds(), point))
        return nullptr;
    // A touch outside still ends editing and does nothing else, but the same
    // drag, and the wheel while the caret shows, move the list under it.
    // (Before, the bar kept them and the list stood still; pinned by
    // ScrollingHost.WithTheCommentBarsCaretShownTheWheelScrollsTheReviews.)
    const CGRect inRoot = convertRectToWindow({ point.x, point.y, 0, 0 });
    const std::vector<UIView*>& siblings = parent->subviews();
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    // Walks from the sibling just beneath the bar down to the lowest, so the topmost view under
    // the finger wins; views above the bar are skipped. The point goes through window coordinates
    // because each sibling has its own origin. If none is hit, the parent takes the scroll.
    for (auto below = std::make_reverse_iterator(self); below != siblings.rend(); ++below) {
        if (UIView* hit = (*below)->hitTest((*below)->convertPointFromRoot({ inRoot.x, inRoot.y })))
            return hit;
    }
    return parent;
}

void PLInputView::touchesBegan(const std::vector<UITouch>& touches)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The other half of pointInside: touches outside reach the bar while it is being edited, and
    // here they end editing and go no further.
    if (!touches.empty() && !rectContainsPoint(bounds(), touches.front().location)) {
        resignFirstResponder();
        return;
    }
    UIView::touchesBegan(touches);
}

void PLInputView::drawContent(cairo_t* cr, float) const
{
    VOREL_ASSERT_MAIN_THREAD();
    const UIColor line = UIColorExtension::colorWithHexString("#D2D2D2");
    // One device pixel in points, a third at scale 3. The bound keeps a scale of 0 from dividing.
    const float pixel = 1 / std::max(UIScreen::mainScreen().nativeScale(), 1.f);
    cairo_set_source_rgba(cr, line.red, line.green, line.blue, line.alpha);
    cairo_rectangle(cr, 0, 0, frame().width, pixel);
    cairo_fill(cr);
}

void PLInputView::stickerKeyboardDidClickEmoji(const PLEmoji& emoji)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (emoji.image.empty())
        return;
    m_textView.insertTextBackedRun(emoji.image, emoji.image);
    // Called directly so that the bar's growth and the delegate's notice follow an edit made in
    // code too.
    textViewDidChange(m_textView);
}

void PLInputView::stickerKeyboardDidClickDeleteButton()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The selection counts UTF-16 units, so the text is converted before it is searched. For one
    // letter and a two-unit emoji with the caret at 3, the range is 2 units from 1, and the emoji
    // goes whole.
    const auto range = PLEmojiPattern::deleteRange(utf16FromWtf8(m_textView.text()), m_textView.selectedRange());
    if (!range)
        return;
    m_textView.replaceRange(*range, {});
    textViewDidChange(m_textView);
}

void PLInputView::textViewDidChange(UITextView&)
{
    // Font and spacing are restored before measuring, because they change the content's height.
    refreshTextUI();
    const float height = heightThatFits();
    const CGRect old = frame();
    // The lower edge stays put and the bar grows upwards: at y 500 and 50 high, a new height of 75
    // moves it to y 475.
    setFrameAnimated({ old.x, old.y + old.height - height, old.width, height }, true);
    // While editing, the text view is resized at once and does not wait for the next layout pass.
    if (!m_keepsPreModeTextViewWillEdited)
        m_textView.setFrame(frameTextView());
    if (m_delegate && m_delegate->inputViewDidChange)
        m_delegate->inputViewDidChange(*this);
}

void PLInputView::textViewDidEndEditing(UITextView&)
{
    // Set here as well, since the text view can lose focus without passing through the bar's
    // resignFirstResponder.
    m_keepsPreModeTextViewWillEdited = true;
    if (UIView* parent = superview()) {
        const CGRect old = frame();
        // Back to the parent's bottom edge at the collapsed height, at once and above any home
        // indicator.
        setFrame(
            { old.x, parent->frame().height - collapsedHeight - superviewBottomInset(), old.width, collapsedHeight });
    }
    if (m_delegate && m_delegate->inputViewDidEndEditing)
        m_delegate->inputViewDidEndEditing(*this);
}

bool PLInputView::textViewShouldBeginEditing(UITextView&)
{
    // Cleared before the keyboard appears, so that keyboardWillShow measures the text and not the
    // collapsed bar.
    m_keepsPreModeTextViewWillEdited = false;
    if (m_delegate && m_delegate->inputViewShouldBeginEditing)
        return m_delegate->inputViewShouldBeginEditing(*this);
    return true;
}

bool PLInputView::textViewShouldChangeTextInRange(UITextView&, NSRange, std::string_view text)
{
    // The return key arrives as a lone line break and sends instead of being inserted. Longer text
    // with line breaks in it is let through.
    if (text != "\n")
        return true;
    doSendBtnClick();
    return false;
}

void PLInputView::keyboardWillShow(CGRect endFrame, double duration)
{
    UIView* parent = superview();
    if (!parent)
        return;
    if (!m_bottomBGView.superview()) {
        const auto& siblings = parent->subviews();
        const size_t index = size_t(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
        // Inserted at the bar's own index, it lands directly beneath the bar and covers what would
        // show between it and the keyboard.
        parent->insertSubviewAtIndex(&m_bottomBGView, index);
    }
    const float height = heightThatFits();
    const float parentHeight = parent->frame().height;
    float tabBar = 0;
    // The keyboard's height counts from the screen's bottom, but the bar is placed in a parent
    // that may end above a tab bar, so that height is added back. With a screen of 812, a parent
    // of 729, a keyboard of 336 and a bar of 50, y is 729 - 336 - 50 + 83 = 426, and the bar ends
    // at 476, where the keyboard starts.
    if (parentHeight != UIScreen::mainScreen().bounds().height)
        tabBar = UIApplication::sharedApplication().windowSafeAreaInsets().bottom > 0 ? tabBarHeightWithHomeIndicator
                                                                                      : tabBarHeight;
    const CGRect old = frame();
    moveTo({ old.x, parentHeight - endFrame.height - height + tabBar, old.width, height }, duration);
}

void PLInputView::keyboardWillHide(double duration)
{
    if (m_stickerKeyboard)
        m_stickerKeyboard->stopDeleteRepeat();
    UIView* parent = superview();
    if (!parent)
        return;
    // The backing is needed only above a keyboard, and keyboardWillShow puts it back.
    m_bottomBGView.removeFromSuperview();
    // Collapsed if the bar has given up focus, otherwise still as high as its text.
    const float height = heightThatFits();
    const CGRect old = frame();
    moveTo({ old.x, parent->frame().height - height - superviewBottomInset(), old.width, height }, duration);
}

float PLInputView::superviewBottomInset() const
{
    UIView* parent = superview();
    if (!parent)
        return 0;
    const CGRect inWindow = parent->convertRectToWindow(parent->bounds());
    // A parent that ends above the screen's bottom is already clear of the home indicator, so
    // adding the inset would lift the bar twice.
    if (inWindow.y + inWindow.height < UIScreen::mainScreen().bounds().height)
        return 0;
    return UIApplication::sharedApplication().windowSafeAreaInsets().bottom;
}

} // namespace vorel

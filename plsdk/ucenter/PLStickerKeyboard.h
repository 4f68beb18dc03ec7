// PLStickerKeyboard: the emoji keyboard that takes the system keyboard's
// place: paged grids of the built-in emoji (20 a page), a page indicator, a
// delete key and a send key. Only the page in focus and its neighbours
// exist; pages are recycled. A tap on an emoji or the delete key plays the
// input click and reaches the delegate, only when the delegate handles it.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIQueuingScrollView.h"
#include "plsdk/ucenter/PLEmoji.h"
#include "plsdk/ucenter/PLStickerPageView.h"

#include <functional>
#include <vector>

namespace vorel {

class PLStickerKeyboard;

// Each callback is optional: an unset one is a method the delegate lacks.
struct PLStickerKeyboardDelegate {
    std::function<void(PLStickerKeyboard&, const PLEmoji&)> stickerKeyboardDidClickEmoji;
    std::function<void(PLStickerKeyboard&)> stickerKeyboardDidClickDeleteButton;
    std::function<void(PLStickerKeyboard&)> stickerKeyboardDidClickSendButton;
};

class PLStickerKeyboard : public UIView, private UIQueuingScrollViewDelegate, private PLStickerPageViewDelegate {
public:
    PLStickerKeyboard();
    ~PLStickerKeyboard() override;

    // The delegate is borrowed; null: none.
    void setDelegate(const PLStickerKeyboardDelegate* delegate) { m_delegate = delegate; }
    // 211 plus the window's bottom safe-area inset.
    float heightThatFits() const;
    // Stops the delete key's repeat (the keyboard went away).
    void stopDeleteRepeat();

    const std::vector<PLEmoji>& emojis() const { return m_emojis; }
    size_t numberOfPages() const;
    UIQueuingScrollView& queuingScrollView() { return m_queuingScrollView; }
    UIPageControl& pageControl() { return m_pageControl; }
    UIButton& sendButton() { return m_sendButton; }
    UIView& bottomBGView() { return m_bottomBGView; }

    void sendAction();
    void layoutSubviews() override;
    void setFrame(CGRect frame) override;

private:
    std::unique_ptr<PLStickerPageView> pageViewForIndex(long index);
    std::unique_ptr<UIQueuingPageView> pageViewBefore(UIQueuingScrollView&, const UIQueuingPageView& page) override;
    std::unique_ptr<UIQueuingPageView> pageViewAfter(UIQueuingScrollView&, const UIQueuingPageView& page) override;
    void didChangeFocusedPage(UIQueuingScrollView&, UIQueuingPageView& page) override;
    void stickerPageViewDidClickEmoji(PLStickerPageView&, const PLEmoji& emoji) override;
    void stickerPageViewDidClickDeleteButton(PLStickerPageView&) override;

    const PLStickerKeyboardDelegate* m_delegate { nullptr };
    std::vector<PLEmoji> m_emojis;
    UIQueuingScrollView m_queuingScrollView;
    UIPageControl m_pageControl;
    UIView m_bottomBGView;
    UIButton m_sendButton;
};

} // namespace vorel

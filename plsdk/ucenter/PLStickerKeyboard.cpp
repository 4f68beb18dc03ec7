// The emoji keyboard's views, its page source and the reports of its keys.
#include "plsdk/ucenter/PLStickerKeyboard.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/ucenter/PLStickerDataManager.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

constexpr float scrollTop = 12;
constexpr float scrollHeight = 132;
constexpr float keyWidth = 50;
constexpr float keyHeight = 44;
// From the top: 12 to the pages, 132 of pages, 10 to the dots, 7 of dots, 6 free and 44 of send
// bar make 211, before the bottom safe area.
constexpr float baseHeight = 211;

float bottomInset()
{
    return UIApplication::sharedApplication().windowSafeAreaInsets().bottom;
}

} // namespace

PLStickerKeyboard::PLStickerKeyboard()
    : UIView(CGRect {})
    , m_emojis(PLStickerDataManager::sharedInstance().allEmojis())
{
    VOREL_ASSERT_MAIN_THREAD();
    setBackgroundColor(UIColorExtension::colorWithHexString("#F4F4F4"));
    // The delegate is set before the first page is displayed at the end, so the scroll view can
    // already ask for that page's neighbours.
    m_queuingScrollView.setQueuingDelegate(this);
    m_queuingScrollView.setPagePadding(0);
    m_queuingScrollView.setBounces(false);
    m_pageControl.setHidesForSinglePage(true);
    m_pageControl.setCurrentPageIndicatorTintColor(UIColorExtension::colorWithHexString("#F5A623"));
    m_pageControl.setPageIndicatorTintColor(UIColorExtension::colorWithHexString("#BCBCBC"));
    m_pageControl.setNumberOfPages(numberOfPages());
    m_bottomBGView.setBackgroundColor({ 1, 1, 1, 1 });
    m_sendButton.setTitle("发送");
    m_sendButton.setTitleColor(UIColorExtension::colorWithHexString("#2196F3"));
    m_sendButton.setHairline(UIButtonLinePosition::Top, UIColorExtension::colorWithHexString("#D1D1D1"));
    m_sendButton.setTouchUpInside([this](UIButton&) { sendAction(); });
    addSubview(&m_queuingScrollView);
    addSubview(&m_pageControl);
    addSubview(&m_bottomBGView);
    addSubview(&m_sendButton);
    m_queuingScrollView.displayPageView(pageViewForIndex(0));
}

PLStickerKeyboard::~PLStickerKeyboard() = default;

float PLStickerKeyboard::heightThatFits() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return baseHeight + bottomInset();
}

void PLStickerKeyboard::stopDeleteRepeat()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The cast holds because the pages handed to the scroll view come from pageViewForIndex(),
    // which makes them as PLStickerPageView.
    for (UIQueuingPageView* page : m_queuingScrollView.pages())
        static_cast<PLStickerPageView*>(page)->stopDeleteRepeat();
}

size_t PLStickerKeyboard::numberOfPages() const
{
    VOREL_ASSERT_MAIN_THREAD();
    // Rounds up so that a part-filled last page counts: were a page to hold 20, 37 emojis would
    // give 56 / 20 = 2.
    return (m_emojis.size() + PLStickerPageView::emojisPerPage - 1) / PLStickerPageView::emojisPerPage;
}

void PLStickerKeyboard::sendAction()
{
    VOREL_ASSERT_MAIN_THREAD();
    log(LogLevel::Debug, "发送点击");
    if (m_delegate && m_delegate->stickerKeyboardDidClickSendButton)
        m_delegate->stickerKeyboardDidClickSendButton(*this);
}

void PLStickerKeyboard::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIView::setFrame(frame);
    layoutSubviews();
}

void PLStickerKeyboard::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    const float width = frame().width;
    const float height = frame().height;
    const float pages = float(numberOfPages());
    m_queuingScrollView.setFrame({ 0, scrollTop, width, scrollHeight });
    m_queuingScrollView.setContentSize({ width * pages, scrollHeight });
    // A new width moves the start of the later pages, so the offset is set again to the focused
    // one: page index 2 at width 375 starts at 750.
    if (UIQueuingPageView* focused = m_queuingScrollView.focusedPage())
        m_queuingScrollView.setContentOffset({ float(focused->pageIndex()) * width, 0 });
    m_pageControl.setFrame({ 0, scrollTop + scrollHeight + 10, width, 7 });
    // With height 245 and a bottom inset of 34 the button starts at 245 - 44 - 34 = 167; the white
    // bar then reads that position and runs on through the inset to 245.
    m_sendButton.setFrame({ width - keyWidth, height - keyHeight - bottomInset(), keyWidth, keyHeight });
    m_bottomBGView.setFrame({ 0, m_sendButton.frame().y, width, keyHeight + bottomInset() });
}

std::unique_ptr<PLStickerPageView> PLStickerKeyboard::pageViewForIndex(long index)
{
    // An index before the first page or past the last yields null, which is how the two neighbour
    // queries report an end.
    if (index < 0 || size_t(index) >= numberOfPages())
        return nullptr;
    std::unique_ptr<PLStickerPageView> page;
    if (auto reused = m_queuingScrollView.dequeueReusablePageView(PLStickerPageView::reuseIdentifier))
        page.reset(static_cast<PLStickerPageView*>(reused.release()));
    else
        page = std::make_unique<PLStickerPageView>();
    // Set anew on a reused page too, which may come from another position. The page is given the
    // whole emoji list, so its index is set before it is configured.
    page->setDelegate(this);
    page->setPageIndex(size_t(index));
    page->configureWithEmojis(m_emojis);
    return page;
}

std::unique_ptr<UIQueuingPageView> PLStickerKeyboard::pageViewBefore(
    UIQueuingScrollView&, const UIQueuingPageView& page)
{
    // Converted to signed first, so the page before 0 is -1, which pageViewForIndex() rejects, and
    // not a huge unsigned number.
    return pageViewForIndex(long(page.pageIndex()) - 1);
}

std::unique_ptr<UIQueuingPageView> PLStickerKeyboard::pageViewAfter(UIQueuingScrollView&, const UIQueuingPageView& page)
{
    return pageViewForIndex(long(page.pageIndex()) + 1);
}

void PLStickerKeyboard::didChangeFocusedPage(UIQueuingScrollView&, UIQueuingPageView& page)
{
    m_pageControl.setCurrentPage(page.pageIndex());
}

void PLStickerKeyboard::stickerPageViewDidClickEmoji(PLStickerPageView&, const PLEmoji& emoji)
{
    // With nobody listening the key makes no click either.
    if (!m_delegate || !m_delegate->stickerKeyboardDidClickEmoji)
        return;
    UIDevice::currentDevice().playInputClick();
    m_delegate->stickerKeyboardDidClickEmoji(*this, emoji);
}

void PLStickerKeyboard::stickerPageViewDidClickDeleteButton(PLStickerPageView&)
{
    // As for an emoji key, the click is played before the report, and just when there is a
    // receiver.
    if (!m_delegate || !m_delegate->stickerKeyboardDidClickDeleteButton)
        return;
    UIDevice::currentDevice().playInputClick();
    m_delegate->stickerKeyboardDidClickDeleteButton(*this);
}

} // namespace vorel

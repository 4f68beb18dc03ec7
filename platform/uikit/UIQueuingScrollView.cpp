// The page queue: pages live in a map by index, at most the focused one and
// its two neighbours; pages out of reach wait for reuse off the tree.
#include "platform/uikit/UIQueuingScrollView.h"
#include "rt2/base/MainThread.h"

#include <cmath>

namespace vorel {

UIQueuingScrollView::UIQueuingScrollView(CGRect frame)
    : UIScrollView(frame)
{
    setPagingEnabled(true);
}

UIQueuingScrollView::~UIQueuingScrollView() = default;

void UIQueuingScrollView::setPagePadding(float padding)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_pagePadding = padding;
    for (auto& [index, page] : m_pages)
        placePage(*page);
}

std::unique_ptr<UIQueuingPageView> UIQueuingScrollView::dequeueReusablePageView(const std::string& identifier)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto found = m_reusable.find(identifier);
    if (found == m_reusable.end())
        return nullptr;
    std::unique_ptr<UIQueuingPageView> page = std::move(found->second);
    // Pages may share an identifier, so only the entry handed over is erased. The page still
    // carries its old index, which the caller must set before displayPageView().
    m_reusable.erase(found);
    return page;
}

void UIQueuingScrollView::displayPageView(std::unique_ptr<UIQueuingPageView> page)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!page)
        return;
    const size_t index = page->pageIndex();
    // A page already at this index goes to the reuse pool; otherwise the assignment in add() would
    // destroy it.
    if (auto old = m_pages.find(index); old != m_pages.end()) {
        old->second->removeFromSuperview();
        m_reusable.emplace(old->second->reuseIdentifier(), std::move(old->second));
        m_pages.erase(old);
    }
    add(std::move(page));
    m_focus = index;
    // setContentOffset() calls visibleAreaDidChange() before it returns. The flag makes that call
    // do nothing, so the focus change is handled once, below.
    m_refreshing = true;
    setContentOffset({ float(index) * frame().width, contentOffset().y });
    m_refreshing = false;
    refreshAround(index);
    if (m_queuingDelegate)
        m_queuingDelegate->didChangeFocusedPage(*this, *m_pages.at(index));
}

UIQueuingPageView* UIQueuingScrollView::focusedPage() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto found = m_pages.find(m_focus);
    return found == m_pages.end() ? nullptr : found->second.get();
}

std::vector<UIQueuingPageView*> UIQueuingScrollView::pages() const
{
    VOREL_ASSERT_MAIN_THREAD();
    std::vector<UIQueuingPageView*> pages;
    for (const auto& [index, page] : m_pages)
        pages.push_back(page.get());
    return pages;
}

void UIQueuingScrollView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Pages are sized from the bounds, so the base class takes the new frame first.
    UIScrollView::setFrame(frame);
    for (auto& [index, page] : m_pages)
        placePage(*page);
}

void UIQueuingScrollView::visibleAreaDidChange()
{
    if (m_refreshing || m_pages.empty() || frame().width <= 0)
        return;
    // The focus turns at half a page: at width 375, offset 180 rounds to page 0 and 200 to page 1.
    // A drag before the first page gives a negative position, which is held at 0 before the cast
    // to size_t.
    const float position = std::round(contentOffset().x / frame().width);
    const size_t focus = position > 0 ? size_t(position) : 0;
    // Focus moves only to a page that exists, since refreshAround() and the call below look it up
    // with at().
    if (focus == m_focus || !m_pages.count(focus))
        return;
    m_focus = focus;
    refreshAround(focus);
    if (m_queuingDelegate)
        m_queuingDelegate->didChangeFocusedPage(*this, *m_pages.at(focus));
}

void UIQueuingScrollView::placePage(UIQueuingPageView& page) const
{
    const CGRect box = bounds();
    // With a box 400 wide and a padding of 10, page 2 lies at x = 810 and is 380 wide.
    page.setFrame(
        { float(page.pageIndex()) * box.width + m_pagePadding, 0, box.width - 2 * m_pagePadding, box.height });
}

void UIQueuingScrollView::add(std::unique_ptr<UIQueuingPageView> page)
{
    placePage(*page);
    contentView().addSubview(page.get());
    // The index is read before the move empties `page`.
    const size_t index = page->pageIndex();
    m_pages[index] = std::move(page);
}

void UIQueuingScrollView::refreshAround(size_t focus)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        // Adding on the left avoids focus - 1, which would wrap at focus 0. Focus 3 keeps pages 2
        // to 4.
        if (it->first + 1 < focus || it->first > focus + 1) {
            it->second->removeFromSuperview();
            m_reusable.emplace(it->second->reuseIdentifier(), std::move(it->second));
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_queuingDelegate)
        return;
    // The focused page is never evicted above, and adding to the map does not move it, so the
    // reference holds through both delegate calls.
    const UIQueuingPageView& current = *m_pages.at(focus);
    if (focus > 0 && !m_pages.count(focus - 1)) {
        if (auto before = m_queuingDelegate->pageViewBefore(*this, current)) {
            // The index is set before add(), which uses it for both the frame and the map key; a
            // reused page would otherwise bring its old one.
            before->setPageIndex(focus - 1);
            add(std::move(before));
        }
    }
    if (!m_pages.count(focus + 1)) {
        if (auto after = m_queuingDelegate->pageViewAfter(*this, current)) {
            after->setPageIndex(focus + 1);
            add(std::move(after));
        }
    }
}

} // namespace vorel

// UIQueuingScrollView: a horizontally paging scroll view whose pages are
// views the delegate supplies. Only the page in focus and its neighbours
// exist: when the focus moves, the view asks the delegate for the pages
// before and after the new one and keeps the pages that fell out of reach
// for reuse, by their reuse identifier. Page i lies at x = i × the view's
// width, inset by the page padding on both sides.
// REQUIRES: main thread only. The delegate outlives its time as delegate.
#pragma once

#include "platform/uikit/UIScrollView.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class UIQueuingScrollView;

class UIQueuingPageView : public UIView {
public:
    explicit UIQueuingPageView(std::string reuseIdentifier)
        : m_reuseIdentifier(std::move(reuseIdentifier))
    {
    }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    size_t pageIndex() const { return m_pageIndex; }
    void setPageIndex(size_t index) { m_pageIndex = index; }

private:
    std::string m_reuseIdentifier;
    size_t m_pageIndex { 0 };
};

class UIQueuingScrollViewDelegate {
public:
    virtual ~UIQueuingScrollViewDelegate() = default;
    // The pages next to `page`; null when there is none.
    virtual std::unique_ptr<UIQueuingPageView> pageViewBefore(UIQueuingScrollView&, const UIQueuingPageView& page) = 0;
    virtual std::unique_ptr<UIQueuingPageView> pageViewAfter(UIQueuingScrollView&, const UIQueuingPageView& page) = 0;
    // The page in focus changed (also when a page is displayed).
    virtual void didChangeFocusedPage(UIQueuingScrollView&, UIQueuingPageView&) { }
};

class UIQueuingScrollView : public UIScrollView {
public:
    explicit UIQueuingScrollView(CGRect frame = {});
    ~UIQueuingScrollView() override;

    void setQueuingDelegate(UIQueuingScrollViewDelegate* delegate) { m_queuingDelegate = delegate; }
    float pagePadding() const { return m_pagePadding; }
    void setPagePadding(float padding);

    // A page kept for reuse under `identifier`, or null.
    std::unique_ptr<UIQueuingPageView> dequeueReusablePageView(const std::string& identifier);
    // Shows `page` (at its page index) in focus and loads its neighbours.
    void displayPageView(std::unique_ptr<UIQueuingPageView> page);
    // The page in focus; null before one is displayed.
    UIQueuingPageView* focusedPage() const;
    // The pages that exist now, in page order.
    std::vector<UIQueuingPageView*> pages() const;

    void setFrame(CGRect frame) override;

protected:
    void visibleAreaDidChange() override;

private:
    void placePage(UIQueuingPageView& page) const;
    void add(std::unique_ptr<UIQueuingPageView> page);
    // Keeps the focused page and its neighbours, loads missing neighbours.
    void refreshAround(size_t focus);

    UIQueuingScrollViewDelegate* m_queuingDelegate { nullptr };
    float m_pagePadding { 0 };
    std::map<size_t, std::unique_ptr<UIQueuingPageView>> m_pages;
    std::multimap<std::string, std::unique_ptr<UIQueuingPageView>> m_reusable;
    size_t m_focus { 0 };
    bool m_refreshing { false };
};

} // namespace vorel

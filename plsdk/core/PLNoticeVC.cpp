#include "plsdk/core/PLNoticeVC.h"

#include "platform/uikit/UIScreen.h"
#include "plsdk/core/PLDisplayText.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

void PLNoticeVC::loadView()
{
    ViewFromXib::registerClasses();
    std::string error = "no SDK bundle";
    if (auto bundle = PLSDKResources::sdkBundle()) {
        auto layout = UILayout::loadScene(*bundle / (std::string(storyboardName) + ".json"), "PLNoticeVC", this);
        if (layout)
            m_layout = std::move(*layout);
        else
            error = layout.status().message();
    }
    if (!m_layout) {
        log(LogLevel::Error, "PLNoticeVC: %s", error.c_str());
        m_textView = nullptr;
        m_scrollView = nullptr;
        return;
    }
    UIView* view = m_layout->lastTopLevelView();
    view->setFrame(UIScreen::mainScreen().bounds());
    // It covers whatever it is put on, through that view's changes of size.
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
    if (!m_textView)
        return;
    m_textView->setUserInteractionEnabled(false);
    // The text moves with the scroll view's content.
    if (m_scrollView && m_textView->superview() == m_scrollView)
        m_scrollView->contentView().addSubview(m_textView);
}

const UILayoutConnectionTable& PLNoticeVC::layoutConnections() const
{
    static const UILayoutConnections<PLNoticeVC> table { { { "textView", &PLNoticeVC::m_textView },
                                                             { "scrollView", &PLNoticeVC::m_scrollView } },
        { { "doClose", &PLNoticeVC::doClose } } };
    return table;
}

void PLNoticeVC::setText(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    view();
    if (!m_textView)
        return;
    // The notice comes from the server: cut before it is laid out.
    m_textView->setText(textForDisplay(text, maxNoticeCharacters));
    if (!m_scrollView)
        return;
    // The whole text is laid out in the scroll view's content, which scrolls
    // when it is longer than the box.
    const CGRect box = m_scrollView->bounds();
    m_textView->setFrame({ 0, 0, box.width, box.height });
    const float height = std::max(box.height, m_textView->contentSize().height);
    m_textView->setFrame({ 0, 0, box.width, height });
    m_scrollView->setContentSize({ box.width, height });
    m_scrollView->setContentOffset({ 0, 0 });
}

void PLNoticeVC::doClose()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_noticeHiddenBlock)
        m_noticeHiddenBlock(*this);
}

} // namespace vorel

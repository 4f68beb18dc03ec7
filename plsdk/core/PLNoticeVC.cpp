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
    std::string error;
    if (auto bundle = PLSDKResources::sdkBundle())
        m_layout = UILayout::loadScene(*bundle / (std::string(storyboardName) + ".json"), "PLNoticeVC", this, error);
    else
        error = "no SDK bundle";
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

void PLNoticeVC::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (name == "textView")
        m_textView = dynamic_cast<UITextView*>(&view);
    else if (name == "scrollView")
        m_scrollView = dynamic_cast<UIScrollView*>(&view);
}

std::function<void(UIButton&)> PLNoticeVC::action(const std::string& name)
{
    if (name != "doClose")
        return nullptr;
    return [this](UIButton&) { doClose(); };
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

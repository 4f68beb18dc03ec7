#include "plsdk/core/PLNoticeVC.h"

#include "platform/uikit/UIScreen.h"
#include "plsdk/core/PLDisplayText.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"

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
        return;
    }
    UIView* view = m_layout->lastTopLevelView();
    view->setFrame(UIScreen::mainScreen().bounds());
    setView(view);
    if (m_textView)
        m_textView->setUserInteractionEnabled(false);
}

void PLNoticeVC::setOutlet(const std::string& name, UIView& view)
{
    if (name == "textView")
        m_textView = dynamic_cast<UITextView*>(&view);
}

std::function<void(UIButton&)> PLNoticeVC::action(const std::string& name)
{
    if (name != "doClose")
        return nullptr;
    return [this](UIButton&) { doClose(); };
}

void PLNoticeVC::setText(const std::string& text)
{
    view();
    // The notice comes from the server: cut before it is laid out.
    if (m_textView)
        m_textView->setText(textForDisplay(text, maxNoticeCharacters));
}

void PLNoticeVC::doClose()
{
    if (m_noticeHiddenBlock)
        m_noticeHiddenBlock(*this);
}

} // namespace vorel

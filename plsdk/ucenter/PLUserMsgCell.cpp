#include "plsdk/ucenter/PLUserMsgCell.h"

#include "rt2/base/MainThread.h"

namespace vorel {

void PLUserMsgCell::setModel(PLUserMsgModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    if (m_nameL)
        m_nameL->setText(m_model.title);
    if (m_timeL)
        m_timeL->setText(m_model.addtime);
    if (m_showL)
        m_showL->setText(m_model.content);
    if (m_pointView)
        m_pointView->setHidden(m_model.isRead());
}

bool PLUserMsgCell::hasOutlet(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return name == "iconView" || name == "nameL" || name == "timeL" || name == "showL" || name == "pointView";
}

void PLUserMsgCell::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (name == "iconView")
        m_iconView = dynamic_cast<UIImageView*>(&view);
    else if (name == "nameL")
        m_nameL = dynamic_cast<UILabel*>(&view);
    else if (name == "timeL")
        m_timeL = dynamic_cast<UILabel*>(&view);
    else if (name == "showL")
        m_showL = dynamic_cast<UILabel*>(&view);
    else if (name == "pointView")
        m_pointView = &view;
}

} // namespace vorel

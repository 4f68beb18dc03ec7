/*
 * Shows a message through outlets that are connected by name from the nib. Setting a model stores
 * it and writes it at once to the outlets present.
 */
#include "plsdk/ucenter/PLUserMsgCell.h"

#include "rt2/base/MainThread.h"

namespace vorel {

void PLUserMsgCell::setModel(PLUserMsgModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    // An outlet that is still null is skipped and not filled later, so set the model after the nib
    // is connected.
    if (m_nameL)
        m_nameL->setText(m_model.title);
    if (m_timeL)
        m_timeL->setText(m_model.addtime);
    if (m_showL)
        m_showL->setText(m_model.content);
    if (m_pointView)
        m_pointView->setHidden(m_model.isRead());
}

const UILayoutConnectionTable& PLUserMsgCell::layoutConnections() const
{
    static const UILayoutConnections<PLUserMsgCell> table { { { "iconView", &PLUserMsgCell::m_iconView },
        { "nameL", &PLUserMsgCell::m_nameL }, { "timeL", &PLUserMsgCell::m_timeL },
        { "showL", &PLUserMsgCell::m_showL }, { "pointView", &PLUserMsgCell::m_pointView } } };
    return table;
}

} // namespace vorel

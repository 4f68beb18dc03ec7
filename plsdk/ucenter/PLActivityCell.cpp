#include "plsdk/ucenter/PLActivityCell.h"

#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void PLActivityCell::setDic(const JsonValue& row)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dic.CopyFrom(row, m_dic.GetAllocator());
    const JsonValue& dic = m_dic;
    if (m_tagL) {
        m_tagL->setText(replyTextOrEmpty(dic, "flag"));
        m_tagL->setBackgroundColor(UIColorExtension::colorWithHexString(replyTextOrEmpty(dic, "flag_color")));
    }
    if (m_nameL)
        m_nameL->setText(replyTextOrEmpty(dic, "post_title"));
    if (m_timeL)
        m_timeL->setText("发布时间：" + replyTextOrEmpty(dic, "post_date"));
    if (m_picView)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_picView, replyTextOrEmpty(dic, "pic1"), "");
}

void PLActivityCell::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell::layoutSubviews();
    if (m_bgView)
        UIViewExtension::setShadowWithRadius(*m_bgView, 10);
}

const UILayoutConnectionTable& PLActivityCell::layoutConnections() const
{
    static const UILayoutConnections<PLActivityCell> table { { { "bgView", &PLActivityCell::m_bgView },
        { "nameL", &PLActivityCell::m_nameL }, { "tagL", &PLActivityCell::m_tagL },
        { "timeL", &PLActivityCell::m_timeL }, { "picView", &PLActivityCell::m_picView } } };
    return table;
}

} // namespace vorel

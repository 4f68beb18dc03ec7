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

bool PLActivityCell::hasOutlet(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return name == "bgView" || name == "nameL" || name == "tagL" || name == "timeL" || name == "picView";
}

void PLActivityCell::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (name == "bgView")
        m_bgView = &view;
    else if (name == "nameL")
        m_nameL = dynamic_cast<UILabel*>(&view);
    else if (name == "tagL")
        m_tagL = dynamic_cast<UILabel*>(&view);
    else if (name == "timeL")
        m_timeL = dynamic_cast<UILabel*>(&view);
    else if (name == "picView")
        m_picView = dynamic_cast<UIImageView*>(&view);
}

} // namespace vorel

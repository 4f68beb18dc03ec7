#include "plsdk/ucenter/PLSuBillCell.h"

#include "plsdk/core/PLReplyFields.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void PLSuBillCell::setDic(const JsonValue& dic)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dic.CopyFrom(dic, m_dic.GetAllocator());
    if (m_timeL)
        m_timeL->setText(replyTextOrEmpty(m_dic, "time"));
    if (m_extL)
        m_extL->setText(replyTextOrEmpty(m_dic, "remark"));
}

void PLSuBillCell::setIsGet(bool isGet)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_isGet = isGet;
    if (m_numL)
        m_numL->setText(std::string(isGet ? "+" : "-") + replyTextOrEmpty(m_dic, "money"));
}

bool PLSuBillCell::hasOutlet(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return name == "timeL" || name == "numL" || name == "extL";
}

void PLSuBillCell::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto* label = dynamic_cast<UILabel*>(&view);
    if (name == "timeL")
        m_timeL = label;
    else if (name == "numL")
        m_numL = label;
    else if (name == "extL")
        m_extL = label;
}

} // namespace vorel

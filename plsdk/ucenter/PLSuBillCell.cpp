/*
 * Shows one bill record. The amount needs both the record and the tab's direction, so it is
 * written by setIsGet() and not by setDic().
 */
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

// Call it after setDic(), also when a cell is reused: it reads "money" from the stored row. A "30"
// becomes "+30" for income and "-30" for spending.
void PLSuBillCell::setIsGet(bool isGet)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_isGet = isGet;
    if (m_numL)
        m_numL->setText(std::string(isGet ? "+" : "-") + replyTextOrEmpty(m_dic, "money"));
}

const UILayoutConnectionTable& PLSuBillCell::layoutConnections() const
{
    static const UILayoutConnections<PLSuBillCell> table { { { "timeL", &PLSuBillCell::m_timeL },
        { "numL", &PLSuBillCell::m_numL }, { "extL", &PLSuBillCell::m_extL } } };
    return table;
}

} // namespace vorel

/*
 * Fills a table row from one article's dictionary and connects the nib's views to the cell's
 * fields. The cell works on its own copy of the dictionary, and views the nib did not connect are
 * skipped.
 */
#include "plsdk/ucenter/PLStrategyCell.h"

#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void PLStrategyCell::setDic(const JsonValue& dic)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Copied with m_dic's own allocator, so the cell does not depend on the caller's document
    // staying alive.
    m_dic.CopyFrom(dic, m_dic.GetAllocator());
    if (m_nameL)
        m_nameL->setText(replyTextOrEmpty(m_dic, "post_title"));
    if (m_timeL)
        m_timeL->setText("发布时间：" + replyTextOrEmpty(m_dic, "post_date"));
    if (m_picView)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_picView, replyTextOrEmpty(m_dic, "pic1"), "");
}

void PLStrategyCell::layoutSubviews()
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell::layoutSubviews();
    // Applied on every layout pass, after the base has laid the cell out.
    if (m_bgView)
        UIViewExtension::setShadowWithRadius(*m_bgView, shadowRadius);
}

const UILayoutConnectionTable& PLStrategyCell::layoutConnections() const
{
    static const UILayoutConnections<PLStrategyCell> table { { { "bgView", &PLStrategyCell::m_bgView },
        { "nameL", &PLStrategyCell::m_nameL }, { "timeL", &PLStrategyCell::m_timeL },
        { "picView", &PLStrategyCell::m_picView } } };
    return table;
}

} // namespace vorel

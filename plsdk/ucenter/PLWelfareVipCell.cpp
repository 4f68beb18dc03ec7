/*
 * Fills and styles one two-column table row. Both setters record their argument in the cell, then
 * look the labels up by tag again, and a label that is not found is passed over. One sets only
 * texts and the other only colours and font, so they may run in either order.
 */
#include "plsdk/ucenter/PLWelfareVipCell.h"

#include "plsdk/core/PLReplyFields.h"
#include "plsdk/core/UIColorExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UILabel* PLWelfareVipCell::label(int64_t tag)
{
    // The cast gives null for a view that is not a UILabel, hence the checks in both setters.
    return dynamic_cast<UILabel*>(contentView().viewWithTag(tag));
}

void PLWelfareVipCell::setDic(const JsonValue& row)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_dic.CopyFrom(row, m_dic.GetAllocator());
    if (UILabel* level = levelLabel())
        level->setText(replyTextOrEmpty(m_dic, "item1"));
    if (UILabel* amount = amountLabel())
        amount->setText(replyTextOrEmpty(m_dic, "item2"));
}

void PLWelfareVipCell::setIsFirst(bool isFirst)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_isFirst = isFirst;
    const UIColor background = UIColorExtension::colorWithHexString(isFirst ? "#E2EAFD" : "#F2F3F1");
    const UIColor text = UIColorExtension::colorWithHexString(isFirst ? "#4816CA" : "#666666");
    // The UI kit's fonts have no semibold weight: bold is the nearest.
    const UIFont font = isFirst ? UIFont::boldSystemFontOfSize(16) : UIFont::systemFontOfSize(16);
    for (UILabel* label : { levelLabel(), amountLabel() }) {
        if (!label)
            continue;
        label->setBackgroundColor(background);
        label->setTextColor(text);
        label->setFont(font);
    }
}

} // namespace vorel

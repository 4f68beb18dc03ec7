// PLWelfareVipCell: a row of the welfare page's VIP table (nib
// "PLWelfareVipCell"): a level and the amount to recharge for it, in the
// labels tagged 10 and 11; the first row is the table's header.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"

namespace vorel {

class PLWelfareVipCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLWelfareVipCell";
    static constexpr int64_t levelTag = 10;
    static constexpr int64_t amountTag = 11;

    using UITableViewCell::UITableViewCell;

    const JsonDocument& dic() const { return m_dic; }
    // Shows "item1" and "item2".
    void setDic(const JsonValue& row);
    bool isFirst() const { return m_isFirst; }
    // Styles the row as the header (true) or as a level.
    void setIsFirst(bool isFirst);

    UILabel* levelLabel() { return label(levelTag); }
    UILabel* amountLabel() { return label(amountTag); }

private:
    UILabel* label(int64_t tag);

    JsonDocument m_dic;
    bool m_isFirst { false };
};

} // namespace vorel

// PLSuBillCell: a row of the bill screen (nib "PLSuBillCell"): the record's
// time, remark and amount, signed "+" on the income tab and "-" on spending.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"

namespace vorel {

class PLSuBillCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLSuBillCell";

    using UITableViewCell::UITableViewCell;

    // The row dictionary; copied.
    void setDic(const JsonValue& dic);
    void setIsGet(bool isGet);
    bool isGet() const { return m_isGet; }

    UILabel* timeL() const { return m_timeL; }
    UILabel* numL() const { return m_numL; }
    UILabel* extL() const { return m_extL; }

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    JsonDocument m_dic;
    bool m_isGet { false };
    UILabel* m_timeL { nullptr };
    UILabel* m_numL { nullptr };
    UILabel* m_extL { nullptr };
};

} // namespace vorel

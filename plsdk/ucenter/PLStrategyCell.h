// PLStrategyCell: a strategy article (nib "PLStrategyCell"): a shadowed card
// with the article's picture, title and publishing date.
// REQUIRES: main thread only; the SDK started (web images).
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"

namespace vorel {

class PLStrategyCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLStrategyCell";
    static constexpr float shadowRadius = 10;

    using UITableViewCell::UITableViewCell;

    const JsonDocument& dic() const { return m_dic; }
    // The row dictionary; copied.
    void setDic(const JsonValue& dic);

    UIView* bgView() const { return m_bgView; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* timeL() const { return m_timeL; }
    UIImageView* picView() const { return m_picView; }

    void layoutSubviews() override;
    const UILayoutConnectionTable& layoutConnections() const override;

private:
    JsonDocument m_dic;
    UIView* m_bgView { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_timeL { nullptr };
    UIImageView* m_picView { nullptr };
};

} // namespace vorel

// PLCouponsCell: one coupon's row in the coupon picker, from the SDK bundle's
// layout "PLCouponsCell": its title, value, minimum amount, validity, a tag
// ("专用券" for a coupon tied to one game, else "通用券") and the button that
// picks it, enabled only for a coupon usable on this order. The row's card
// spans the row's width whatever the picker's width, its button at its right.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "plsdk/pay/PLCouponsModel.h"

#include <functional>

namespace vorel {

class PLCouponsCell : public UITableViewCell {
public:
    static constexpr const char* reuseIdentifier = "PLCouponsCell";

    PLCouponsCell();

    const PLCouponsModel& model() const { return m_model; }
    void setModel(PLCouponsModel model);
    void setCouponsBlock(std::function<void(const PLCouponsModel&)> block) { m_couponsBlock = std::move(block); }
    // The button's action: hands the row's coupon to couponsBlock.
    void btnClick();

    UIButton* btn() const { return m_btn; }

    const UILayoutConnectionTable& layoutConnections() const override;
    void awakeFromNib() override;

private:
    UILabel* m_nameL { nullptr };
    UILabel* m_couponsL { nullptr };
    UILabel* m_moneyL { nullptr };
    UILabel* m_timeL { nullptr };
    UILabel* m_showL { nullptr };
    UIButton* m_btn { nullptr };
    UIView* m_bgView { nullptr };
    PLCouponsModel m_model;
    std::function<void(const PLCouponsModel&)> m_couponsBlock;
};

} // namespace vorel

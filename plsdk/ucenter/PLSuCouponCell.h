// PLSuCouponCell: a coupon card of the coupon centre (nib "PLSuCouponCell"):
// amount, least spend, the game and the validity on a stretched card picture.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "plsdk/ucenter/PLSuCouponModel.h"

namespace vorel {

class PLSuCouponCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLSuCouponCell";

    using UITableViewCell::UITableViewCell;

    const PLSuCouponModel& model() const { return m_model; }
    void setModel(PLSuCouponModel model);

    UIImageView* bgPic() const { return m_bgPic; }
    UILabel* moneyL() const { return m_moneyL; }
    UILabel* manL() const { return m_manL; }
    UILabel* showL() const { return m_showL; }
    UILabel* timeL() const { return m_timeL; }

    const UILayoutConnectionTable& layoutConnections() const override;
    void awakeFromNib() override;

private:
    PLSuCouponModel m_model;
    UIImageView* m_bgPic { nullptr };
    UILabel* m_moneyL { nullptr };
    UILabel* m_manL { nullptr };
    UILabel* m_showL { nullptr };
    UILabel* m_timeL { nullptr };
};

} // namespace vorel

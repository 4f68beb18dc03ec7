// PLSuMyCouponCell: a coupon card of the player's own coupons (nib
// "PLSuMyCouponCell"): amount with a larger "¥", least spend, rule, game and
// expiry, on the card picture of its tab (usable or not).
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "plsdk/ucenter/PLSuCouponModel.h"

#include <memory>

namespace vorel {

class PLSuMyCouponCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLSuMyCouponCell";

    explicit PLSuMyCouponCell(std::string reuseIdentifier = {});

    const PLSuCouponModel& model() const { return m_model; }
    void setModel(PLSuCouponModel model);
    const std::string& status() const { return m_status; }
    // "1" (usable) shows image1, anything reading false image0.
    void setStatus(std::string status);

    // The two card pictures, stretched in their middle.
    const std::shared_ptr<const UIImage>& image0() const { return m_image0; }
    const std::shared_ptr<const UIImage>& image1() const { return m_image1; }

    UIImageView* bgPic() const { return m_bgPic; }
    UILabel* moneyL() const { return m_moneyL; }
    UILabel* manL() const { return m_manL; }
    UILabel* showL() const { return m_showL; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* timeL() const { return m_timeL; }

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    PLSuCouponModel m_model;
    std::string m_status;
    std::shared_ptr<const UIImage> m_image0;
    std::shared_ptr<const UIImage> m_image1;
    UIImageView* m_bgPic { nullptr };
    UILabel* m_moneyL { nullptr };
    UILabel* m_manL { nullptr };
    UILabel* m_showL { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_timeL { nullptr };
};

} // namespace vorel

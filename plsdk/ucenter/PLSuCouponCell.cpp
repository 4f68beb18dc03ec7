#include "plsdk/ucenter/PLSuCouponCell.h"

#include "plsdk/core/PLSDKResources.h"
#include "rt2/base/MainThread.h"

namespace vorel {

void PLSuCouponCell::setModel(PLSuCouponModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    if (m_moneyL)
        m_moneyL->setText(m_model.coupon_money);
    if (m_manL)
        m_manL->setText("满" + m_model.pay_money + "元可用");
    if (m_showL)
        m_showL->setText("适用于《" + m_model.gamename + "》");
    if (m_timeL)
        m_timeL->setText(m_model.time);
}

bool PLSuCouponCell::hasOutlet(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return name == "bgPic" || name == "moneyL" || name == "manL" || name == "showL" || name == "timeL";
}

void PLSuCouponCell::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (name == "bgPic") {
        m_bgPic = dynamic_cast<UIImageView*>(&view);
        // The card's ends keep their size; its middle stretches.
        if (auto image = PLSDKResources::sdkImageNamed("pl_su_couponCellBg.png"); image && m_bgPic)
            m_bgPic->setImage(image->resizableImageWithCapInsets({ 0, 36, 0, 179 }));
    } else if (name == "moneyL") {
        m_moneyL = dynamic_cast<UILabel*>(&view);
    } else if (name == "manL") {
        m_manL = dynamic_cast<UILabel*>(&view);
    } else if (name == "showL") {
        m_showL = dynamic_cast<UILabel*>(&view);
    } else if (name == "timeL") {
        m_timeL = dynamic_cast<UILabel*>(&view);
    }
}

} // namespace vorel

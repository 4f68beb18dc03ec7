/*
 * Fills one coupon card from a model: the layout table ties the nib's named views to the pointers,
 * awakeFromNib sets the stretched background, and setModel writes the texts into whichever labels
 * are connected.
 */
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
    // A pay_money of "100" gives "满100元可用". The text is built from m_model because the parameter
    // has already been moved from.
    if (m_manL)
        m_manL->setText("满" + m_model.pay_money + "元可用");
    if (m_showL)
        m_showL->setText("适用于《" + m_model.gamename + "》");
    if (m_timeL)
        m_timeL->setText(m_model.time);
}

const UILayoutConnectionTable& PLSuCouponCell::layoutConnections() const
{
    static const UILayoutConnections<PLSuCouponCell> table { { { "bgPic", &PLSuCouponCell::m_bgPic },
        { "moneyL", &PLSuCouponCell::m_moneyL }, { "manL", &PLSuCouponCell::m_manL },
        { "showL", &PLSuCouponCell::m_showL }, { "timeL", &PLSuCouponCell::m_timeL } } };
    return table;
}

void PLSuCouponCell::awakeFromNib()
{
    // The card's ends keep their size; its middle stretches.
    if (auto image = PLSDKResources::sdkImageNamed("pl_su_couponCellBg.png"); image && m_bgPic)
        m_bgPic->setImage(image->resizableImageWithCapInsets({ 0, 36, 0, 179 }));
}

} // namespace vorel

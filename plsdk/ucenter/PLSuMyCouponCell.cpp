/*
 * Fills a card of the player's own coupons. The constructor loads both background pictures,
 * setModel writes the texts, and setStatus picks the picture. The two setters are independent, so
 * a reused cell needs both calls to change its texts and its background.
 */
#include "plsdk/ucenter/PLSuMyCouponCell.h"

#include "plsdk/core/NSStringURLEncode.h"
#include "plsdk/core/PLSDKResources.h"
#include "plsdk/ucenter/PLModelMapper.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

// Keeps 226 at the left and 18 at the right unstretched: on a card 300 wide, the middle 56
// stretches. A picture that is not found gives null.
std::shared_ptr<const UIImage> cardPicture(const char* name)
{
    auto image = PLSDKResources::sdkImageNamed(name);
    return image ? image->resizableImageWithCapInsets({ 0, 226, 0, 18 }) : nullptr;
}

} // namespace

PLSuMyCouponCell::PLSuMyCouponCell(std::string reuseIdentifier)
    : UITableViewCell(std::move(reuseIdentifier))
    , m_image0(cardPicture("pl_tab_myCouponBg0.png"))
    , m_image1(cardPicture("pl_tab_myCouponBg1.png"))
{
    VOREL_ASSERT_MAIN_THREAD();
}

void PLSuMyCouponCell::setModel(PLSuCouponModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    if (m_moneyL) {
        // The ¥ sign larger than the amount.
        m_moneyL->setAttributedText(getPriceAttributeFirstFont(
            "¥" + m_model.coupon_money, UIFont::systemFontOfSize(20), m_moneyL->textColor()));
    }
    if (m_manL)
        m_manL->setText("满" + m_model.pay_money + "可用");
    // With pay_money "100" and coupon_money "20", this label reads "满100减20" and the one above
    // "满100可用".
    if (m_showL)
        m_showL->setText("满" + m_model.pay_money + "减" + m_model.coupon_money);
    if (m_nameL)
        m_nameL->setText(m_model.gamename + "可用");
    if (m_timeL)
        m_timeL->setText(m_model.end_time + "到期");
}

void PLSuMyCouponCell::setStatus(std::string status)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_status = std::move(status);
    // The status is stored even when the picture view is not connected, but it is not applied
    // later by itself.
    if (m_bgPic)
        m_bgPic->setImage(textBoolValue(m_status) ? m_image1 : m_image0);
}

const UILayoutConnectionTable& PLSuMyCouponCell::layoutConnections() const
{
    static const UILayoutConnections<PLSuMyCouponCell> table { { { "bgPic", &PLSuMyCouponCell::m_bgPic },
        { "moneyL", &PLSuMyCouponCell::m_moneyL }, { "manL", &PLSuMyCouponCell::m_manL },
        { "showL", &PLSuMyCouponCell::m_showL }, { "nameL", &PLSuMyCouponCell::m_nameL },
        { "timeL", &PLSuMyCouponCell::m_timeL } } };
    return table;
}

} // namespace vorel

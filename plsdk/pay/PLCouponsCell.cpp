#include "plsdk/pay/PLCouponsCell.h"

#include "plsdk/core/UIButtonExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

constexpr UIColor rgb(int red, int green, int blue)
{
    return { red / 255.0f, green / 255.0f, blue / 255.0f, 1 };
}

} // namespace

PLCouponsCell::PLCouponsCell()
    : UITableViewCell(reuseIdentifier)
{
    VOREL_ASSERT_MAIN_THREAD();
    setBackgroundColor(UIColor::clearColor());
}

void PLCouponsCell::setModel(PLCouponsModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    if (m_btn) {
        m_btn->setEnabled(m_model.isUsable());
        m_btn->setBackgroundColor(rgb(40, 144, 249));
    }
    if (m_nameL)
        m_nameL->setText(m_model.coupon_name);
    if (m_couponsL)
        m_couponsL->setText(m_model.coupon_money + "元");
    if (m_moneyL)
        m_moneyL->setText("满" + m_model.pay_money + "元可用");
    if (m_timeL)
        m_timeL->setText("有效期:" + m_model.av_time);
    if (m_showL)
        m_showL->setText(m_model.isForOneGame() ? "专用券" : "通用券");
}

void PLCouponsCell::btnClick()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A disabled button takes no tap; this keeps a coupon that cannot be
    // used from being picked by any other road.
    if (!m_model.isUsable() || !m_couponsBlock)
        return;
    const auto block = m_couponsBlock;
    block(m_model);
}

const UILayoutConnectionTable& PLCouponsCell::layoutConnections() const
{
    static const UILayoutConnections<PLCouponsCell> table {
        { { "nameL", &PLCouponsCell::m_nameL }, { "couponsL", &PLCouponsCell::m_couponsL },
            { "moneyL", &PLCouponsCell::m_moneyL }, { "timeL", &PLCouponsCell::m_timeL },
            { "showL", &PLCouponsCell::m_showL }, { "btn", &PLCouponsCell::m_btn },
            { "bgView", &PLCouponsCell::m_bgView } },
        { { "btnClick", &PLCouponsCell::btnClick } }
    };
    return table;
}

void PLCouponsCell::awakeFromNib()
{
    // The row follows the picker's width: the card and the texts on it
    // stretch, the button keeps to the card's right edge.
    for (UIView* stretched : { m_bgView, static_cast<UIView*>(m_nameL), static_cast<UIView*>(m_timeL) }) {
        if (stretched)
            stretched->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    }
    if (m_btn)
        m_btn->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    // The outlets' look, once the layout has filled them.
    if (m_bgView)
        UIViewExtension::setLayerCornerRadius(*m_bgView, 5);
    if (!m_btn)
        return;
    UIViewExtension::setLayerCornerRadius(*m_btn, 5);
    UIButtonExtension::setBackgroundColorForState(*m_btn, rgb(48, 146, 246), UIControlStateNormal);
    UIButtonExtension::setBackgroundColorForState(*m_btn, rgb(170, 170, 170), UIControlStateDisabled);
}

} // namespace vorel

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

bool PLCouponsCell::hasOutlet(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const char* outlet : { "nameL", "couponsL", "moneyL", "timeL", "showL", "btn", "bgView" }) {
        if (name == outlet)
            return true;
    }
    return false;
}

void PLCouponsCell::setOutlet(const std::string& name, UIView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Each outlet gets its look as it arrives from the layout.
    if (name == "nameL") {
        m_nameL = dynamic_cast<UILabel*>(&view);
    } else if (name == "couponsL") {
        m_couponsL = dynamic_cast<UILabel*>(&view);
    } else if (name == "moneyL") {
        m_moneyL = dynamic_cast<UILabel*>(&view);
    } else if (name == "timeL") {
        m_timeL = dynamic_cast<UILabel*>(&view);
    } else if (name == "showL") {
        m_showL = dynamic_cast<UILabel*>(&view);
    } else if (name == "bgView") {
        m_bgView = &view;
        UIViewExtension::setLayerCornerRadius(view, 5);
    } else if (name == "btn") {
        m_btn = dynamic_cast<UIButton*>(&view);
        if (!m_btn)
            return;
        UIViewExtension::setLayerCornerRadius(*m_btn, 5);
        UIButtonExtension::setBackgroundColorForState(*m_btn, rgb(48, 146, 246), UIControlStateNormal);
        UIButtonExtension::setBackgroundColorForState(*m_btn, rgb(170, 170, 170), UIControlStateDisabled);
    }
}

std::function<void(UIButton&)> PLCouponsCell::action(const std::string& name)
{
    if (name == "btnClick")
        return [this](UIButton&) { btnClick(); };
    return nullptr;
}

} // namespace vorel

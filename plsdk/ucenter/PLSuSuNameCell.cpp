/*
 * Shows one sub-account as a card that opens and closes. Both setModel() and a tap go through
 * setBtnIsShow(), which sets the arrow, the spacing and the details together and ends in
 * fitCard(). A new frame also leads to fitCard(), so the card follows the cell's height.
 */
#include "plsdk/ucenter/PLSuSuNameCell.h"

#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/UIColorExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

constexpr float cardMargin = 5;

// `image` turned a quarter turn clockwise.
std::shared_ptr<const UIImage> turnedClockwise(const UIImage& image)
{
    // Pixels are handled as 4 bytes each, row after row without padding.
    const int width = image.width(), height = image.height();
    std::vector<uint8_t> turned(image.pixels().size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // (x, y) lands at (height - 1 - y, x) of the turned image, which is `height` wide.
            const size_t from = (size_t(y) * size_t(width) + size_t(x)) * 4;
            // In an image 3 wide and 2 high, pixel (0, 0) lands at (1, 0) of the 2-wide result, so
            // at byte (0 * 2 + 1) * 4 = 4.
            const size_t to = (size_t(x) * size_t(height) + size_t(height - 1 - y)) * 4;
            std::copy_n(&image.pixels()[from], 4, &turned[to]);
        }
    }
    // Width and height change places: 3 by 2 becomes 2 by 3.
    return std::make_shared<const UIImage>(height, width, std::move(turned));
}

} // namespace

void PLSuSuNameCell::setModel(PLSuSubNameModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    if (m_nameL)
        m_nameL->setText(m_model.nickname);
    if (m_lastL)
        m_lastL->setHidden(!m_model.isLast());
    if (m_roleL)
        m_roleL->setText("角色名：" + m_model.rolename);
    if (m_levelL)
        m_levelL->setText("等级：" + m_model.rolelevel);
    if (m_serverL)
        m_serverL->setText("区服：" + m_model.zonename);
    setBtnIsShow(m_model.isShow);
}

void PLSuSuNameCell::setBtnIsShow(bool isShow)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_btn)
        m_btn->setSelected(isShow);
    // The open card keeps more room under the button for the details. The new constant takes
    // effect when fitCard() applies it.
    if (m_btnBottom)
        m_btnBottom->constant = isShow ? 40 : 10;
    if (m_titlesView)
        m_titlesView->setHidden(!isShow);
    fitCard();
}

void PLSuSuNameCell::doBtnClick(UIButton& button)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The button's selected state is what is toggled; the views and then the model are brought
    // into line with it.
    button.setSelected(!button.isSelected());
    setBtnIsShow(button.isSelected());
    m_model.isShow = button.isSelected();
    // Called last, so the views and the cell's model already hold the new state. It receives the
    // index path, not the state itself.
    if (m_doRefreshBlock)
        m_doRefreshBlock(m_indexPath);
}

void PLSuSuNameCell::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UITableViewCell::setFrame(frame);
    fitCard();
}

void PLSuSuNameCell::fitCard()
{
    // The card leaves 5 points above and below: a cell 100 high gives 90, and one under 10 high
    // gives 0.
    if (m_bgView)
        UIViewExtension::setHeight(*m_bgView, std::max(0.f, frame().height - 2 * cardMargin));
    // Applied after the card has its new height, so the button is placed against the current size.
    if (m_btnBottom)
        m_btnBottom->apply();
}

const UILayoutConnectionTable& PLSuSuNameCell::layoutConnections() const
{
    static const UILayoutConnections<PLSuSuNameCell> table {
        { { "titlesView", &PLSuSuNameCell::m_titlesView }, { "nameL", &PLSuSuNameCell::m_nameL },
            { "lastL", &PLSuSuNameCell::m_lastL }, { "roleL", &PLSuSuNameCell::m_roleL },
            { "levelL", &PLSuSuNameCell::m_levelL }, { "serverL", &PLSuSuNameCell::m_serverL },
            { "bgView", &PLSuSuNameCell::m_bgView }, { "btn", &PLSuSuNameCell::m_btn } },
        { { "doBtnClick:", &PLSuSuNameCell::doBtnClick } }, { { "btnBottom", &PLSuSuNameCell::m_btnBottom } }
    };
    return table;
}

void PLSuSuNameCell::awakeFromNib()
{
    if (m_bgView)
        UIViewExtension::setLayerBorderWidthBorderColor(*m_bgView, 1, UIColorExtension::colorWithHexString("#6137E7"));
    // The closed arrow image is turned for the selected state, so no second picture is needed; if
    // it cannot be loaded, the button stays as the nib made it.
    if (auto arrow = PLSDKResources::sdkImageNamed("pl_login_subArrow.png"); arrow && m_btn)
        m_btn->setImageForState(turnedClockwise(*arrow), UIControlStateSelected);
}

} // namespace vorel

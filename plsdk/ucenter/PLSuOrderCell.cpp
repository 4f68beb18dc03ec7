/*
 * Fills a booking-list cell from its model, skipping views the nib did not connect. Optional
 * labels are set in both directions, shown with text or emptied and hidden, so a cell filled again
 * keeps nothing of its previous game.
 */
#include "plsdk/ucenter/PLSuOrderCell.h"

#include "plsdk/core/UIImageViewExtension.h"
#include "plsdk/core/UIViewExtension.h"
#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

std::string numberText(int64_t value)
{
    return std::to_string(value);
}

} // namespace

UILabel* PLSuOrderCell::welfareTagLabel(int i)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Null when no view has the tag or when the view found is not a label; setModel() then skips
    // that tag.
    return dynamic_cast<UILabel*>(contentView().viewWithTag(firstTagLabel + i));
}

void PLSuOrderCell::setModel(PLSuOrderModel model)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_model = std::move(model);
    // The icon shows the placeholder until the game's picture is there.
    if (m_iconView)
        UIImageViewExtension::setGameIconWithUrlStrPlaceIcon(*m_iconView, m_model.pic1, "pl_tab_gamePlace.png");
    if (m_nameL)
        m_nameL->setText(m_model.gamename);
    if (m_showL)
        m_showL->setText(m_model.welfare + " " + m_model.gamesize + " " + numberText(m_model.downloadnum) + "人在玩");
    for (int i = 0; i < tagLabelCount; ++i) {
        UILabel* label = welfareTagLabel(i);
        if (!label)
            continue;
        // Two tags fill the labels tagged 10 and 11 and hide 12; a fourth tag has no label and is
        // not shown.
        if (m_model.fuli.size() > size_t(i)) {
            label->setHidden(false);
            label->setText(" " + m_model.fuli[size_t(i)] + " ");
        } else {
            label->setText("");
            label->setHidden(true);
        }
    }
    if (!m_tagL)
        return;
    if (m_model.box_discount.empty()) {
        m_tagL->setHidden(true);
        m_tagL->setText("");
        return;
    }
    m_tagL->setHidden(false);
    m_tagL->setText("  " + m_model.box_discount + "  ");
    // Fitted after the text is set, so the corners are then given to the label at its final size.
    m_tagL->sizeToFit();
    UIViewExtension::setCornerRadiusCorners(*m_tagL, 7, UIRectCornerTopRight | UIRectCornerBottomLeft);
}

const UILayoutConnectionTable& PLSuOrderCell::layoutConnections() const
{
    // Built once for all cells: it holds pointers to members, not to one cell's views.
    static const UILayoutConnections<PLSuOrderCell> table { { { "iconView", &PLSuOrderCell::m_iconView },
        { "nameL", &PLSuOrderCell::m_nameL }, { "showL", &PLSuOrderCell::m_showL },
        { "tagL", &PLSuOrderCell::m_tagL } } };
    return table;
}

} // namespace vorel

// PLSuSuNameCell: one sub-account of the sub-account screen (nib
// "PLSuSuNameCell"): its name, a mark on the one used last, and a fold
// button that unfolds the role, level and server below. The fold state is
// kept in the row's model; the screen is told which row to reload so that
// the row takes its new height.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "plsdk/ucenter/PLSuSubNameModel.h"

#include <functional>

namespace vorel {

class PLSuSuNameCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLSuSuNameCell";
    static constexpr float foldedHeight = 66;
    static constexpr float unfoldedHeight = 96;

    using UITableViewCell::UITableViewCell;

    const PLSuSubNameModel& model() const { return m_model; }
    void setModel(PLSuSubNameModel model);
    NSIndexPath indexPath() const { return m_indexPath; }
    void setIndexPath(NSIndexPath indexPath) { m_indexPath = indexPath; }
    void setDoRefreshBlock(std::function<void(NSIndexPath)> block) { m_doRefreshBlock = std::move(block); }

    UIView* titlesView() const { return m_titlesView; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* lastL() const { return m_lastL; }
    UILabel* roleL() const { return m_roleL; }
    UILabel* levelL() const { return m_levelL; }
    UILabel* serverL() const { return m_serverL; }
    UIView* bgView() const { return m_bgView; }
    UIButton* btn() const { return m_btn; }
    UILayoutConstraint* btnBottom() const { return m_btnBottom; }

    // Unfolded: the button selected, 40 below it, the titles shown; folded: 10, hidden.
    void setBtnIsShow(bool isShow);
    void doBtnClick(UIButton& button);

    void setFrame(CGRect frame) override;
    const UILayoutConnectionTable& layoutConnections() const override;
    void awakeFromNib() override;

private:
    // The card follows the row's height; the fold button keeps its gap to the card's bottom.
    void fitCard();

    PLSuSubNameModel m_model;
    NSIndexPath m_indexPath;
    std::function<void(NSIndexPath)> m_doRefreshBlock;
    UIView* m_titlesView { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_lastL { nullptr };
    UILabel* m_roleL { nullptr };
    UILabel* m_levelL { nullptr };
    UILabel* m_serverL { nullptr };
    UIView* m_bgView { nullptr };
    UIButton* m_btn { nullptr };
    UILayoutConstraint* m_btnBottom { nullptr };
};

} // namespace vorel

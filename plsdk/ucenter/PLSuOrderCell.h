// PLSuOrderCell: a game of the booking lists (nib "PLSuOrderCell"): icon,
// name, a line of welfare, size and players, up to three welfare tags
// (labels of view tags 10 to 12) and a discount label.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "plsdk/ucenter/PLSuOrderModel.h"

namespace vorel {

class PLSuOrderCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLSuOrderCell";
    static constexpr int64_t firstTagLabel = 10;
    static constexpr int tagLabelCount = 3;

    using UITableViewCell::UITableViewCell;

    const PLSuOrderModel& model() const { return m_model; }
    void setModel(PLSuOrderModel model);

    UIImageView* iconView() const { return m_iconView; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* showL() const { return m_showL; }
    UILabel* tagL() const { return m_tagL; }
    // The welfare tag label i (0 to 2), found by its view tag.
    UILabel* welfareTagLabel(int i);

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    PLSuOrderModel m_model;
    UIImageView* m_iconView { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_showL { nullptr };
    UILabel* m_tagL { nullptr };
};

} // namespace vorel

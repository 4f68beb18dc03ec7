// PLServerCell: a server of the welfare tab's server list (nib
// "PLServerCell"): its name, opening day and hour, and whether it is open.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"

namespace vorel {

class PLServerCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLServerCell";
    static constexpr const char* openText = "已开服";
    static constexpr const char* closedText = "未开服";

    using UITableViewCell::UITableViewCell;

    const JsonDocument& dic() const { return m_dic; }
    void setDic(const JsonValue& row);

    UILabel* serverL() const { return m_serverL; }
    UILabel* timeL() const { return m_timeL; }
    UILabel* statusL() const { return m_statusL; }
    UIImageView* pointIcon() const { return m_pointIcon; }

    const UILayoutConnectionTable& layoutConnections() const override;
    void awakeFromNib() override;

private:
    // The nib's point picture, once wired, is drawn in the list's purple.
    void tintPointIcon();

    JsonDocument m_dic;
    UILabel* m_serverL { nullptr };
    UILabel* m_timeL { nullptr };
    UILabel* m_statusL { nullptr };
    UIImageView* m_pointIcon { nullptr };
};

} // namespace vorel

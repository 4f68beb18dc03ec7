// PLActivityCell: an activity of the welfare tab's list (nib
// "PLActivityCell"): its tag on the tag's colour, title, publication date and
// picture on a shadowed card.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"

namespace vorel {

class PLActivityCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLActivityCell";

    using UITableViewCell::UITableViewCell;

    const JsonDocument& dic() const { return m_dic; }
    // Shows the row: "flag" in white on "flag_color" (clear when that is no
    // hex colour, the text then grey; the tag as wide as its text needs),
    // "post_title", "post_date" and the picture "pic1".
    void setDic(const JsonValue& row);

    UIView* bgView() const { return m_bgView; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* tagL() const { return m_tagL; }
    UILabel* timeL() const { return m_timeL; }
    UIImageView* picView() const { return m_picView; }

    void layoutSubviews() override;
    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void fitTag();

    JsonDocument m_dic;
    UIView* m_bgView { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_tagL { nullptr };
    UILabel* m_timeL { nullptr };
    UIImageView* m_picView { nullptr };
};

} // namespace vorel

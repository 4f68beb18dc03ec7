// PLUserMsgCell: a message of the message centre (nib "PLUserMsgCell"):
// title, time, text and a dot while it is unread.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "plsdk/ucenter/PLUserMsgModel.h"

namespace vorel {

class PLUserMsgCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLUserMsgCell";

    using UITableViewCell::UITableViewCell;

    const PLUserMsgModel& model() const { return m_model; }
    void setModel(PLUserMsgModel model);

    UIImageView* iconView() const { return m_iconView; }
    UILabel* nameL() const { return m_nameL; }
    UILabel* timeL() const { return m_timeL; }
    UILabel* showL() const { return m_showL; }
    UIView* pointView() const { return m_pointView; }

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    PLUserMsgModel m_model;
    UIImageView* m_iconView { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_timeL { nullptr };
    UILabel* m_showL { nullptr };
    UIView* m_pointView { nullptr };
};

} // namespace vorel

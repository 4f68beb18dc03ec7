// PLPingTwoCell: a reply on a review's reply page (nib "PLPingTwoCell"): the
// author's avatar, name, time and text, the VIP picture and the title
// picture, whose tap opens the title explanation; no like, count or badge.
// The row grows with the text.
// REQUIRES: main thread only; the SDK started.
#pragma once

#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLPingRowViews.h"

#include <memory>

namespace vorel {

class PLPingTwoCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLPingTwoCell";

    using UITableViewCell::UITableViewCell;

    const std::shared_ptr<PLPingModel>& model() const { return m_model; }
    void setModel(std::shared_ptr<PLPingModel> model);
    // Held weakly.
    void setMyVC(std::weak_ptr<UIViewController> page) { m_myVC = std::move(page); }
    void goToWebVc();

    const PLPingRowViews& views() const { return m_views; }

    void awakeFromNib() override;
    void layoutSubviews() override;
    const UILayoutConnectionTable& layoutConnections() const override;

private:
    std::shared_ptr<PLPingModel> m_model;
    std::weak_ptr<UIViewController> m_myVC;
    PLPingRowViews m_views;
};

} // namespace vorel

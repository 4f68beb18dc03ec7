// PLPingTwoVC ("评论"): one review's replies, pushed from the review page:
// the review itself as the table's header (with its like button), the paged
// list of replies below, and the comment bar that posts a reply to it.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/ucenter/PLInputView.h"
#include "plsdk/ucenter/PLPagedListVC.h"
#include "plsdk/ucenter/PLPingModel.h"
#include "plsdk/ucenter/PLPingTwoHead.h"

#include <memory>
#include <string>
#include <vector>

namespace vorel {

class PLPingTwoVC : public PLPagedListVC {
public:
    static constexpr const char* listPath = "Sdkcomments/listscomments";

    PLPingTwoVC();
    ~PLPingTwoVC() override;

    // The review, set before the page loads; the review page's own row.
    const std::shared_ptr<PLPingModel>& headModel() const { return m_headModel; }
    void setHeadModel(std::shared_ptr<PLPingModel> model) { m_headModel = std::move(model); }
    // The replies shown, in order.
    const std::vector<std::shared_ptr<PLPingModel>>& models() const { return m_models; }
    // Made on first use; null when its layout does not load.
    PLPingTwoHead* headView();
    // Made on first use.
    PLInputView& inputView();

    void viewDidLoad() override;
    // The page is laid out each time it comes on screen.
    void viewDidAppear(bool animated) override;
    // And again when its size changes (a resized window).
    void viewWillLayoutSubviews() override;
    void doCommitWithText(const std::string& text);
    void inputViewDidClickSendButton(PLInputView& bar);

private:
    void initUI();
    void layOutPage();

    std::shared_ptr<PLPingModel> m_headModel;
    std::vector<std::shared_ptr<PLPingModel>> m_models;
    std::unique_ptr<PLPingTwoHead> m_headView;
    PLInputViewDelegate m_inputDelegate;
    std::unique_ptr<PLInputView> m_inputView;
    // The view's size at the last page layout.
    CGSize m_laidOutSize;
    WeakPtrFactory<PLPingTwoVC> m_weakFactory { *this };
};

} // namespace vorel

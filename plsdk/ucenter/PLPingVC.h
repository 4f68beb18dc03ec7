// PLPingVC: the game's reviews, the second page of the strategy tab: a
// banner that opens the review rules, the heading "游戏点评" with a menu
// that sorts by time or popularity, the paged list of reviews (a tap opens
// a review's replies) and the comment bar at the bottom that posts a review.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIImageView.h"
#include "plsdk/ucenter/PLInputView.h"
#include "plsdk/ucenter/PLPagedListVC.h"
#include "plsdk/ucenter/PLPingModel.h"
#include "plsdk/ucenter/PLSuDropMenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class PLPingVC : public PLPagedListVC, public PLSuDropMenuDataSource, public PLSuDropMenuDelegate {
public:
    static constexpr const char* listPath = "Sdkcomments/get";
    static constexpr const char* rulesName = "评论规则";
    static constexpr const char* rulesPath = "Agreement/yz";
    static constexpr float bannerHeight = 44;
    static constexpr float headingGap = 10;
    static constexpr float headingHeight = 30;

    PLPingVC();
    ~PLPingVC() override;

    // The sort order sent as "px": 0 by time, 1 by popularity.
    int64_t flag() const { return m_flag; }
    const std::vector<std::string>& menuArr() const { return m_menuArr; }
    // The reviews shown, in order; each shared with its reply page.
    const std::vector<std::shared_ptr<PLPingModel>>& models() const { return m_models; }
    UIImageView& picView() { return m_picView; }
    UIView& topView() { return m_topView; }
    PLSuDropMenu& menu() { return m_menu; }
    // Made on first use.
    PLInputView& inputView();

    void viewDidLoad() override;
    // The page is laid out each time it comes on screen.
    void viewDidAppear(bool animated) override;
    // And again when its size changes (a resized window).
    void viewWillLayoutSubviews() override;
    void goToRoleVC();
    void doCommitWithText(const std::string& text);
    void inputViewDidClickSendButton(PLInputView& bar);

    int64_t numberOfOptionsInDropMenu(PLSuDropMenu&) override { return int64_t(m_menuArr.size()); }
    float heightForOptionInDropMenu(PLSuDropMenu&) override { return 30; }
    std::string titleForOptionAtIndex(PLSuDropMenu&, int64_t index) override;
    void dropMenuDidSelectOptionAtIndex(PLSuDropMenu&, int64_t index) override;

private:
    void initUI();
    void layOutPage();
    void openReplies(size_t row);

    int64_t m_flag { 1 };
    std::vector<std::string> m_menuArr;
    std::vector<std::shared_ptr<PLPingModel>> m_models;
    UIImageView m_picView;
    UIButton m_picTap;
    UIView m_topView;
    UILabel m_topLabel;
    PLSuDropMenu m_menu;
    PLInputViewDelegate m_inputDelegate;
    std::unique_ptr<PLInputView> m_inputView;
    // The view's size at the last page layout.
    CGSize m_laidOutSize;
    WeakPtrFactory<PLPingVC> m_weakFactory { *this };
};

} // namespace vorel

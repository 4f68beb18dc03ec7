// PLSuCouponVC ("抵扣券领取"): the coupons of this game the player has not
// claimed yet, one card each, in one page. Tapping a card claims it (the
// card then takes no space); the scene's claim-all control claims them all;
// the navigation bar's button opens the player's own coupons. The scene
// "PLSuCouponVC" of the user centre's storyboard lies around the list.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/ucenter/PLSuCouponModel.h"

#include <memory>
#include <vector>

namespace vorel {

class PLSuCouponVC : public PLRefreshViewController, public UILayoutOwner {
public:
    static constexpr const char* sceneIdentifier = "PLSuCouponVC";
    static constexpr const char* listPath = "Sdkdetail/couponlists";
    static constexpr const char* claimPath = "Sdkdetail/getcoupon";
    static constexpr const char* claimAllPath = "Sdkdetail/getcouponall";
    static constexpr float rowHeight = 110;

    PLSuCouponVC();
    ~PLSuCouponVC() override;

    const std::vector<PLSuCouponModel>& coupons() const { return m_coupons; }
    // Made on first use.
    UIButton& navBtn();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void goToMyCouponVC();
    void getAllCoupons();
    void goToBox();

    void tableViewDidTriggerHeaderRefresh() override;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(m_coupons.size()); }
    float heightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void initUI();
    void listArrived(const JsonValue& reply);
    void claim(NSIndexPath indexPath);
    void postClaim(const char* path, const JsonValue& body, std::function<void()> claimed);
    void toast(const std::optional<std::string>& text);

    std::vector<PLSuCouponModel> m_coupons;
    std::unique_ptr<UILayout> m_scene;
    std::unique_ptr<UIButton> m_navBtn;
    std::unique_ptr<UIView> m_navBtnHolder;
    WeakPtrFactory<PLSuCouponVC> m_weakFactory { *this };
};

} // namespace vorel

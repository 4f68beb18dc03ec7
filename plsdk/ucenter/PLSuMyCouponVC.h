// PLSuMyCouponVC ("我的抵扣券"): the coupons the player holds, in a usable
// ("可用") and a not-usable ("不可用") tab, a page at a time.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "plsdk/ucenter/PLPagedListVC.h"

#include <memory>
#include <string>

namespace vorel {

class PLSuMyCouponVC : public PLPagedListVC {
public:
    static constexpr const char* path = "Sdkhome/mycoupon";
    static constexpr const char* selectedColor = "#4958A7";
    static constexpr const char* normalColor = "#959697";

    PLSuMyCouponVC();
    ~PLSuMyCouponVC() override;

    // The tab sent as "status": "1" usable, "0" not usable.
    const std::string& status() const { return m_status; }
    // Made on first use.
    UIView& topView();
    UIView* indicator() const { return m_indicator.get(); }
    UIButton* nowBtn() const { return m_nowBtn; }
    // The tab button of view tag 10 or 11; null before the strip is made.
    UIButton* tabButton(int64_t tag) const;

    void viewDidLoad() override;
    void btnClick(UIButton& button);

private:
    void initUI();

    std::string m_status { "1" };
    std::unique_ptr<UIView> m_topView;
    std::unique_ptr<UIButton> m_usable;
    std::unique_ptr<UIButton> m_unusable;
    std::unique_ptr<UIView> m_indicator;
    UIButton* m_nowBtn { nullptr };
};

} // namespace vorel

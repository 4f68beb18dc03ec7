// PLCouponsVC: the coupon picker of the pay centre. It lists the coupons the
// platform offers for this game and amount ("pay/getcoupons"); picking a
// usable one hands it to couponsBlock once and closes the picker. A refused
// or failed request leaves the list empty, without a message. Its layout is
// the scene "PLCouponsVC" of the SDK bundle's storyboard "PLNewPayVC", its
// rows the layout "PLCouponsCell".
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/pay/PLCouponsModel.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class NetWorkManager;

class PLCouponsVC : public UIViewController,
                    public UILayoutOwner,
                    private UITableViewDataSource,
                    private UITableViewDelegate {
public:
    static constexpr const char* storyboardName = "PLNewPayVC";
    static constexpr const char* sceneIdentifier = "PLCouponsVC";
    static constexpr float rowHeight = 100;
    static constexpr float bottomInset = 50;

    PLCouponsVC();
    ~PLCouponsVC() override;

    const std::string& money() const { return m_money; }
    void setMoney(std::string money) { m_money = std::move(money); }
    void setCouponsBlock(std::function<void(const PLCouponsModel&)> block) { m_couponsBlock = std::move(block); }

    UITableView* tableView() const { return m_tableView; }
    const std::vector<PLCouponsModel>& dataSource() const { return m_dataSource; }

    void loadView() override;
    void viewDidLoad() override;
    // The card stands in the middle of the window, as high as it fits, the
    // game-box button under it.
    void viewWillLayoutSubviews() override;

    // Asks the platform for the coupons.
    void loadData();
    // Shows the coupons of a reply: "code" 1 with the list in "data"; any
    // other reply leaves the list as it is.
    void couponsDidLoad(const JsonValue& reply);
    // Storyboard actions: close without a choice; open the game box's web
    // page and close.
    void doCancel();
    void goToGameBox();

private:
    const UILayoutConnectionTable& layoutConnections() const override;
    int64_t numberOfRowsInSection(UITableView&, int64_t section) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    void pick(const PLCouponsModel& model);
    void close();

    std::unique_ptr<UILayout> m_layout;
    std::string m_money;
    std::function<void(const PLCouponsModel&)> m_couponsBlock;
    UIView* m_couponsView { nullptr };
    UITableView* m_tableView { nullptr };
    // The link to the game box, a band at the card's foot.
    UIView* m_gameBox { nullptr };
    UILayoutConstraint* m_left { nullptr };
    std::vector<PLCouponsModel> m_dataSource;
    bool m_picked { false };
    WeakPtrFactory<PLCouponsVC> m_weakFactory { *this };
};

} // namespace vorel

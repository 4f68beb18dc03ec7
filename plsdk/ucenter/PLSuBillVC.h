// PLSuBillVC: the player's records of platform coins, vouchers or star
// coins, in an income and a spending tab, with a drop-down filter by record
// source where the kind has one. The bar above the list comes from the scene
// "PLSuBillVC" of the user centre's storyboard; an opener that sells the
// coins gets a "充值" button in the navigation bar.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "plsdk/ucenter/PLPagedListVC.h"
#include "plsdk/ucenter/PLSuDropMenu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class PLSuBillVC : public PLPagedListVC,
                   public UILayoutOwner,
                   public PLSuDropMenuDataSource,
                   public PLSuDropMenuDelegate {
public:
    static constexpr const char* sceneIdentifier = "PLSuBillVC";

    PLSuBillVC();
    ~PLSuBillVC() override;

    // Set by the opener before the view loads: platform coins, star coins; neither: vouchers.
    bool isPtb() const { return m_isPtb; }
    void setIsPtb(bool value) { m_isPtb = value; }
    bool isStars() const { return m_isStars; }
    void setIsStars(bool value) { m_isStars = value; }
    // Set by the opener before the view loads: a "充值" button in the bar runs it.
    void setRechargeBlock(std::function<void()> block) { m_rechargeBlock = std::move(block); }

    UILabel* showL() const { return m_showL; }
    UIView* bgView() const { return m_bgView; }
    UIButton* oneBtn() const { return m_oneBtn; }
    UIView* indicator() const { return m_indicator; }
    UIButton* nowBtn() const { return m_nowBtn; }
    // The endpoint of the shown tab.
    const std::string& url() const { return listConfig().path; }
    int64_t flag() const { return m_flag; }
    const std::vector<std::string>& menuArr() const { return m_menuArr; }
    // Made on first use.
    PLSuDropMenu& menu();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void doTypeBtnClick(UIButton& sender);

    int64_t numberOfOptionsInDropMenu(PLSuDropMenu&) override { return int64_t(m_menuArr.size()); }
    float heightForOptionInDropMenu(PLSuDropMenu&) override { return 30; }
    std::string titleForOptionAtIndex(PLSuDropMenu&, int64_t index) override;
    void dropMenuDidSelectOptionAtIndex(PLSuDropMenu&, int64_t index) override;

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void initUI();
    void addRechargeButton();
    void showMenu(bool shown);

    bool m_isPtb { false };
    bool m_isStars { false };
    std::unique_ptr<UILayout> m_scene;
    UILabel* m_showL { nullptr };
    UIView* m_bgView { nullptr };
    UIButton* m_oneBtn { nullptr };
    UIView* m_indicator { nullptr };
    UIButton* m_nowBtn { nullptr };
    int64_t m_flag { 0 };
    std::vector<std::string> m_menuArr;
    std::unique_ptr<PLSuDropMenu> m_menu;
    std::function<void()> m_rechargeBlock;
};

} // namespace vorel

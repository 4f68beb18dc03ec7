// PLSuPtbVC: the platform-coin shop. The player picks a preset amount or
// types one (a decimal above 0 with at most one place), picks Alipay or
// WeChat and buys coins; an Alipay purchase the app reports as "充值成功",
// and leaving the WeChat pay page (back button or return to the game),
// reload the coin balance ("Ttbpay/getTTB"). Its layout is the scene
// "PLSuPtbVC" of the SDK bundle's storyboard "PLSuPtbVC", a column that
// scrolls on a low screen; the WeChat page is pushed onto the shop's
// navigation container.
// REQUIRES: the SDK's run-loop thread, with the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/pay/PayScreen.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace vorel {

class PLWebPayVC;

class PLSuPtbVC : public UIViewController, public UILayoutOwner, private UITextFieldDelegate {
public:
    static constexpr const char* storyboardName = "PLSuPtbVC";
    static constexpr const char* sceneIdentifier = "PLSuPtbVC";
    static constexpr int64_t firstPriceTag = 10;
    static constexpr std::array<const char*, 6> pricesArr { "10", "30", "50", "100", "500", "1000" };

    PLSuPtbVC();
    ~PLSuPtbVC() override;

    // The player's record: "avatar" (icon address) and "money" (coins).
    void setDataDic(const JsonValue& dataDic);
    void setDoRefreshBlock(std::function<void(const std::string& balance)> block)
    {
        m_doRefreshBlock = std::move(block);
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const { return false; }

    // Storyboard actions.
    void doSelectedPriceBtn(UIButton& button);
    void payTypeBtnClick(UIButton& button);
    void doPay();
    // Reloads the coin balance.
    void paySuccess();

    const std::string& money() const { return m_money; }
    UIButton* priceBtn() const { return m_priceBtn; }
    UIButton* nowBtn() const { return m_nowBtn; }
    UIButton* alipayBtn() const { return m_alipayBtn; }
    UILabel* ptbL() const { return m_ptbL; }
    UILabel* nameL() const { return m_nameL; }
    UITextField* priceF() const { return m_priceF; }
    UIImageView* iconView() const { return m_iconView; }
    UIImageView* alipayIcon() const { return m_alipayIcon; }
    UIImageView* wxIcon() const { return m_wxIcon; }
    // The preset button of `tag` (10 to 15), or null.
    UIButton* priceButtonWithTag(int64_t tag) const;
    // The WeChat pay page pushed for the purchase, until the player leaves it.
    PLWebPayVC* webPayPage() const { return m_webPayPage; }

private:
    const UILayoutConnectionTable& layoutConnections() const override;
    void textFieldDidBeginEditing(UITextField& field) override;
    bool textFieldShouldReturn(UITextField& field) override;

    void initUI();
    void setPriceBorder(UIButton* button, bool chosen);
    void buyByAlipay();
    void buyByWx();
    void purchaseDidFail(const std::string& message);
    void webPayDidReturn(const PLWebPayVC& page);
    void balanceDidLoad(const JsonValue& reply);

    std::unique_ptr<UILayout> m_layout;
    JsonDocument m_dataDic { rapidjson::kObjectType };
    std::function<void(const std::string&)> m_doRefreshBlock;
    // Holds the cards and the buy button.
    UIView* m_columnView { nullptr };
    UIImageView* m_iconView { nullptr };
    UILabel* m_nameL { nullptr };
    UILabel* m_ptbL { nullptr };
    UIView* m_priceView { nullptr };
    UITextField* m_priceF { nullptr };
    UIButton* m_alipayBtn { nullptr };
    UIImageView* m_alipayIcon { nullptr };
    UIImageView* m_wxIcon { nullptr };
    UIView* m_moneyView { nullptr };
    UIView* m_aliView { nullptr };
    UIView* m_wxView { nullptr };
    UIButton* m_nowBtn { nullptr };
    UIButton* m_priceBtn { nullptr };
    std::string m_money;
    bool m_isLayout { false };
    // Only compared, never followed: the navigation container owns the page.
    PLWebPayVC* m_webPayPage { nullptr };
    PayProgress m_progress;
    WeakPtrFactory<PLSuPtbVC> m_weakFactory { *this };
};

} // namespace vorel

// PLGiftVC: the welfare tab's third page, the game's gift packs of the
// selected type, each claimable once and then copyable. The scene "PLGiftVC"
// of the user centre's storyboard holds the type buttons (tags from 10; the
// request sends tag − 10) and the table, whose height follows its rows.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <memory>

namespace vorel {

class PLGiftVC : public UIViewController,
                 public UITableViewDataSource,
                 public UITableViewDelegate,
                 public UILayoutOwner {
public:
    static constexpr const char* sceneIdentifier = "PLGiftVC";
    static constexpr const char* listPath = "Sdkdetail/card";
    static constexpr float rowHeight = 120;

    ~PLGiftVC() override;

    UIView* giftView() const { return m_giftView; }
    UIView* btnsView() const { return m_btnsView; }
    UIButton* oneBtn() const { return m_oneBtn; }
    UIButton* nowBtn() const { return m_nowBtn; }
    UITableView* tableView() const { return m_tableView; }
    // The table's height; null when the scene did not load.
    UILayoutConstraint* tableViewH() const { return m_tableViewH; }
    // The packs shown: the last list reply (an array).
    const JsonDocument& dataSource() const { return m_dataSource; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // A type button: another type than the selected one loads its packs.
    void doBtnClick(UIButton& button);
    void loadData();

    int64_t numberOfRowsInSection(UITableView&, int64_t) override;
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void initUI();
    void listArrived(const JsonValue& reply);
    void layOutTable();
    void toast(const char* text);

    std::unique_ptr<UILayout> m_layout;
    UIView* m_giftView { nullptr };
    UIView* m_btnsView { nullptr };
    UIButton* m_oneBtn { nullptr };
    UIButton* m_nowBtn { nullptr };
    UITableView* m_tableView { nullptr };
    UILayoutConstraint* m_tableViewH { nullptr };
    JsonDocument m_dataSource;
    // Moves on with each list request; older answers are dropped.
    uint64_t m_generation { 0 };
    WeakPtrFactory<PLGiftVC> m_weakFactory { *this };
};

} // namespace vorel

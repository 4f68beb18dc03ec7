// PLWelfareVC: the welfare tab's first page: the game's rebate text with the
// button that leads to customer service, the VIP levels in a table that
// shows every row or four, and the welfare text that shows three lines or
// all. The scene "PLWelfareVC" of the user centre's storyboard lays it out in
// a scroll view; the page loads once, at set-up.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "plsdk/ucenter/PLShowLabel.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <memory>
#include <vector>

namespace vorel {

class PLWelfareVC : public UIViewController,
                    public UITableViewDataSource,
                    public UITableViewDelegate,
                    public UILayoutOwner {
public:
    static constexpr const char* sceneIdentifier = "PLWelfareVC";
    static constexpr const char* welfarePath = "Sdkdetail/fuli";
    static constexpr float rowHeight = 44;
    // The table folded: the header and three levels.
    static constexpr float foldedTableHeight = 176;
    // The welfare text folded: this many lines.
    static constexpr int foldedLines = 3;
    // The tab of the user centre the rebate button switches to (customer service).
    static constexpr size_t serviceTabIndex = 4;

    ~PLWelfareVC() override;

    UIView* fanliView() const { return m_fanliView; }
    UILabel* fanliL() const { return m_fanliL; }
    UIButton* fanliBtn() const { return m_fanliBtn; }
    UITableView* tableView() const { return m_tableView; }
    UIView* vipView() const { return m_vipView; }
    UIButton* vipBtn() const { return m_vipBtn; }
    PLShowLabel* fuliL() const { return m_fuliL; }
    UIButton* fuliBtn() const { return m_fuliBtn; }
    UIView* fuliView() const { return m_fuliView; }
    // The layout's constants; null when the scene did not load.
    UILayoutConstraint* tableViewH() const { return m_tableViewH; }
    UILayoutConstraint* tableViewBottom() const { return m_tableViewBottom; }
    UILayoutConstraint* fuliH() const { return m_fuliH; }
    UILayoutConstraint* fuliBottom() const { return m_fuliBottom; }
    // The VIP rows: the header row, then the reply's levels.
    const std::vector<JsonDocument>& dataSource() const { return m_dataSource; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void loadData();
    // The welfare reply as loadData handles it (refusal, success).
    void welfareDidLoad(const JsonValue& reply);
    void showFuliOrClose(UIButton& button);
    void doVipBtnClick(UIButton& button);
    void doFanliBtnClick();

    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(m_dataSource.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void initUI();
    void showWelfareText(const std::string& text);
    float foldedFuliHeight() const;
    // Sizes the sections around their table and text and stacks them.
    void layOutSections();
    void toast(const std::optional<std::string>& text);

    std::unique_ptr<UILayout> m_layout;
    UIView* m_fanliView { nullptr };
    UILabel* m_fanliL { nullptr };
    UIButton* m_fanliBtn { nullptr };
    UITableView* m_tableView { nullptr };
    UIView* m_vipView { nullptr };
    UIButton* m_vipBtn { nullptr };
    PLShowLabel* m_fuliL { nullptr };
    UIButton* m_fuliBtn { nullptr };
    UIView* m_fuliView { nullptr };
    UILayoutConstraint* m_tableViewH { nullptr };
    UILayoutConstraint* m_tableViewBottom { nullptr };
    UILayoutConstraint* m_fuliH { nullptr };
    UILayoutConstraint* m_fuliBottom { nullptr };
    std::vector<JsonDocument> m_dataSource;
    WeakPtrFactory<PLWelfareVC> m_weakFactory { *this };
};

} // namespace vorel

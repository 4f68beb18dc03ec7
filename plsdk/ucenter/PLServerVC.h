// PLServerVC: the welfare tab's fourth page, the game's servers with their
// opening times, a page at a time. It pages as the user centre's lists do,
// without a pull-down header: the first page loads once at set-up and the
// auto-loading footer fetches the next. When the server opens servers on its
// own, a short explanation lies above the list. The scene "PLServerVC" of the
// user centre's storyboard holds the table.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/uikit/RefreshFooter.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayout.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorel {

class PLServerVC : public UIViewController,
                   public UITableViewDataSource,
                   public UITableViewDelegate,
                   public UILayoutOwner,
                   public std::enable_shared_from_this<PLServerVC> {
public:
    static constexpr const char* sceneIdentifier = "PLServerVC";
    static constexpr const char* listPath = "Server/lists2";
    static constexpr const char* headTitle = "开服说明：动态开服";
    static constexpr const char* headText
        = "动态开服即上一区服玩家人数达到要求后自动开启下一区服，请以游戏内具体区服为准";
    static constexpr float rowHeight = 44;

    ~PLServerVC() override;

    UITableView* tableView() const { return m_tableView; }
    std::vector<JsonDocument>& dataSource() { return m_dataSource; }
    int32_t page() const { return m_page; }
    int32_t totalPage() const { return m_totalPage; }
    bool showRefreshFooter() const { return m_showRefreshFooter; }
    void setShowRefreshFooter(bool show);
    // The table's auto-loading footer while shown; null otherwise.
    RefreshFooter* refreshFooter() const { return m_refreshFooter.get(); }
    // The explanation of servers opening on their own: made on first use.
    UIView& headView();

    void loadView() override;
    void viewDidLoad() override;
    // The table fills the page.
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh();
    void tableViewDidTriggerFooterRefresh();
    // Ends a load as the user centre's lists do; posted to the main queue.
    virtual void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload);

    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(m_dataSource.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void initUI();
    void request(int32_t pageCode, bool isHeader);
    void pageArrived(const JsonValue& reply, bool isHeader);
    void finishLoad(bool isHeader, bool reload);

    std::unique_ptr<UILayout> m_layout;
    UITableView* m_tableView { nullptr };
    // Attached to the table while shown.
    std::unique_ptr<RefreshFooter> m_refreshFooter;
    std::vector<JsonDocument> m_dataSource;
    int32_t m_page { 0 };
    int32_t m_totalPage { 0 };
    bool m_showRefreshFooter { false };
    std::unique_ptr<UIView> m_headView;
    std::unique_ptr<UILabel> m_headTitle;
    std::unique_ptr<UILabel> m_headText;
    WeakPtrFactory<PLServerVC> m_weakFactory { *this };
};

} // namespace vorel

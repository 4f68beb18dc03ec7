// PLActivityVC: the welfare tab's second page, the game's activities a page
// at a time; a row opens its activity page. With no activity a picture and
// a line saying so stand in the middle of the list.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/ucenter/PLEmptyListView.h"

#include <memory>

namespace vorel {

class PLActivityVC : public PLRefreshViewController {
public:
    static constexpr const char* listPath = "Sdkdetail/gameActivity";
    static constexpr const char* emptyText = "此游戏暂无活动，敬请期待哦~";

    ~PLActivityVC() override;

    // The empty-state view: made on first use.
    PLEmptyListView& tempView();

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    void tableViewDidFinishTriggerHeaderReload(bool isHeader, bool reload) override;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(dataSource().size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;

private:
    void initUI();
    JsonDocument parameters() const;

    std::unique_ptr<PLEmptyListView> m_tempView;
};

} // namespace vorel

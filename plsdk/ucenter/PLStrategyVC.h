// PLStrategyVC: the game's strategy articles, the first page of the strategy
// tab, a page at a time; a tap opens the article's page. A game without
// articles shows a picture with "此游戏暂无攻略，敬请期待哦~" instead.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/ucenter/PLEmptyListView.h"

#include <memory>

namespace vorel {

class PLStrategyVC : public PLRefreshViewController {
public:
    static constexpr const char* listPath = "Sdkdetail/gonglue";
    static constexpr const char* emptyText = "此游戏暂无攻略，敬请期待哦~";
    static constexpr float rowHeight = 243;

    PLStrategyVC();
    ~PLStrategyVC() override;

    // The empty-list view; made on first use.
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

// PLUserMsgVC ("消息中心"): the messages the platform sent to the player, a
// page at a time. Tapping one opens its page; an unread one is then marked
// read on the server, loses its dot and lets the opener update its counter
// (`refreshBlock`).
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/core/PLRefreshViewController.h"
#include "plsdk/ucenter/PLUserMsgModel.h"

#include <functional>
#include <vector>

namespace vorel {

class PLUserMsgVC : public PLRefreshViewController {
public:
    static constexpr const char* listPath = "Mynews/listnews";
    static constexpr const char* readPath = "Mynews/news";

    PLUserMsgVC();

    const std::function<void()>& refreshBlock() const { return m_refreshBlock; }
    void setRefreshBlock(std::function<void()> block) { m_refreshBlock = std::move(block); }
    // The messages shown, in order.
    const std::vector<PLUserMsgModel>& messages() const { return m_messages; }

    void viewDidLoad() override;
    void tableViewDidTriggerHeaderRefresh() override;
    void tableViewDidTriggerFooterRefresh() override;
    int64_t numberOfRowsInSection(UITableView&, int64_t) override { return int64_t(m_messages.size()); }
    UITableViewCell* cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) override;
    void readNewsWithModelIndexPath(const PLUserMsgModel& model, NSIndexPath indexPath);

private:
    void initUI();
    void request(int32_t pageCode, bool isHeader);
    void pageArrived(const JsonValue& reply, bool isHeader);

    std::function<void()> m_refreshBlock;
    std::vector<PLUserMsgModel> m_messages;
    std::shared_ptr<const char> m_alive { std::make_shared<const char>(0) };
};

} // namespace vorel

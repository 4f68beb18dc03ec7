// PLUserMsgVC ("消息中心"): the messages the platform sent to the player, a
// page at a time. Tapping one opens its page; an unread one is then marked
// read on the server, loses its dot and lets the opener update its counter
// (`refreshBlock`).
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/ucenter/PLPagedListVC.h"
#include "plsdk/ucenter/PLUserMsgModel.h"

#include <functional>
#include <vector>

namespace vorel {

class PLUserMsgVC : public PLPagedListVC {
public:
    static constexpr const char* listPath = "Mynews/listnews";
    static constexpr const char* readPath = "Mynews/news";

    PLUserMsgVC();

    const std::function<void()>& refreshBlock() const { return m_refreshBlock; }
    void setRefreshBlock(std::function<void()> block) { m_refreshBlock = std::move(block); }
    // The messages shown, in order.
    const std::vector<PLUserMsgModel>& messages() const { return m_messages; }

    void viewDidLoad() override;
    void readNewsWithModelIndexPath(const PLUserMsgModel& model, NSIndexPath indexPath);

private:
    void initUI();
    void openMessage(size_t row);
    void messageRead(int64_t msgId, NSIndexPath indexPath);

    std::function<void()> m_refreshBlock;
    std::vector<PLUserMsgModel> m_messages;
    WeakPtrFactory<PLUserMsgVC> m_weakFactory { *this };
};

} // namespace vorel

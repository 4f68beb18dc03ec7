// PLGiftCell: a gift pack of the welfare tab (nib "PLGiftCell"). A pack not
// claimed yet shows its description, expiry date and the claim button; a
// claimed one its code, its text and the copy button.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "rt2/base/Json.h"
#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>

namespace vorel {

class PLGiftCell : public UITableViewCell {
public:
    static constexpr const char* identifier = "PLGiftCell";
    static constexpr const char* claimPath = "Card/receive";
    static constexpr const char* copiedText = "复制成功";
    // Seconds between copying a code and saying so.
    static constexpr double copiedDelay = 0.1;

    using UITableViewCell::UITableViewCell;
    ~PLGiftCell() override;

    const JsonDocument& dic() const { return m_dic; }
    void setDic(const JsonValue& row);
    // Run after a claim the server granted: the list reloads.
    void setDoRefrsh(std::function<void()> block) { m_doRefrsh = std::move(block); }
    // Whether the pack shown is claimed by this account ("status").
    bool isClaimed() const;

    UILabel* nameL() const { return m_nameL; }
    UILabel* showL() const { return m_showL; }
    UILabel* timeL() const { return m_timeL; }
    UIButton* btn() const { return m_btn; }

    // The button: copies a claimed pack's code, else claims the pack.
    void doBtnClick();

    const UILayoutConnectionTable& layoutConnections() const override;

private:
    void claim();

    JsonDocument m_dic;
    std::function<void()> m_doRefrsh;
    UILabel* m_nameL { nullptr };
    UILabel* m_showL { nullptr };
    UILabel* m_timeL { nullptr };
    UIButton* m_btn { nullptr };
    std::unique_ptr<RunLoop::Timer> m_copiedTimer;
    WeakPtrFactory<PLGiftCell> m_weakFactory { *this };
};

} // namespace vorel

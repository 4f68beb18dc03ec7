// PLStickerPageView: one page of the emoji keyboard: up to 20 emoji in a
// grid of 3 rows of 7 cells, the last cell holding the delete key. Cells are
// 32 x 32 points, rows 48 points apart, columns separated and bordered by
// g = (width - 224) / 8. An emoji tap and every report of the delete key go
// to the delegate; the delete key reports every 0.1 s while held (first 0.1 s
// after the touch went down, on the SDK's run loop) and once more when the
// touch ends inside it; the repeat stops when the touch ends, inside or out,
// or when stopDeleteRepeat() is called (the keyboard went away).
// REQUIRES: main thread only; the SDK is started while a touch is down.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIQueuingScrollView.h"
#include "plsdk/ucenter/PLEmoji.h"

#include <memory>
#include <vector>

namespace vorel {

class PLStickerPageView;

class PLStickerPageViewDelegate {
public:
    virtual ~PLStickerPageViewDelegate() = default;
    virtual void stickerPageViewDidClickEmoji(PLStickerPageView&, const PLEmoji&) = 0;
    virtual void stickerPageViewDidClickDeleteButton(PLStickerPageView&) = 0;
};

class PLStickerPageView : public UIQueuingPageView {
public:
    static constexpr const char* reuseIdentifier = "PLStickerPageView";
    static constexpr size_t emojisPerPage = 20;
    static constexpr double deleteRepeatInterval = 0.1;

    PLStickerPageView();
    ~PLStickerPageView() override;

    void setDelegate(PLStickerPageViewDelegate* delegate) { m_delegate = delegate; }
    // Shows entries 20 x pageIndex() to 20 x pageIndex() + 19 of `emojis`.
    void configureWithEmojis(const std::vector<PLEmoji>& emojis);
    void stopDeleteRepeat();

    // The emoji buttons of cells 0 to 19 (a cell without an entry is hidden) and the delete key.
    const std::vector<std::unique_ptr<UIButton>>& emojiButtons() const { return m_emojiButtons; }
    UIButton& deleteButton();

    void setFrame(CGRect frame) override;

private:
    class DeleteKey;

    void layoutCells();
    void reportDelete();

    PLStickerPageViewDelegate* m_delegate { nullptr };
    std::vector<PLEmoji> m_shown;
    std::vector<std::unique_ptr<UIButton>> m_emojiButtons;
    std::unique_ptr<DeleteKey> m_deleteKey;
};

} // namespace vorel

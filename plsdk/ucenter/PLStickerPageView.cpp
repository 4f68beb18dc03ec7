// The emoji grid and its delete key with the key's repeat timer.
#include "plsdk/ucenter/PLStickerPageView.h"

#include "plsdk/core/PLSDKResources.h"
#include "plsdk/core/PLSdkContext.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// In points: a 32-point cell on a 48-point pitch leaves 16 points between rows, which
// layoutCells() splits between the touch areas above and below.
constexpr float cellSize = 32;
constexpr float rowPitch = 48;
constexpr size_t columns = 7;

} // namespace

// Reports on touch-down (through a repeating timer), on touch-up inside,
// and stops repeating when the touch ends either way.
class PLStickerPageView::DeleteKey : public UIButton {
public:
    explicit DeleteKey(PLStickerPageView& page)
        : m_page(page)
    {
    }

    // Dropping the timer ends the repeat; with no timer running this does nothing, so it may be
    // called at any time.
    void stop() { m_repeat.reset(); }

    void touchesBegan(const std::vector<UITouch>& touches) override
    {
        UIButton::touchesBegan(touches);
        if (!PLSdkContext::isStarted())
            return;
        // Nothing is reported at touch-down itself: a tap shorter than 0.1 s deletes once, from
        // touchesEnded(). A key held for 0.35 s reports at 0.1, 0.2 and 0.3 s and once more on
        // release inside, four in all. Assigning m_repeat also replaces a timer left from an
        // earlier touch.
        m_repeat = PLSdkContext::current().runLoop().scheduleTimer(
            deleteRepeatInterval, deleteRepeatInterval, [this] { m_page.reportDelete(); });
    }

    void touchesEnded(const std::vector<UITouch>& touches) override
    {
        const bool inside = !touches.empty() && pointInside(touches.front().location);
        // The repeat ends before the last report, so no tick can follow the release. The base's
        // touchesEnded() is not called, so the highlight is cleared by hand.
        stop();
        setHighlighted(false);
        if (inside)
            m_page.reportDelete();
    }

    // A cancelled touch stops the repeat without the final report that a release inside gives.
    void touchesCancelled(const std::vector<UITouch>& touches) override
    {
        stop();
        UIButton::touchesCancelled(touches);
    }

private:
    PLStickerPageView& m_page;
    std::unique_ptr<RunLoop::Timer> m_repeat;
};

PLStickerPageView::PLStickerPageView()
    : UIQueuingPageView(reuseIdentifier)
    , m_deleteKey(std::make_unique<DeleteKey>(*this))
{
    VOREL_ASSERT_MAIN_THREAD();
    for (size_t i = 0; i < emojisPerPage; ++i) {
        auto button = std::make_unique<UIButton>();
        button->setTitleFont(UIFont::systemFontOfSize(16));
        // The handler keeps the cell's index, not an emoji, so a recycled page reports what
        // m_shown holds at the time of the tap.
        button->setTouchUpInside([this, i](UIButton&) {
            if (i >= m_shown.size() || !m_delegate)
                return;
            m_delegate->stickerPageViewDidClickEmoji(*this, m_shown[i]);
        });
        addSubview(button.get());
        m_emojiButtons.push_back(std::move(button));
    }
    m_deleteKey->setImageForState(PLSDKResources::sdkImageNamed("pl_su_emojiDel.png"), UIControlStateNormal);
    addSubview(m_deleteKey.get());
}

// Defined here because the unique_ptr to DeleteKey can only be destroyed where that class is
// complete.
PLStickerPageView::~PLStickerPageView() = default;

void PLStickerPageView::configureWithEmojis(const std::vector<PLEmoji>& emojis)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Both ends are clamped, so a short or missing page is no error. With 50 emoji, page 2 takes
    // entries 40 to 49 and hides cells 10 to 19; page 3 starts at 50 and shows none.
    const size_t first = std::min(pageIndex() * emojisPerPage, emojis.size());
    const size_t last = std::min(first + emojisPerPage, emojis.size());
    m_shown.assign(emojis.begin() + ptrdiff_t(first), emojis.begin() + ptrdiff_t(last));
    for (size_t i = 0; i < m_emojiButtons.size(); ++i) {
        UIButton& button = *m_emojiButtons[i];
        const bool filled = i < m_shown.size();
        button.setTitle(filled ? m_shown[i].image : std::string());
        button.setHidden(!filled);
    }
}

void PLStickerPageView::stopDeleteRepeat()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_deleteKey->stop();
}

UIButton& PLStickerPageView::deleteButton()
{
    VOREL_ASSERT_MAIN_THREAD();
    return *m_deleteKey;
}

void PLStickerPageView::setFrame(CGRect frame)
{
    VOREL_ASSERT_MAIN_THREAD();
    UIQueuingPageView::setFrame(frame);
    layoutCells();
}

void PLStickerPageView::layoutCells()
{
    const float width = frame().width;
    // Seven columns have eight gaps, counting both borders. A width of 375 gives (375 - 224) / 8 =
    // 18.875.
    const float gap = (width - cellSize * columns) / 8;
    // Negative insets widen each touch area by half the space to its neighbour, so adjacent areas
    // meet without overlapping.
    const UIEdgeInsets touchInsets { -8, -gap / 2, -8, -gap / 2 };
    for (size_t i = 0; i < m_emojiButtons.size(); ++i) {
        const float column = float(i % columns);
        const float row = float(i / columns);
        m_emojiButtons[i]->setFrame({ gap + column * (cellSize + gap), row * rowPitch, cellSize, cellSize });
        m_emojiButtons[i]->setTouchInsets(touchInsets);
    }
    // This is cell 20, row 2 and column 6, the first one after the emoji cells 0 to 19.
    m_deleteKey->setFrame({ width - gap - cellSize, 2 * rowPitch, cellSize, cellSize });
}

void PLStickerPageView::reportDelete()
{
    if (m_delegate)
        m_delegate->stickerPageViewDidClickDeleteButton(*this);
}

} // namespace vorel

// Presentation as a view on top of the window that stands for the presented
// screen; the host finds it there to draw the video over the game.
#include "platform/avfoundation/AVPlayerViewController.h"

#include "platform/avfoundation/AVPlayer.h"
#include "platform/avfoundation/AVPlayerItem.h"
#include "platform/avfoundation/MediaFile.h"
#include "rt2/base/MainThread.h"

namespace vorel {

AVPlayerViewController::AVPlayerViewController()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_presentation.setIdentifier("AVPlayerViewController");
}

AVPlayerViewController::~AVPlayerViewController() = default;

void AVPlayerViewController::presentOver(UIView& window, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_presented)
        return;
    m_presented = true;
    ++m_presentationCount;
    m_presentation.setFrame(window.bounds());
    window.addSubview(&m_presentation);
}

void AVPlayerViewController::dismiss(bool animated)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_presented)
        return;
    m_beingDismissed = true;
    viewWillDisappear(animated);
    m_beingDismissed = false;
    m_presented = false;
    m_presentation.removeFromSuperview();
    // Closing the player stops the video, as the system's player does.
    if (m_player)
        m_player->pause();
}

AVPlayerViewController* AVPlayerViewController::presentedOver(UIView& window)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (UIView* view : window.subviews()) {
        if (auto* presentation = dynamic_cast<PresentationView*>(view))
            return &presentation->controller();
    }
    return nullptr;
}

bool AVPlayerViewController::drawPresentedFrame(std::span<uint8_t> rgba, int32_t width, int32_t height)
{
    VOREL_ASSERT_MAIN_THREAD();
    AVPlayerItem* item = m_presented && m_player ? m_player->currentItem() : nullptr;
    MediaFile* file = item ? item->file() : nullptr;
    if (!file)
        return false;
    if (file->renderFrame(m_player->currentTime(), rgba, width, height))
        return true;
    if (!rgba.empty() && width > 0 && height > 0 && rgba.size() / 4 / size_t(width) >= size_t(height))
        item->failToPlayToEnd();
    return false;
}

} // namespace vorel

/*
 * Passes the closing of the full-screen player on to its holder; a disappearance that is no
 * dismissal gets only the base class's handling.
 */
#include "rt2/iOS/VorelAVPlayerViewController.h"

#include "rt2/base/MainThread.h"
#include "rt2/iOS/VideoViewHolder.h"

namespace vorel {

VorelAVPlayerViewController::VorelAVPlayerViewController(VideoViewHolder& holder)
    : m_videoViewHolder(holder)
{
    VOREL_ASSERT_MAIN_THREAD();
}

void VorelAVPlayerViewController::viewWillDisappear(bool animated)
{
    AVPlayerViewController::viewWillDisappear(animated);
    if (isBeingDismissed())
        m_videoViewHolder.onControlDismissing();
}

} // namespace vorel

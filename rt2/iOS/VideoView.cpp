/*
 * Holds the video's player view holder and calls its destroy() before any member goes, while the
 * video reference remains usable.
 */
#include "rt2/iOS/VideoView.h"

#include "rt2/base/MainThread.h"
#include "rt2/iOS/VideoViewHolder.h"

namespace vorel {

VideoView::VideoView(NativeVideo& video, VorelNativePlayer_ios* player)
    : m_video(video)
    , m_holder(std::make_unique<VideoViewHolder>(*this, player))
{
    VOREL_ASSERT_MAIN_THREAD();
}

VideoView::~VideoView()
{
    m_holder->destroy();
}

} // namespace vorel

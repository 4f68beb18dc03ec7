#include "rt2/iOS/VideoView.h"

#include "rt2/iOS/VideoViewHolder.h"

namespace vorel {

VideoView::VideoView(NativeVideo& video, VorelNativePlayer_ios* player)
    : m_video(video)
    , m_holder(std::make_unique<VideoViewHolder>(*this, player))
{
}

VideoView::~VideoView()
{
    m_holder->destroy();
}

} // namespace vorel

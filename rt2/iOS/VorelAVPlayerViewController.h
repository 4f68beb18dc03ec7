// VorelAVPlayerViewController: the full-screen player of a video; the user
// closing it tells the video's holder.
// REQUIRES: main thread only. The holder owns the controller.
#pragma once

#include "platform/avfoundation/AVPlayerViewController.h"

namespace vorel {

class VideoViewHolder;

class VorelAVPlayerViewController final : public AVPlayerViewController {
public:
    explicit VorelAVPlayerViewController(VideoViewHolder& holder);

protected:
    void viewWillDisappear(bool animated) override;

private:
    VideoViewHolder& m_videoViewHolder;
};

} // namespace vorel

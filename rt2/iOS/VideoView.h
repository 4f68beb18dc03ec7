// VideoView: the native video's link to its player view holder; deleting it
// takes the player off the screen.
// REQUIRES: main thread only. The video owns the view.
#pragma once

#include <memory>

namespace vorel {

class NativeVideo;
class VideoViewHolder;
class VorelNativePlayer_ios;

class VideoView {
public:
    VideoView(NativeVideo& video, VorelNativePlayer_ios* player);
    ~VideoView();
    VideoView(const VideoView&) = delete;
    VideoView& operator=(const VideoView&) = delete;

    NativeVideo& video() { return m_video; }
    VideoViewHolder& holder() { return *m_holder; }

private:
    NativeVideo& m_video;
    std::unique_ptr<VideoViewHolder> m_holder;
};

} // namespace vorel

// NativeVideo: the script-visible video object behind the page's video
// element. load() opens `src` in the platform's player, which reports
// "canplay" or "error"; play() presents the player full screen over the game
// once it can play; the end of the video, or the user closing the player,
// reports "ended". Listeners are kept per event name.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ListenerList.h"
#include "rt2/bindings/ObjectRef.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vorel {

class JSFunctionHolder;
class VideoView;
class VorelNativePlayer_ios;

class NativeVideo final : public CoreObject {
public:
    enum class Event : int32_t { CanPlay = 0, Ended = 1, Error = 2, Waiting = 3 };

    // `player` (null without one) outlives the video.
    static ObjectRef<NativeVideo> create(VorelNativePlayer_ios* player);
    ~NativeVideo() override;

    // The constructor binding makes the script object.
    void createScriptObject(JSContextRef) override { }

    void load();
    // Presents and plays once the video can play; nothing before.
    void play();
    void pause();
    // `type` one of "canplay", "ended", "error", "waiting"; others are ignored.
    void addEventListener(const std::string& type, JSFunctionHolder* listener);
    void removeEventListener(const std::string& type, JSFunctionHolder* listener);

    float volume() const;
    void setVolume(float volume);
    float currentTime() const;
    void setCurrentTime(float seconds);
    float duration() const;

    const std::string& src() const { return m_src; }
    void setSrc(std::string src) { m_src = std::move(src); }
    int32_t width() const { return m_width; }
    void setWidth(int32_t width) { m_width = width; }
    int32_t height() const { return m_height; }
    void setHeight(int32_t height) { m_height = height; }
    bool canPlay() const { return m_canPlay; }
    VideoView& videoView() { return *m_videoView; }

    // From the player: the item's outcomes.
    void onCanPlay();
    void dispatchEvent(Event event);

private:
    explicit NativeVideo(VorelNativePlayer_ios* player);

    // Owned by this video, so they hold no reference back to it: the script
    // object alone decides when the video goes.
    std::array<ListenerList, 4> m_listeners { ListenerList(this), ListenerList(this), ListenerList(this),
        ListenerList(this) };
    std::unique_ptr<VideoView> m_videoView;
    std::string m_src;
    bool m_canPlay { false };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
};

} // namespace vorel

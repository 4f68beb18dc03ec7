// The video object's state and its listener lists; the playing is the view
// holder's.
#include "rt2/iOS/NativeVideo.h"

#include "rt2/base/MainThread.h"
#include "rt2/iOS/VideoView.h"
#include "rt2/iOS/VideoViewHolder.h"

#include <cmath>
#include <optional>

namespace vorel {

namespace {

// Names must match exactly, including case. The result indexes m_listeners, so "error" selects
// list 2 and the enum values must stay within that array's four entries.
std::optional<NativeVideo::Event> eventOfType(const std::string& type)
{
    if (type == "canplay")
        return NativeVideo::Event::CanPlay;
    if (type == "ended")
        return NativeVideo::Event::Ended;
    if (type == "error")
        return NativeVideo::Event::Error;
    if (type == "waiting")
        return NativeVideo::Event::Waiting;
    return std::nullopt;
}

} // namespace

ObjectRef<NativeVideo> NativeVideo::create(VorelNativePlayer_ios* player)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<NativeVideo>(Adopt, new NativeVideo(player));
}

// The view receives *this before m_src, m_canPlay and the sizes are initialised, since they are
// declared after m_videoView. Its constructor must not read them.
NativeVideo::NativeVideo(VorelNativePlayer_ios* player)
    : m_videoView(std::make_unique<VideoView>(*this, player))
{
}

NativeVideo::~NativeVideo()
{
    // The lists are emptied before the view is destroyed; left to the reverse order of
    // declaration, the view would go first.
    for (ListenerList& list : m_listeners)
        list.clear();
    m_videoView.reset();
}

void NativeVideo::load()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The source is read at this moment, so setSrc() alone changes nothing in the player until the
    // next load().
    m_videoView->holder().load(m_src);
}

void NativeVideo::play()
{
    VOREL_ASSERT_MAIN_THREAD();
    // A call made too early is dropped, not remembered, so the script has to call again after
    // "canplay". The size is passed as it stands now; a later setWidth() or setHeight() reaches
    // the holder only with another play().
    if (m_canPlay)
        m_videoView->holder().playWithXYWidthHeight(0, 0, m_width, m_height);
}

void NativeVideo::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    m_videoView->holder().pause();
}

void NativeVideo::addEventListener(const std::string& type, JSFunctionHolder* listener)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (const auto event = eventOfType(type); event && listener)
        m_listeners[size_t(*event)].add(listener, this);
}

void NativeVideo::removeEventListener(const std::string& type, JSFunctionHolder* listener)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (const auto event = eventOfType(type); event && listener)
        m_listeners[size_t(*event)].remove(listener, this);
}

float NativeVideo::volume() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_videoView->holder().getVolume();
}

void NativeVideo::setVolume(float volume)
{
    VOREL_ASSERT_MAIN_THREAD();
    // NaN becomes 0 because it fails every ordered comparison and would slip through a range
    // check; other values, including infinities, are passed on unchanged.
    m_videoView->holder().setVolume(std::isnan(volume) ? 0 : volume);
}

float NativeVideo::currentTime() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_videoView->holder().getCurrentTime();
}

void NativeVideo::setCurrentTime(float seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_videoView->holder().setCurrentTime(std::isnan(seconds) ? 0 : seconds);
}

float NativeVideo::duration() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_videoView->holder().getDuration();
}

void NativeVideo::onCanPlay()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Set before the dispatch so that a listener calling play() from within "canplay" already gets
    // through its check.
    m_canPlay = true;
    dispatchEvent(Event::CanPlay);
}

void NativeVideo::dispatchEvent(Event event)
{
    VOREL_ASSERT_MAIN_THREAD();
    // A listener may drop the last script reference to this video.
    ObjectRef<NativeVideo> protect(this);
    // Listeners are called without arguments. `protect` may release the last reference on return,
    // so nothing after this call's scope may touch the members.
    m_listeners[size_t(event)].dispatch(0, nullptr);
}

} // namespace vorel

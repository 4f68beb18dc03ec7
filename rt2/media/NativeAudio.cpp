// The script's sound object on top of an engine player. The engine is the
// live runtime context's (its media system's); without one (the runtime is
// stopping) loading does nothing.
#include "rt2/media/NativeAudio.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/core/FileServices.h"
#include "rt2/core/NativeContext.h"
#include "rt2/media/AudioCache.h"
#include "rt2/media/AudioEngine.h"
#include "rt2/media/AudioMediaSystem.h"
#include "rt2/media/AudioPlayer.h"
#include "rt2/resources/ResourceCache.h"

#include <iterator>

namespace vorel {

namespace {

// The position in this table is the event number, so the order has to agree with the event
// constants: number 2 gives "onError".
constexpr const char* eventMethods[] = {
    "onCanplay",
    "onEnd",
    "onError",
    "onTimeUpdate",
    "onPlay",
    "onPause",
    "onStop",
    "onWaiting",
    "onSeeking",
    "onSeeked",
};

// Only looks up the engine, whereas startedEngine also starts it. play() uses this one, so asking
// for playback does not start an engine by itself.
AudioEngine* currentEngine()
{
    return currentNativeContext ? AudioMediaSystem::engineOf(*currentNativeContext) : nullptr;
}

// A load is the first use of sound: it starts the engine.
AudioEngine* startedEngine()
{
    return currentNativeContext ? AudioMediaSystem::startEngineOf(*currentNativeContext) : nullptr;
}

} // namespace

ObjectRef<NativeAudio> NativeAudio::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<NativeAudio>(Adopt, new NativeAudio);
}

NativeAudio::~NativeAudio() = default;

// Numbers outside the table, negative ones included, give null, and dispatch then calls no method.
const char* NativeAudio::eventMethodName(int32_t event)
{
    VOREL_ASSERT_MAIN_THREAD();
    return event >= 0 && event < int32_t(std::size(eventMethods)) ? eventMethods[event] : nullptr;
}

void NativeAudio::destroyPlayer()
{
    m_player.reset();
}

// The old player goes first, and with it its events: dispatch drops those whose player is not the
// current one. The play flags are reset, but a time or volume set beforehand is kept. Without an
// engine the sound stays NotLoaded and has no player.
void NativeAudio::load(const std::string& url)
{
    VOREL_ASSERT_MAIN_THREAD();
    destroyPlayer();
    m_playRequested = false;
    m_playing = false;
    m_state = NotLoaded;
    AudioEngine* engine = startedEngine();
    if (!engine) {
        log(LogLevel::Error, "Audio:no audio engine to load %s", url.c_str());
        return;
    }
    m_player = engine->createPlayer(this);

    std::string path = url;
    if (engine->runtimeMode() == 2) {
        // currentNativeContext is not null here, because startedEngine returns an engine only when
        // there is a context. The URL is replaced by a disk path only when the cache has a record
        // that marks it as in the package; otherwise it is loaded as given.
        ResourceCache* cache = currentNativeContext->getResourceCache();
        CacheRecord record;
        if (cache && cache->lookup(url, record) && record.code == CacheRecord::InPackage)
            path = currentNativeContext->services().fileServices().getDiskPath(url);
    }
    m_player->path = path;
    m_player->cache = engine->load(path, m_player.get());
    m_player->stopRequested = false;
}

// What happens depends on the load: after an error nothing, when Ready playback starts at once,
// and before that the request is remembered until Canplay.
void NativeAudio::play()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_playing)
        return;
    AudioEngine* engine = currentEngine();
    // The request is not remembered in this case, so the script has to call play() again later.
    if (engine && engine->runtimeMode() == 1 && engine->isPaused())
        return;
    if (m_state == LoadError)
        return;
    if (m_state == Ready) {
        dispatch(m_player.get(), Play);
        m_playing = true;
        // The Play callback runs script, which may have called destroy().
        if (!m_player)
            return;
        // Resumes where pause() left off: paused at 12.5 seconds, the next play seeks to 12.5 and
        // then clears the pending time.
        m_player->setTime(m_pendingTime);
        if (m_pendingTime > 0)
            m_pendingTime = 0;
        // Zero is a volume like any other and is applied; only a negative value is skipped.
        if (m_pendingVolume >= 0)
            m_player->setVolume(m_pendingVolume);
        m_player->play(false);
        return;
    }
    dispatch(m_player.get(), Waiting);
    m_playRequested = true;
}

// Called by dispatch, after Canplay for a remembered request and after End for a looping sound. It
// sends no Play event, and m_playing must be false on entry or it does nothing.
void NativeAudio::startAfterLoad()
{
    if (m_playing || !m_player)
        return;
    m_playing = true;
    m_player->setTime(m_pendingTime);
    m_player->play(false);
}

bool NativeAudio::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_playing)
        return false;
    m_playing = false;
    m_playRequested = false;
    if (m_player) {
        // The position is read before the player is paused and kept for the next play(). The Pause
        // event goes out last, so its callback sees the settled state.
        m_pendingTime = m_player->currentTime();
        m_player->pause(false);
    } else {
        m_pendingTime = 0;
    }
    dispatch(m_player.get(), Pause);
    return true;
}

// For a loaded sound the script hears Stop, Seeking, Seeked and then Canplay. m_playing is already
// false during the seek, so setCurrentTime sends neither Waiting nor its own Canplay.
void NativeAudio::stop()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_playing)
        return;
    m_playing = false;
    // Cleared before the closing Canplay, which would otherwise honour the old request through
    // startAfterLoad.
    m_playRequested = false;
    if (m_player && !m_player->checkFinished())
        m_player->pause(false);
    dispatch(m_player.get(), Stop);
    setCurrentTime(0);
    m_pendingTime = 0;
    dispatch(m_player.get(), Canplay);
}

void NativeAudio::destroy()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_player)
        return;
    // The callback is dropped before the player, so nothing that happens while the player goes
    // reaches the script.
    m_callback.assign(nullptr);
    destroyPlayer();
}

void NativeAudio::onLoadError()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Set before the event, so a play() called from the error callback is refused.
    m_state = LoadError;
    dispatch(m_player.get(), Error);
}

void NativeAudio::setCurrentTime(float seconds)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_player) {
        m_pendingTime = seconds;
        return;
    }
    dispatch(m_player.get(), Seeking);
    if (m_playing)
        dispatch(m_player.get(), Waiting);
    // A script callback above may have destroyed the player.
    if (m_player && !m_player->setTime(seconds))
        m_pendingTime = seconds;
    dispatch(m_player.get(), Seeked);
    // The sound is still playing here, so the play() or startAfterLoad() that dispatch may call on
    // Canplay returns at once.
    if (m_playing && m_state == Ready)
        dispatch(m_player.get(), Canplay);
}

// All events to the script pass through here. An event from a player that load() or destroy() has
// replaced is dropped by the comparison.
void NativeAudio::dispatch(AudioPlayer* player, int32_t event)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (player != m_player.get())
        return;
    // A callback that drops the script's last reference must not free us midway.
    ObjectRef<NativeAudio> protect(this);
    // Time updates reach the script only while the sound plays and at least one time callback is
    // counted.
    if (event == TimeUpdate && (m_timeCallbacks < 1 || !m_playing))
        return;
    // Nor may a callback that calls destroy() free the callback object it runs in.
    const ScriptRef<CoreObject> callback = m_callback;
    // Before, a looping sound called "onEnd" at each pass (thousands a second
    // for a clip of a few milliseconds), which pages hear as "ended". Now it
    // starts again without one, as a browser's looping audio does. Pinned by
    // PageAudioTest.ALoopingSourceNeverEnds.
    if (event == End) {
        // Must be cleared before startAfterLoad, which returns at once while m_playing is set.
        m_playing = false;
        if (m_loop) {
            startAfterLoad();
            return;
        }
        if (callback)
            callJSMethod(callback.get(), "onEnd");
        return;
    }
    const char* method = eventMethodName(event);
    if (method && callback)
        callJSMethod(callback.get(), method);
    if (event == Error)
        m_state = LoadError;
    if (event != Canplay)
        return;
    // Set after the callback has run. On a first load, a play() inside onCanplay therefore still
    // finds the sound not Ready and only sets m_playRequested, which the lines below then act on.
    m_state = Ready;
    if (m_autoplay)
        play();
    else if (m_playRequested)
        startAfterLoad();
}

// Zero stands for a length that is not known: there is no player, or the player has no cache
// entry.
float NativeAudio::duration() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_player && m_player->cache ? m_player->cache->duration : 0.0f;
}

float NativeAudio::currentTime() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_player ? m_player->currentTime() : 0.0f;
}

float NativeAudio::volume() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_player ? m_player->volume : 1.0f;
}

void NativeAudio::setVolume(float value)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_player) {
        // Without a player the value waits here until play() finds the sound Ready and passes it
        // on.
        m_pendingVolume = value;
        return;
    }
    m_player->setVolume(value);
}

} // namespace vorel

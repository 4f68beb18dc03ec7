// The audio engine: one OpenAL context with a fixed pool of sources, a record
// per sound file and the players that borrow sources. Everything but the
// streaming loops runs on the main thread inside the tick; decoding is a task
// of the engine's queue, so a load's outcome always arrives on a later tick.
#include "rt2/media/AudioEngine.h"

#include "platform/audio/AudioSession.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/core/ExternalInterface.h"
#include "rt2/core/NativeContext.h"
#include "rt2/media/AudioCache.h"
#include "rt2/media/AudioPlayer.h"
#include "rt2/media/NativeAudio.h"
#include "rt2/media/VorelAudioEngineSessionHandler.h"
#include "rt2/resources/FileOperations.h"

namespace vorel {

void logALError(int32_t site)
{
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        log(LogLevel::Error, "AP:%d alError 0x%04X\n", site, unsigned(error));
}

AudioEngine::AudioEngine(
    NativeContext& context, std::unique_ptr<AudioDevice> device, std::function<bool()> isApplicationActive)
    : m_runtimeContext(context)
    , m_device(std::move(device))
{
    VOREL_ASSERT_MAIN_THREAD();
    setUpSession();
    if (m_device) {
        m_context = alcCreateContext(m_device->handle(), m_device->contextAttributes());
        if (m_context) {
            alcMakeContextCurrent(m_context);
        } else {
            log(LogLevel::Error, "Audio:alcCreateContext FAILED! error = %x.",
                unsigned(alcGetError(m_device->handle())));
            m_device.reset();
        }
    }
    if (m_context) {
        makePool();
        // Warm-up: the first buffer OpenAL makes is the slow one.
        ALuint warmUp = 0;
        alGenBuffers(1, &warmUp);
        alDeleteBuffers(1, &warmUp);
        alGetError();
        // Before: the PCM memory was attached with alBufferDataStatic and the
        // attach skipped where the library lacks it, which left every short
        // sound silent on OpenAL Soft (it has no such extension). Now a
        // missing extension means the PCM is handed over with alBufferData
        // once decoded. Pinned by NativeAudioScript.ShortAndStreamedFilesSound.
        m_bufferDataStatic = reinterpret_cast<BufferDataStatic>(alGetProcAddress("alBufferDataStatic"));
    }
    m_sessionHandler = std::make_unique<VorelAudioEngineSessionHandler>(*this, std::move(isApplicationActive));
}

AudioEngine::~AudioEngine()
{
    for (AudioPlayer* player : std::vector<AudioPlayer*>(m_allPlayers.begin(), m_allPlayers.end()))
        player->detachFromEngine();
    m_allPlayers.clear();
    m_playingPlayers.clear();
    if (m_context) {
        alcMakeContextCurrent(m_context);
        alcProcessContext(m_context);
        if (m_sourceZeroSeen) {
            const ALuint zero = 0;
            alDeleteSources(1, &zero);
        }
        for (int32_t i = 0; i < m_sourceCount; ++i)
            alDeleteSources(1, &m_sources[i].name);
        m_caches.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    m_caches.clear();
    m_device.reset();
    m_sessionHandler->destroy();
}

void AudioEngine::setUpSession()
{
    AudioSession& session = AudioSession::sharedInstance();
    std::string error;
    if (!session.setCategory(AudioSession::Category::Ambient, error))
        log(LogLevel::Error, "Audio:setCategory %s", error.c_str());
    if (!session.setActive(true, false, error))
        log(LogLevel::Error, "Audio:setActive %s", error.c_str());
}

void AudioEngine::makePool()
{
    m_sourceCount = maxSources;
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        alGetError();
        ALuint name = 0;
        alGenSources(1, &name);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            log(LogLevel::Error, "Audio:alGenSources FAILED! error = %x.", unsigned(error));
            m_sourceCount = i;
            break;
        }
        if (!name) {
            // Source 0 reads as "no source" everywhere: keep it out of the pool.
            m_sourceZeroSeen = true;
            --i;
            continue;
        }
        m_sources[i] = { name, false };
    }
}

int32_t AudioEngine::runtimeMode() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_runtimeContext.runtimeMode;
}

std::unique_ptr<AudioPlayer> AudioEngine::createPlayer(NativeAudio* owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto player = std::make_unique<AudioPlayer>(*this, owner);
    player->pausedByEngine = m_paused;
    m_allPlayers.insert(player.get());
    return player;
}

AudioCache* AudioEngine::load(const std::string& path, AudioPlayer* player)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!player)
        return nullptr;
    auto found = m_caches.find(path);
    AudioCache* cache;
    if (found == m_caches.end()) {
        const std::string fullPath = path.starts_with('/') ? path : getResourcePath() + "/" + path;
        cache = m_caches.emplace(path, std::make_unique<AudioCache>(*this, fullPath)).first->second.get();
        pushTask([cache] { cache->decode(); });
    } else {
        cache = found->second.get();
    }
    cache->loadListeners.push_back(player);
    if ((cache->state == AudioCache::Ready || cache->state == AudioCache::Failed) && cache->decoded
        && !cache->callbackScheduled)
        cache->scheduleLoadCallback();
    return cache;
}

AudioCache* AudioEngine::findCache(const std::string& path)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found = m_caches.find(path);
    return found == m_caches.end() ? nullptr : found->second.get();
}

void AudioEngine::pushTask(std::function<void()> task)
{
    std::lock_guard lock(m_tasksLock);
    m_tasks.push_back(std::move(task));
}

ALuint AudioEngine::acquireSource()
{
    VOREL_ASSERT_MAIN_THREAD();
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        if (!m_sources[i].inUse) {
            m_sources[i].inUse = true;
            return m_sources[i].name;
        }
    }
    return 0;
}

void AudioEngine::freeSource(ALuint source)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        if (m_sources[i].name == source)
            m_sources[i].inUse = false;
    }
}

void AudioEngine::forgetPlayer(AudioPlayer* player)
{
    VOREL_ASSERT_MAIN_THREAD();
    m_allPlayers.erase(player);
    m_playingPlayers.erase(player);
}

size_t AudioEngine::memoryUsage() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return sizeof(AudioEngine) + sizeof(AudioPlayer) * m_allPlayers.size();
}

void AudioEngine::update()
{
    VOREL_ASSERT_MAIN_THREAD();
    struct Event {
        AudioPlayer* player;
        int32_t event;
    };
    std::vector<Event> events;
    for (auto it = m_playingPlayers.begin(); it != m_playingPlayers.end();) {
        AudioPlayer* player = *it;
        if (player->checkFinished() && !player->pausedByEngine) {
            events.push_back({ player, NativeAudio::End });
            player->releaseSource();
            it = m_playingPlayers.erase(it);
            continue;
        }
        if (player->timeUpdateDue.exchange(false))
            events.push_back({ player, NativeAudio::TimeUpdate });
        ++it;
    }

    // Before: the tasks also ran while the engine was paused, when no OpenAL
    // context is current, so a sound loaded during an interruption (the
    // scripts keep running) failed to decode and stayed failed. Now the tasks
    // wait for the resume. Pinned by
    // NativeAudioScript.LoadsDuringAnInterruptionWaitForTheResume.
    std::vector<std::function<void()>> tasks;
    if (!m_paused) {
        std::lock_guard lock(m_tasksLock);
        tasks.swap(m_tasks);
    }
    for (auto& task : tasks)
        task();

    // A script callback may destroy any player: each is looked up again.
    for (const Event& event : events) {
        if (isLive(event.player) && event.player->owner)
            event.player->owner->dispatch(event.player, event.event);
    }
}

void AudioEngine::pause()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_paused)
        return;
    m_paused = true;
    if (runtimeMode() == 1) {
        // The scripts are told ("onPause") and restart their own sounds. Their
        // callbacks may run the collector: the owners are held meanwhile.
        std::vector<ObjectRef<NativeAudio>> owners;
        for (AudioPlayer* player : m_playingPlayers) {
            if (player->owner)
                owners.emplace_back(player->owner);
        }
        bool pausedOne = false;
        for (const ObjectRef<NativeAudio>& owner : owners) {
            // An earlier owner's "onPause" may have destroyed this one's player.
            AudioPlayer* player = owner->player();
            if (!player || !m_playingPlayers.count(player))
                continue;
            pausedOne |= owner->pause();
        }
        if (pausedOne)
            m_interruptionNotified = true;
    } else {
        for (AudioPlayer* player : std::vector<AudioPlayer*>(m_playingPlayers.begin(), m_playingPlayers.end()))
            player->pause(true);
    }
    if (m_context) {
        alcSuspendContext(m_context);
        alcMakeContextCurrent(nullptr);
        std::string error;
        if (!AudioSession::sharedInstance().setActive(false, true, error))
            log(LogLevel::Error, "Audio:setActive %s", error.c_str());
    }
}

void AudioEngine::resume()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_paused)
        return;
    m_paused = false;
    if (m_context) {
        setUpSession();
        alcMakeContextCurrent(m_context);
        alcProcessContext(m_context);
    }
    if (runtimeMode() == 1) {
        m_interruptionNotified = false;
        return;
    }
    for (AudioPlayer* player : std::vector<AudioPlayer*>(m_playingPlayers.begin(), m_playingPlayers.end())) {
        if (m_playingPlayers.count(player) && player->pausedByEngine)
            player->play(true);
    }
}

void AudioEngine::onInterruption(bool began)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (began) {
        if (m_paused)
            return;
        m_interrupted = true;
        pause();
        if (m_interruptionNotified)
            ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
        return;
    }
    if (!m_interrupted)
        return;
    m_interrupted = false;
    const bool notified = m_interruptionNotified;
    if (m_paused)
        resume();
    if (notified)
        ExternalInterface::sendGlobalEvent("AudioInterruptionEnd", nullptr);
    m_interruptionNotified = false;
}

} // namespace vorel

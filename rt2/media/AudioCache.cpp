// Decoding a sound file into its record. The engine keys records by the path
// the game gave; the record's own path is absolute (a relative one is taken
// from the bundle's resources). Only files inside the game's folders are read:
// a script's path must not reach the rest of the machine.
#include "rt2/media/AudioCache.h"

#include "platform/audio/AudioFileReader.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/media/AudioEngine.h"
#include "rt2/media/AudioPlayer.h"
#include "rt2/media/NativeAudio.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"

#include <algorithm>
#include <utility>

namespace vorel {

namespace {

// Compares text only, so the caller must have refused dot segments first. The slash added to root
// stops "/app/data2/x" from matching "/app/data". The root itself is not inside, and an empty root
// matches nothing; without that test it would become "/" and match every absolute path.
bool isInside(const std::string& path, std::string root)
{
    if (root.empty())
        return false;
    if (root.back() != '/')
        root += '/';
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

// True for an absolute path without "." or ".." segments inside the bundle,
// the data folder (Documents, Library, tmp) or the file system's work folder.
bool isInsideGameFolders(const std::string& path)
{
    // A NUL is refused because a C string made from the path would end there, naming another file
    // than the one checked.
    if (!path.starts_with('/') || path.find('\0') != std::string::npos)
        return false;
    // Walks the segments after the leading slash: "/a/../b" gives "a", then "..", and is refused.
    // At the last segment find returns npos, which min turns into the path's length.
    size_t start = 1;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment(path.data() + start, end - start);
        if (segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    // Takes the parent of Documents: "/x/Documents/" loses its slash, then its last segment,
    // leaving "/x". Without the trimming, only the final slash would go. A path with no slash
    // gives an empty folder, which isInside refuses.
    std::string dataFolder = getDocumentsPath();
    while (!dataFolder.empty() && dataFolder.back() == '/')
        dataFolder.pop_back();
    dataFolder = dataFolder.substr(0, dataFolder.rfind('/') == std::string::npos ? 0 : dataFolder.rfind('/'));
    return isInside(path, getResourcePath()) || isInside(path, dataFolder)
        || isInside(path, FileUtils::getInstance().getWorkDirectory());
}

} // namespace

AudioCache::AudioCache(AudioEngine& owner, std::string filePath)
    : engine(owner)
    , path(std::move(filePath))
{
    VOREL_ASSERT_MAIN_THREAD();
}

// This body runs before the members are destroyed, so pcm still exists while a buffer that may be
// using it is deleted.
AudioCache::~AudioCache()
{
    if (buffer != noBuffer)
        alDeleteBuffers(1, &buffer);
}

void AudioCache::decode()
{
    VOREL_ASSERT_MAIN_THREAD();
    decoded = false;
    state = Loading;
    // The lambda lets a failing step simply return: state is then still Loading, which the shared
    // ending turns into Failed.
    [&] {
        // Before: any path a script named was opened. Now one outside the
        // game's folders fails like a missing file ("onError").
        // Pinned by NativeAudioScript.PathsOutsideTheGameFoldersGiveError.
        if (!isInsideGameFolders(path)) {
            log(LogLevel::Error, "Audio:AC Open refused, %s is outside the game's folders", path.c_str());
            return;
        }
        long error = 0;
        std::unique_ptr<AudioFileReader> reader = AudioFileReader::open(path, error);
        if (!reader) {
            log(LogLevel::Error, "Audio:AC Open FAILED, Error = %ld", error);
            return;
        }
        const AudioFileFormat fileFormat = reader->fileDataFormat();
        if (fileFormat.channels > 2) {
            log(LogLevel::Error, "Audio:Unsupported Format, channel count is greater than stereo");
            return;
        }
        // Written as a negated comparison so that a NaN rate is refused too; the rate is a divisor
        // below.
        if (fileFormat.channels < 1 || !(fileFormat.sampleRate >= 1)) {
            log(LogLevel::Error, "Audio:GetProperty(FileDataFormat) FAILED, Error = %ld", -1L);
            return;
        }
        fileSampleRate = fileFormat.sampleRate;
        channels = fileFormat.channels;
        totalFrames = reader->lengthFrames();
        // Samples are 16-bit, so a stereo frame takes 4 bytes and 44100 such frames take 176400.
        totalBytes = int64_t(bytesPerFrame()) * totalFrames;
        format = channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        sampleRate = int32_t(fileSampleRate);
        duration = float(double(totalFrames) / fileSampleRate);

        // At 44100 Hz stereo the limit is 262144 frames, about 5.9 seconds. A file of exactly the
        // limit is still static.
        if (totalBytes > maxStaticBytes) {
            // 44100 Hz gives 4410 frames, or 17640 bytes in stereo. A nonzero value is also what
            // makes isStreamed true. Rates below 10 give 0, and the record fails.
            chunkFrames = int32_t(fileSampleRate * 0.1);
            if (!chunkFrames)
                return;
            chunkBytes = bytesPerFrame() * chunkFrames;
            for (auto& chunk : chunks) {
                chunk.resize(size_t(chunkBytes));
                const int64_t frames = reader->read(reinterpret_cast<int16_t*>(chunk.data()), chunkFrames);
                chunk.resize(size_t(frames * bytesPerFrame()));
            }
            state = Ready;
            return;
        }

        // Sized once, before the buffer is attached: OpenAL may keep this pointer, so the vector
        // must not reallocate while it is filled. The zeros are the silence left after a short
        // read.
        pcm.assign(size_t(totalBytes), 0);
        // Clears any earlier error, so the check below reports only alGenBuffers.
        alGetError();
        alGenBuffers(1, &buffer);
        if (const ALenum alError = alGetError(); alError != AL_NO_ERROR) {
            log(LogLevel::Error, "Audio:Attaching audio to buffer FAILED: %x", unsigned(alError));
            buffer = noBuffer;
            return;
        }
        const AudioEngine::BufferDataStatic attachStatic = engine.bufferDataStatic();
        if (attachStatic)
            attachStatic(buffer, format, pcm.data(), ALsizei(totalBytes), sampleRate);
        // About 0.3 seconds per read, 13230 frames at 44100 Hz, but no more than the file holds.
        // The minimum of 1 matters at very low rates, where 0 would end the loop without reading.
        const int64_t pieceFrames
            = std::max<int64_t>(1, std::min<int64_t>(int64_t(fileSampleRate * 0.1 * 3), totalFrames));
        pcmFilled = 0;
        while (pcmFilled < totalBytes) {
            // The last piece shrinks to the space left, so a read cannot run past the end of pcm.
            const int64_t frames = std::min(pieceFrames, (totalBytes - pcmFilled) / bytesPerFrame());
            const int64_t got = reader->read(reinterpret_cast<int16_t*>(pcm.data() + pcmFilled), frames);
            if (got <= 0)
                break; // a length that was an estimate: the rest stays silent
            pcmFilled += got * bytesPerFrame();
        }
        // alBufferData copies at once, so it has to wait until pcm is filled; any earlier it would
        // copy silence.
        if (!attachStatic) {
            alBufferData(buffer, format, pcm.data(), ALsizei(totalBytes), sampleRate);
            if (const ALenum alError = alGetError(); alError != AL_NO_ERROR) {
                log(LogLevel::Error, "Audio:Attaching audio to buffer FAILED: %x", unsigned(alError));
                return;
            }
            // OpenAL keeps its own copy.
            pcm = {};
        }
        state = Ready;
    }();
    if (state != Ready) {
        state = Failed;
        if (buffer != noBuffer) {
            alDeleteBuffers(1, &buffer);
            buffer = noBuffer;
        }
    }
    // Set for failures too: AudioEngine::load needs it, with a final state, before it schedules a
    // callback for a player that joins later.
    decoded = true;
    if (!callbackScheduled)
        scheduleLoadCallback();
}

void AudioCache::scheduleLoadCallback()
{
    VOREL_ASSERT_MAIN_THREAD();
    callbackScheduled = true;
    // The engine swaps out its task list before running it, so a callback pushed by decode runs on
    // a later tick. The task holds a bare pointer, so the record must outlive it.
    engine.pushTask([this] { loadCallback(); });
}

void AudioCache::loadCallback()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Cleared before any player is called, so a load of the same path made from a callback can
    // schedule another round.
    callbackScheduled = false;
    if (state != Ready && state != Failed) {
        log(LogLevel::Error, "Audio:LoadCB Invalid state: %d", state);
        return;
    }
    // The list is emptied before the calls, so changes that they make to it do not disturb the
    // loop. After a failure the waiting plays are dropped.
    const std::vector<AudioPlayer*> plays = std::exchange(pendingPlays, {});
    if (state == Ready) {
        for (AudioPlayer* player : plays)
            player->start();
    }
    const std::vector<AudioPlayer*> listeners = std::exchange(loadListeners, {});
    for (AudioPlayer* player : listeners) {
        // A listener's script callback may destroy the players after it.
        if (engine.isLive(player) && player->owner)
            player->owner->dispatch(player, state == Ready ? NativeAudio::Canplay : NativeAudio::Error);
    }
}

// Removes every occurrence, since AudioEngine::load adds the player again on each call.
void AudioCache::forget(AudioPlayer* player)
{
    VOREL_ASSERT_MAIN_THREAD();
    std::erase(pendingPlays, player);
    std::erase(loadListeners, player);
}

} // namespace vorel

// AVPlayerItem: a video file to play. Its status starts unknown; the file is
// probed on a global dispatch queue (MediaFile, and its sound track when it
// has one) and the status becomes ready
// to play or failed on the item's run loop, where the status observers hear
// of it. The end of play and a failure to play to the end are posted on the
// default notification centre with the item as sender.
// REQUIRES: made, observed and destroyed on the run loop's thread. The run
// loop outlives the item (a probe that ends after the item is gone leaves the
// run loop alone).
#pragma once

#include "rt2/base/WeakPtr.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorel {

class AudioFileReader;
class MediaFile;
class RunLoop;

class AVPlayerItem {
public:
    enum class Status { Unknown, ReadyToPlay, Failed };

    static constexpr const char* didPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
    static constexpr const char* failedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";

    // Starts probing `path` (a file; a directory fails).
    static std::shared_ptr<AVPlayerItem> createWithPath(const std::string& path, RunLoop& runLoop);
    ~AVPlayerItem();
    AVPlayerItem(const AVPlayerItem&) = delete;
    AVPlayerItem& operator=(const AVPlayerItem&) = delete;

    const std::string& path() const { return m_path; }
    Status status() const { return m_status; }
    const std::string& error() const { return m_error; }
    // Seconds; 0 until ready.
    double duration() const { return m_duration; }
    // The opened file once ready (for drawing frames); null before or on failure.
    MediaFile* file() const { return m_file.get(); }
    // The decoder of the file's sound track once ready; null without one.
    AudioFileReader* soundTrack() const { return m_soundTrack.get(); }

    // The "status" key path: `callback` runs on each change for `observer`.
    void addStatusObserver(const void* observer, std::function<void(Status)> callback);
    void removeStatusObserver(const void* observer);
    // Posts failedToPlayToEndTimeNotification (a decoding failure during
    // play), once per item.
    void failToPlayToEnd();

private:
    explicit AVPlayerItem(std::string path);
    void finishProbe(std::shared_ptr<MediaFile> file, std::shared_ptr<AudioFileReader> soundTrack, std::string error);

    std::string m_path;
    Status m_status { Status::Unknown };
    std::string m_error;
    double m_duration { 0 };
    bool m_failedToPlay { false };
    std::shared_ptr<MediaFile> m_file; // handed over by the probe's thread, then used here only
    std::shared_ptr<AudioFileReader> m_soundTrack; // likewise
    std::vector<std::pair<const void*, std::function<void(Status)>>> m_observers;
    struct ProbeLink; // what the probe's thread may reach; cut by the destructor
    std::shared_ptr<ProbeLink> m_probeLink;
    WeakPtrFactory<AVPlayerItem> m_weakFactory { *this }; // observers may drop the item
};

} // namespace vorel

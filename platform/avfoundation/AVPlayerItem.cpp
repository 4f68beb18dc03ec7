// Probing off the run loop's thread: the file is opened on a global queue and
// the outcome is handed back to the run loop, where it is dropped when the
// item went away meanwhile.
#include "platform/avfoundation/AVPlayerItem.h"

#include "platform/audio/AudioFileReader.h"
#include "platform/audio/FFmpegModule.h"
#include "platform/avfoundation/MediaFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vorel {

struct AVPlayerItem::ProbeLink {
    std::mutex lock;
    AVPlayerItem* item; // null once the item is gone
    RunLoop* runLoop;
};

std::shared_ptr<AVPlayerItem> AVPlayerItem::createWithPath(const std::string& path, RunLoop& runLoop)
{
    std::shared_ptr<AVPlayerItem> item(new AVPlayerItem(path));
    auto link = std::make_shared<ProbeLink>();
    link->item = item.get();
    link->runLoop = &runLoop;
    item->m_probeLink = link;
    DispatchQueue::global().async([path, link] {
        std::string error;
        std::shared_ptr<MediaFile> file;
        std::shared_ptr<AudioFileReader> soundTrack;
        std::error_code ignored;
        if (path.empty())
            error = "no file to open";
        else if (std::filesystem::is_directory(path, ignored))
            error = path + " is a directory";
        else
            file = MediaFile::open(path, error);
        if (file && file->hasSoundTrack()) {
            long ignoredCode = 0; // a sound track that cannot be decoded leaves the video silent
            // The file opened, so FFmpeg is there.
            soundTrack = FFmpegModule::table()->openAudio(path, ignoredCode);
        }
        std::lock_guard guard(link->lock);
        if (!link->item)
            return;
        link->runLoop->perform(
            [link, file = std::move(file), soundTrack = std::move(soundTrack), error = std::move(error)]() mutable {
                AVPlayerItem* item = nullptr;
                {
                    std::lock_guard guard(link->lock);
                    item = link->item;
                }
                if (item)
                    item->finishProbe(std::move(file), std::move(soundTrack), std::move(error));
            });
    });
    return item;
}

AVPlayerItem::AVPlayerItem(std::string path)
    : m_path(std::move(path))
{
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_probeLink) {
        std::lock_guard guard(m_probeLink->lock);
        m_probeLink->item = nullptr;
    }
}

void AVPlayerItem::finishProbe(
    std::shared_ptr<MediaFile> file, std::shared_ptr<AudioFileReader> soundTrack, std::string error)
{
    m_file = std::move(file);
    m_soundTrack = std::move(soundTrack);
    m_error = std::move(error);
    if (m_file) {
        m_duration = m_file->duration();
        m_status = Status::ReadyToPlay;
    } else {
        m_status = Status::Failed;
    }
    // Observers may remove themselves or others, or drop the item, while they are told.
    const WeakPtr<AVPlayerItem> weak = m_weakFactory.weakPtr();
    const auto observers = m_observers;
    for (const auto& [observer, callback] : observers) {
        if (!weak.get())
            return;
        const bool stillListed = std::any_of(
            m_observers.begin(), m_observers.end(), [o = observer](const auto& entry) { return entry.first == o; });
        if (stillListed)
            callback(m_status);
    }
}

void AVPlayerItem::addStatusObserver(const void* observer, std::function<void(Status)> callback)
{
    m_observers.emplace_back(observer, std::move(callback));
}

void AVPlayerItem::removeStatusObserver(const void* observer)
{
    std::erase_if(m_observers, [observer](const auto& entry) { return entry.first == observer; });
}

void AVPlayerItem::failToPlayToEnd()
{
    if (m_failedToPlay)
        return;
    m_failedToPlay = true;
    NotificationCenter::defaultCenter().post(failedToPlayToEndTimeNotification, this);
}

} // namespace vorel

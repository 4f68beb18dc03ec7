// One session for every web picture, replies on the main queue. The views are
// not owned: each request holds its view weakly and is tied to it
// by a number that a later request for the same view replaces.
#include "platform/webkit/WebImage.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/urlsession/CompletionSession.h"
#include "platform/urlsession/URLSessionConfiguration.h"
#include "platform/webkit/WebAddress.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <limits>
#include <map>
#include <stb/stb_image.h>

namespace vorel {

namespace {

// The latest request for one view. The entry stays after the picture has arrived, because
// imageURL() reads the address from it.
struct Request {
    std::string url;
    WeakPtr<UIImageView> view;
    uint64_t number { 0 };
};

// The key is only compared, never followed: a view may be gone, and a new one may sit at the same
// address in memory. The weak pointer and the number in the entry tell such cases apart.
std::map<const UIImageView*, Request>& requests()
{
    static std::map<const UIImageView*, Request> map;
    return map;
}

platform::CompletionSession& session()
{
    static platform::CompletionSession session(platform::URLSessionConfiguration::defaultSessionConfiguration(),
        DispatchQueue::main(), WebImage::maxImageBytes);
    return session;
}

} // namespace

std::shared_ptr<const UIImage> WebImage::decode(const std::string& bytes)
{
    VOREL_ASSERT_MAIN_THREAD();
    // stb_image takes the length as an int, so longer input is refused before the cast below.
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max()))
        return nullptr;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = int(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the picture's header, so an oversized one is refused before its pixels are
    // allocated. The product is taken in 64 bits: 65536 by 65536 would overflow an int. 4096 by
    // 4096 just passes; 4097 by 4096 does not.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0
        || int64_t(width) * height > maxImagePixels)
        return nullptr;
    // The 4 asks for RGBA whatever the file holds, hence four bytes a pixel in the copy below;
    // channels receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels)
        return nullptr;
    std::vector<uint8_t> rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return std::make_shared<UIImage>(width, height, std::move(rgba));
}

void WebImage::setImageWithURL(UIImageView& view, const std::string& url, std::shared_ptr<const UIImage> placeholder)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto& all = requests();
    // Drops the entries of views that have gone, which would otherwise gather in the map.
    std::erase_if(all, [](const auto& entry) { return !entry.second.view; });
    static uint64_t lastNumber = 0;
    const uint64_t number = ++lastNumber;
    all[&view] = { url, weakPtrTo(view), number };
    view.setImage(std::move(placeholder));
    const UIImageView* key = &view;
    auto task = session().dataTaskWithRequestCompletionHandler(
        platform::MutableURLRequest(url), [key, number](platform::DataTaskResult result) {
            auto& all = requests();
            auto found = all.find(key);
            // A reply counts only if its number is still the view's latest. If a view asks for one
            // picture as number 7 and another as number 8, reply 7 finds 8 in the entry and is
            // dropped, even when it arrives last.
            UIImageView* target
                = found == all.end() || found->second.number != number ? nullptr : found->second.view.get();
            if (!target)
                return;
            const std::string url(addressWithoutQuery(found->second.url));
            // Integer division accepts 200 to 299; a 304 gives 3 and leaves the placeholder.
            if (result.error || !result.response || result.response->statusCode() / 100 != 2) {
                log(LogLevel::Warning, "WebImage: no picture from %s: %s", url.c_str(),
                    result.error ? result.error->description.c_str() : "HTTP error");
                return;
            }
            auto image = decode(result.body);
            if (!image) {
                log(LogLevel::Warning, "WebImage: the picture from %s does not decode", url.c_str());
                return;
            }
            target->setImage(std::move(image));
        });
    task->resume();
}

std::string WebImage::imageURL(const UIImageView& view)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto& all = requests();
    auto found = all.find(&view);
    // The entry of a view that has gone can linger until the next setImageWithURL(), so the weak
    // pointer is checked too.
    if (found == all.end() || !found->second.view)
        return {};
    return found->second.url;
}

} // namespace vorel

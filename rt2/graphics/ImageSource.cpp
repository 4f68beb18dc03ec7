/*
 * Finds an image's size and channel count without decoding its pixels, and examines the strings
 * that name images: data URLs, web addresses and paths. A file header is tried on disk first and
 * then through FileUtils, and both ways refuse a size that is not positive. Saving a data URL cuts
 * out the payload, decodes it and passes the bytes to the photo album.
 */
#include "rt2/graphics/ImageSource.h"

#include "rt2/base/Base64.h"
#include "rt2/base/Log.h"
#include "rt2/base/OpenFile.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/PhotosAlbum.h"
#include "rt2/resources/SafePath.h"

#include <stb_image.h>

#include <climits>
#include <strings.h>

namespace vorel {

namespace {

void logCouldNotLoad(const char* reason)
{
    log(LogLevel::Error, "%s%s", "Could not load image ", reason ? reason : "unknown image type");
}

// Before: a header the library took was kept whatever it said, so a BMP of
// -2147483648 x -2147483648 pixels was reported loaded. Now a size that is
// not positive makes the header unreadable. Pinned by
// ImageElementTest.HeaderWithoutAPositiveSizeFails.
bool hasPositiveSize(const ImageHeader& header)
{
    return header.width > 0 && header.height > 0;
}

constexpr const char* badSizeReason = "bad image size";

std::optional<ImageHeader> headerFromMemory(const uint8_t* bytes, size_t length)
{
    ImageHeader header;
    // stb_image takes the length as an int, so a longer buffer is refused before the cast could
    // change its value.
    if (!bytes || !length || length > INT_MAX
        || !stbi_info_from_memory(bytes, static_cast<int>(length), &header.width, &header.height, &header.channels)
        || !hasPositiveSize(header))
        return std::nullopt;
    return header;
}

bool isInside(std::string_view path, std::string root)
{
    if (root.empty())
        return false;
    // The closing slash makes the match end at a folder boundary: with the root "/data/game", the
    // path "/data/game2/a.png" is outside. The root itself does not count as inside.
    if (root.back() != '/')
        root += '/';
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

} // namespace

std::optional<ImageHeader> readImageFileHeader(const std::string& path)
{
    // Stays the logged reason when the path is relative or will not open, and FileUtils has no
    // data either.
    const char* reason = "can't fopen";
    // Relative names belong to the packages and the bundle, never to the
    // process's current folder, so only absolute paths are opened directly.
    if (isAbsolutePath(path)) {
        if (FileHandle file = openFile(path.c_str(), "rb")) {
            ImageHeader header;
            if (stbi_info_from_file(file.get(), &header.width, &header.height, &header.channels)) {
                if (hasPositiveSize(header))
                    return header;
                // A recognised file with a bad size ends the search here; only a file that cannot
                // be opened or recognised goes on to FileUtils.
                logCouldNotLoad(badSizeReason);
                return std::nullopt;
            }
            reason = stbi_failure_reason();
        }
    }
    DataBuffer data = FileUtils::getInstance().getFileData(path, true);
    if (!data.isNull()) {
        if (auto header = headerFromMemory(data.getBytes(), data.getSize()))
            return header;
        // Empty data leaves no reason, which is logged as an unknown image type.
        reason = data.getSize() ? stbi_failure_reason() : nullptr;
    }
    logCouldNotLoad(reason);
    return std::nullopt;
}

std::optional<ImageHeader> readImageHeader(const uint8_t* bytes, size_t length)
{
    auto header = headerFromMemory(bytes, length);
    if (!header)
        logCouldNotLoad(length ? stbi_failure_reason() : "no data");
    return header;
}

std::string extractDataURLPayload(std::string_view text)
{
    size_t marker = text.find("data:image");
    if (marker != std::string_view::npos) {
        // The search starts at 10, the length of "data:image".
        size_t slash = text.size() > 10 ? text.find('/', 10) : std::string_view::npos;
        size_t semicolon = slash == std::string_view::npos ? std::string_view::npos : text.find(';', slash + 1);
        if (semicolon == std::string_view::npos)
            return std::string(text.size() > 7 ? text.substr(7) : std::string_view());
        // Skips the 8 characters of ";base64,". In "data:image/png;base64,AAAA" the semicolon is
        // at 14, so the payload starts at 22.
        size_t start = semicolon + 8;
        return start < text.size() ? std::string(text.substr(start)) : std::string();
    }
    // Text without the marker gives what stands before its first question mark, or nothing when it
    // has none.
    size_t question = text.find('?');
    return question == std::string_view::npos ? std::string() : std::string(text.substr(0, question));
}

void saveDataURLToPhotosAlbum(const std::string&, std::string_view dataUrl)
{
    const std::string payload = extractDataURLPayload(dataUrl);
    const std::string bytes = base64DecodeToString(payload.data(), payload.size());
    saveImageToPhotosAlbum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool isHttpUrl(std::string_view text)
{
    auto startsWith = [text](std::string_view prefix) {
        // The size is compared first because a string_view need not end in a null character, and
        // strncasecmp could otherwise read past it.
        return text.size() >= prefix.size() && !strncasecmp(text.data(), prefix.data(), prefix.size());
    };
    return startsWith("http://") || startsWith("https://");
}

bool isImagePathInsideGameRoots(const std::string& path)
{
    // C file functions stop at a null character, so a path holding one would be opened under a
    // shorter name than the one checked here.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    if (!isAbsolutePath(path))
        return isContainedRelativePath(path);
    // Roots are matched as plain text, so a ".." step could pass the prefix test and still lead
    // out. Names that merely begin with two dots, as in "/a/..b", are not refused here.
    if (path.find("/../") != std::string::npos || path.ends_with("/.."))
        return false;
    return isInside(path, FileUtils::getInstance().getWorkDirectory()) || isInside(path, getResourcePath())
        || isInside(path, getDocumentsPath());
}

} // namespace vorel

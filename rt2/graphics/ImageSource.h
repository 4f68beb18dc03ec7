// Where an image's pixels come from, checked on a worker without decoding: the
// header of a file or of encoded bytes, the payload of a data URL, and the rule
// that keeps script-given image paths inside the game's folders.
// Thread-safe: every function here may run on any thread.
#pragma once

#include "rt2/base/DataBuffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

struct ImageHeader {
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t channels { 0 };
};

// The header of the file at `path` (a disk path, or a game file-system name).
// Logs "Could not load image " with the reason and gives nothing when unreadable.
std::optional<ImageHeader> readImageFileHeader(const std::string& path);
// The header of encoded bytes; logged and nothing when unrecognised.
std::optional<ImageHeader> readImageHeader(const uint8_t* bytes, size_t length);

// The base64 payload of a "data:image/...;base64," URL (see the image element).
std::string extractDataURLPayload(std::string_view text);
// Decodes the base64 payload of `dataUrl` and saves the image to the photo
// album (vorel_native.saveToFile). The album keeps no names, so `name` is not
// used. Nothing is reported back.
void saveDataURLToPhotosAlbum(const std::string& name, std::string_view dataUrl);
// True for text starting with "http://" or "https://" (any case).
bool isHttpUrl(std::string_view text);
// True when `path` names a file the game may read: a relative name that cannot
// climb out of the packages and the bundle, or an absolute path without ".."
// inside the work directory, the bundle's resources or the Documents folder.
bool isImagePathInsideGameRoots(const std::string& path);

} // namespace vorel

// Saving an encoded image to the device's photo album.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorel {

// Makes an image of the encoded bytes (PNG, JPEG, ...) and adds it to the
// photo album; nothing is reported back (failures are logged).
void saveImageToPhotosAlbum(const uint8_t* bytes, size_t size);

} // namespace vorel

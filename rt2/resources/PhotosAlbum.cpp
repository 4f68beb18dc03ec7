/*
 * Passes encoded image bytes to the shared PhotoAlbum, counting null bytes as empty.
 */
#include "rt2/resources/PhotosAlbum.h"

#include "platform/uikit/PhotoAlbum.h"

namespace vorel {

void saveImageToPhotosAlbum(const uint8_t* bytes, size_t size)
{
    if (!bytes)
        size = 0;
    PhotoAlbum::shared().saveImage({ bytes, size });
}

} // namespace vorel

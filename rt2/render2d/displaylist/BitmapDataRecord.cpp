// Source and users of one bitmap data record.
#include "rt2/render2d/displaylist/BitmapDataRecord.h"

#include <algorithm>

namespace vorel {

void BitmapDataRecord::setSource(int32_t kind, int32_t sourceId)
{
    // A reset leaves the alpha-mask id and any compressed bytes as they were.
    if (kind == -1) {
        m_kind = None;
        m_sourceId = -1;
    } else if (kind == 3) {
        // The mask sits beside the colour source, so the two can be set in either order without
        // overwriting each other.
        m_alphaMaskId = sourceId;
    } else {
        m_kind = kind;
        m_sourceId = sourceId;
    }
}

void BitmapDataRecord::addCompressTextureData(
    const void* bytes, uint64_t size, int32_t width, int32_t height, int32_t level, int32_t internalFormat)
{
    auto data = std::make_unique<CompressedTextureData>();
    data->bytes.copy(bytes, size);
    data->width = width;
    data->height = height;
    data->level = level;
    data->internalFormat = internalFormat;
    // Replacing the pointer frees bytes from an earlier call that were never taken.
    m_compressed = std::move(data);
    m_kind = CompressedData;
    m_sourceId = 0;
}

void BitmapDataRecord::removeUser(uint32_t nodeId)
{
    // A node entered twice stays listed once, so adds and removals must pair up.
    auto found = std::find(m_users.begin(), m_users.end(), nodeId);
    if (found != m_users.end())
        m_users.erase(found);
}

} // namespace vorel

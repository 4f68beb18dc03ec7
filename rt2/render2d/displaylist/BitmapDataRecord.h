// BitmapDataRecord: what a bitmap, mesh, bitmap-batch or particle node draws
// from (an image, a render target or compressed texture bytes), kept in the
// display-list holder's bitmap-data table under a 1-based id.
//
// BitmapDataRef is the counted link to a record that the record itself, its
// script object, every node using it and every queued deletion share.
// Disposing the record empties the link, so every remaining holder sees no
// record; the last holder to let go deletes the link. BitmapDataRefPtr holds
// one count. Main thread only.
#pragma once

#include "rt2/base/DataBuffer.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLTexture.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vorel {

class BitmapDataRecord;
class NativeBitmapData;

struct BitmapDataRef {
    BitmapDataRecord* record { nullptr };
    uint32_t count { 0 };
};

// One count on a BitmapDataRef; copying raises it, destruction lowers it.
class BitmapDataRefPtr {
public:
    BitmapDataRefPtr() = default;
    // Raises the count of `ref` (which may be null).
    explicit BitmapDataRefPtr(BitmapDataRef* ref)
        : m_ref(ref)
    {
        if (m_ref)
            ++m_ref->count;
    }
    BitmapDataRefPtr(const BitmapDataRefPtr& other)
        : BitmapDataRefPtr(other.m_ref)
    {
    }
    BitmapDataRefPtr(BitmapDataRefPtr&& other) noexcept
        : m_ref(std::exchange(other.m_ref, nullptr))
    {
    }
    BitmapDataRefPtr& operator=(BitmapDataRefPtr other) noexcept
    {
        std::swap(m_ref, other.m_ref);
        return *this;
    }
    ~BitmapDataRefPtr() { reset(); }

    void reset()
    {
        if (BitmapDataRef* ref = std::exchange(m_ref, nullptr); ref && --ref->count == 0)
            delete ref;
    }
    BitmapDataRef* get() const { return m_ref; }
    // The record, or null when there is no link or the record was disposed.
    BitmapDataRecord* record() const { return m_ref ? m_ref->record : nullptr; }
    explicit operator bool() const { return m_ref; }

private:
    BitmapDataRef* m_ref { nullptr };
};

struct CompressedTextureData {
    DataBuffer bytes;
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t level { 0 };
    int32_t internalFormat { 0 };
};

class BitmapDataRecord {
public:
    enum Kind : int32_t { None = -1, Image = 0, RenderTarget = 1, CompressedData = 2 };

    BitmapDataRecord(const BitmapDataRecord&) = delete;
    BitmapDataRecord& operator=(const BitmapDataRecord&) = delete;

    // Kind −1 resets kind and source; kind 3 sets only the alpha-mask id; any
    // other kind sets kind and source.
    void setSource(int32_t kind, int32_t sourceId);
    // Keeps a copy of compressed texture bytes; the source becomes kind 2, id 0.
    void addCompressTextureData(
        const void* bytes, uint64_t size, int32_t width, int32_t height, int32_t level, int32_t internalFormat);
    // The renderer frees the bytes once uploaded.
    std::unique_ptr<CompressedTextureData> takeCompressed() { return std::move(m_compressed); }
    const CompressedTextureData* compressed() const { return m_compressed.get(); }

    void addUser(uint32_t nodeId) { m_users.push_back(nodeId); }
    // Takes out the first occurrence.
    void removeUser(uint32_t nodeId);
    const std::vector<uint32_t>& users() const { return m_users; }

    BitmapDataRef* ref() const { return m_ref; }
    int32_t kind() const { return m_kind; }
    int32_t sourceId() const { return m_sourceId; }
    const ObjectRef<WebGLTexture>& texture() const { return m_texture; }
    void setTexture(ObjectRef<WebGLTexture> texture) { m_texture = std::move(texture); }
    NativeBitmapData* owner() const { return m_owner; }
    void setOwner(NativeBitmapData* owner) { m_owner = owner; }
    uint32_t id() const { return m_id; }
    int32_t alphaMaskId() const { return m_alphaMaskId; }

private:
    friend class BitmapDataTable;

    BitmapDataRecord() = default;
    ~BitmapDataRecord() = default;

    BitmapDataRef* m_ref { nullptr };
    int32_t m_kind { None };
    int32_t m_sourceId { -1 };
    ObjectRef<WebGLTexture> m_texture;
    NativeBitmapData* m_owner { nullptr };
    uint32_t m_id { 0 };
    int32_t m_alphaMaskId { -1 };
    std::unique_ptr<CompressedTextureData> m_compressed;
    std::vector<uint32_t> m_users;
};

} // namespace vorel

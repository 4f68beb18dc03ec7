// The native objects behind the display list's script classes: NrNode (owns
// one node), NativeBitmapData (one bitmap-data record), NativeFilter (one
// filter) and NativeRenderBuffer (one render target). Each native record
// points back at its object until the object goes; what the object held is
// then deleted only after the next render (PendingDeletions), or at once while
// there is no display list.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/DisplayNodeHandle.h"
#include "rt2/render2d/displaylist/FilterRecord.h"
#include "rt2/render2d/displaylist/RenderTarget.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vorel {

class DisplayNode;

// The node class of `kind`, or null (logged) for kinds without one. Kind 13
// becomes the holder's stage when there is a holder.
std::unique_ptr<DisplayNode> createDisplayNode(int32_t kind);

class NrNode final : public CoreObject, public DisplayNodeHandle {
public:
    static ObjectRef<NrNode> create(int32_t kind);
    // Hands the node to PendingDeletions, or deletes it without a holder.
    ~NrNode() override;

    void forgetNode() override { m_node = nullptr; }

    int32_t kind() const { return m_kind; }
    DisplayNode* node() const { return m_node; }
    // The node's id; 0 without a node.
    uint32_t nativeId() const;

private:
    explicit NrNode(int32_t kind);

    const int32_t m_kind;
    // Owned until deleted by id (forgetNode) or handed over in the destructor.
    DisplayNode* m_node { nullptr };
};

class NativeBitmapData final : public CoreObject {
public:
    static ObjectRef<NativeBitmapData> create();
    ~NativeBitmapData() override;

    // The record's id, −1 without one.
    int32_t nativeId() const;
    void addCompressTextureData(
        const void* bytes, uint64_t size, int32_t width, int32_t height, int32_t level, int32_t internalFormat);

private:
    NativeBitmapData();

    BitmapDataRefPtr m_ref;
};

class NativeFilter final : public CoreObject, private FilterOwner {
public:
    static ObjectRef<NativeFilter> create();
    ~NativeFilter() override;

    // The filter's id; 0 once it was deleted by id.
    uint32_t nativeId() const { return m_record ? m_record->id() : 0; }
    void setFilterData(std::string_view vertexSource, std::string_view fragmentSource, std::string_view uniformNames);

private:
    NativeFilter();
    void forgetFilter() override { m_record = nullptr; }

    FilterRecord* m_record { nullptr };
};

class NativeRenderBuffer final : public CoreObject, private RenderTargetOwner {
public:
    static ObjectRef<NativeRenderBuffer> create();
    ~NativeRenderBuffer() override;

    // The render target's id, −1 without one.
    int32_t nativeId() const { return m_target ? int32_t(m_target->id()) : -1; }

private:
    NativeRenderBuffer();
    void renderTargetDeleted() override { m_target = nullptr; }

    RenderTarget* m_target { nullptr };
};

} // namespace vorel

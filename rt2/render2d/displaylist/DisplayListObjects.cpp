// Node creation by kind and the deferred deletion of what script objects held.
#include "rt2/render2d/displaylist/DisplayListObjects.h"

#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/render2d/displaylist/ArmatureDisplayNode.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/MeshNode.h"
#include "rt2/render2d/displaylist/NativeRenderFunctions.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/ParticleSystemNode.h"
#include "rt2/render2d/displaylist/SpriteNode.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

namespace vorel {

std::unique_ptr<DisplayNode> createDisplayNode(int32_t kind)
{
    // The number comes straight from the caller; a value that matches no case leaves the switch
    // and reaches the log and the null return below.
    switch (NodeKind(kind)) {
    case NodeKind::Container:
        return std::make_unique<ContainerNode>();
    case NodeKind::Bitmap:
        return std::make_unique<BitmapNode>();
    case NodeKind::TextField:
        return std::make_unique<TextFieldNode>();
    case NodeKind::Graphics:
        return std::make_unique<GraphicsNode>();
    case NodeKind::Sprite:
        // The sprite receives its graphics node at creation and owns it, which is why
        // DisplayListHolder::deleteNode() refuses such nodes.
        return std::make_unique<SpriteNode>(std::make_unique<GraphicsNode>());
    case NodeKind::ParticleSystem:
        return std::make_unique<ParticleSystemNode>();
    case NodeKind::BitmapBatch:
        return std::make_unique<BitmapBatchNode>();
    case NodeKind::Mesh:
        return std::make_unique<MeshNode>();
    case NodeKind::Stage: {
        auto stage = std::make_unique<ContainerNode>();
        // The holder only borrows the pointer; ownership still leaves through the return value. A
        // later stage replaces this one, and without a holder the node is an ordinary container.
        if (DisplayListHolder* holder = displayListHolder())
            holder->setStage(*stage);
        return stage;
    }
    case NodeKind::ArmatureDisplay:
        return std::make_unique<ArmatureDisplayNode>();
    }
    log(LogLevel::Error, "create unknown type(%d) node", kind);
    return nullptr;
}

ObjectRef<NrNode> NrNode::create(int32_t kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<NrNode>(Adopt, new NrNode(kind));
}

// release() turns the unique_ptr into the raw m_node, which this object must then delete or hand
// over. An unknown kind leaves it null, and nativeId() then gives 0.
NrNode::NrNode(int32_t kind)
    : m_kind(kind)
    , m_node(createDisplayNode(kind).release())
{
    // Lets a deletion by id reach forgetNode(), which clears m_node before the node is destroyed.
    if (m_node)
        m_node->setHandle(this);
}

NrNode::~NrNode()
{
    DisplayNode* node = std::exchange(m_node, nullptr);
    if (!node)
        return;
    // The queued node outlives this object, so the link back has to go first; otherwise the later
    // deletion would call forgetNode() on a destroyed object.
    node->setHandle(nullptr);
    // The frame being built may still draw the node: it goes after the next render.
    if (DisplayListHolder* holder = displayListHolder())
        holder->pendingDeletions().queueNode(node->id());
    else
        delete node;
}

uint32_t NrNode::nativeId() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_node ? m_node->id() : 0;
}

ObjectRef<NativeBitmapData> NativeBitmapData::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<NativeBitmapData>(Adopt, new NativeBitmapData);
}

NativeBitmapData::NativeBitmapData()
{
    // Without a holder there is no table to create the record in. m_ref then stays empty,
    // nativeId() gives −1 and texture data is ignored.
    if (DisplayListHolder* holder = displayListHolder())
        m_ref = holder->bitmapDataTable().create(this);
}

NativeBitmapData::~NativeBitmapData()
{
    BitmapDataRecord* record = m_ref.record();
    if (!record)
        return;
    // The record can outlive this object while it waits in the queue, so it must stop pointing
    // here.
    record->setOwner(nullptr);
    // The reference itself is queued, where nodes, filters and render targets are queued by id.
    if (DisplayListHolder* holder = displayListHolder())
        holder->pendingDeletions().queueBitmapData(m_ref);
}

int32_t NativeBitmapData::nativeId() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const BitmapDataRecord* record = m_ref.record();
    return record ? int32_t(record->id()) : -1;
}

void NativeBitmapData::addCompressTextureData(
    const void* bytes, uint64_t size, int32_t width, int32_t height, int32_t level, int32_t internalFormat)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (BitmapDataRecord* record = m_ref.record())
        record->addCompressTextureData(bytes, size, width, height, level, internalFormat);
}

ObjectRef<NativeFilter> NativeFilter::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<NativeFilter>(Adopt, new NativeFilter);
}

// The filter table does not belong to the holder, so a record is made even when there is no
// display list. m_record becomes null only through forgetFilter() or the destructor.
NativeFilter::NativeFilter()
    : m_record(&FilterTable::create(this))
{
}

NativeFilter::~NativeFilter()
{
    FilterRecord* record = std::exchange(m_record, nullptr);
    if (!record)
        return;
    // Cleared before either way of deleting, so that the deletion does not call forgetFilter() on
    // an object already being destroyed.
    record->setOwner(nullptr);
    if (DisplayListHolder* holder = displayListHolder())
        holder->pendingDeletions().queueFilter(record->id());
    else
        FilterTable::deleteFilter(record->id());
}

void NativeFilter::setFilterData(
    std::string_view vertexSource, std::string_view fragmentSource, std::string_view uniformNames)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Null once the filter was deleted by id; the sources are then dropped without a message.
    if (m_record)
        m_record->setFilterData(vertexSource, fragmentSource, uniformNames);
}

ObjectRef<NativeRenderBuffer> NativeRenderBuffer::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<NativeRenderBuffer>(Adopt, new NativeRenderBuffer);
}

NativeRenderBuffer::NativeRenderBuffer()
{
    // A render target needs a live GL context. Without one m_target stays null for the life of the
    // object and nativeId() gives −1.
    OpenGLRenderer* renderer = currentOpenGLRenderer();
    if (!renderer || !renderer->gl())
        return;
    // RenderTargetTable owns it; deleteRenderTarget destroys it.
    m_target = new RenderTarget(*renderer->gl());
    // Through this link renderTargetDeleted() clears m_target when the target is destroyed by id,
    // so the destructor does not delete it again.
    m_target->setOwner(this);
}

NativeRenderBuffer::~NativeRenderBuffer()
{
    RenderTarget* target = std::exchange(m_target, nullptr);
    if (!target)
        return;
    // Same order as for filters: unlink first, so that deleting the target, now or after the next
    // render, does not call back into this object.
    target->setOwner(nullptr);
    if (DisplayListHolder* holder = displayListHolder())
        holder->pendingDeletions().queueRenderTarget(target->id());
    else
        deleteRenderTarget(target->id());
}

} // namespace vorel

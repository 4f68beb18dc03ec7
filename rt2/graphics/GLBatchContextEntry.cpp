/*
 * Makes and retires the entries through which a batch stream selects a context. Both create()
 * overloads set one context pointer, leave the other null, and pass the new entry through
 * registered(), which takes its id from the owning batch. The destructor hands that id back.
 */
#include "rt2/graphics/GLBatchContextEntry.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/Canvas2DContextBase.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/WebGLRenderingContext.h"

namespace vorel {

std::unique_ptr<GLBatchContextEntry> GLBatchContextEntry::create(GLBatch& owner, WebGLRenderingContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return registered(std::unique_ptr<GLBatchContextEntry>(new GLBatchContextEntry(owner, &context, nullptr)));
}

std::unique_ptr<GLBatchContextEntry> GLBatchContextEntry::create(GLBatch& owner, Canvas2DContextBase& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return registered(std::unique_ptr<GLBatchContextEntry>(new GLBatchContextEntry(owner, nullptr, &context)));
}

std::unique_ptr<GLBatchContextEntry> GLBatchContextEntry::registered(std::unique_ptr<GLBatchContextEntry> entry)
{
    // The entry is complete before the batch sees it, and its address does not change as the
    // unique_ptr moves.
    entry->m_id = entry->m_owner->addContextEntry(*entry);
    return entry;
}

GLBatchContextEntry::GLBatchContextEntry(GLBatch& owner, WebGLRenderingContext* webGL, Canvas2DContextBase* context2D)
    : m_owner(&owner)
    , m_webGLContext(webGL)
    , m_context2D(context2D)
{
    VOREL_ASSERT_MAIN_THREAD();
}

GLBatchContextEntry::~GLBatchContextEntry()
{
    // An entry that never got an id has nothing to remove.
    if (m_id != noId)
        m_owner->removeContextEntry(*this);
}

RenderingContextBase& GLBatchContextEntry::renderingContext() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_webGLContext)
        return *m_webGLContext;
    return *m_context2D;
}

} // namespace vorel

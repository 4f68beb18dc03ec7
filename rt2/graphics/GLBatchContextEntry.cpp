#include "rt2/graphics/GLBatchContextEntry.h"

#include "rt2/graphics/GLBatch.h"

namespace vorel {

std::unique_ptr<GLBatchContextEntry> GLBatchContextEntry::create(GLBatch& owner, WebGLRenderingContext& context)
{
    std::unique_ptr<GLBatchContextEntry> entry(new GLBatchContextEntry(owner, context));
    entry->m_id = owner.addContextEntry(*entry);
    return entry;
}

GLBatchContextEntry::GLBatchContextEntry(GLBatch& owner, WebGLRenderingContext& context)
    : m_owner(&owner)
    , m_webGLContext(&context)
{
}

GLBatchContextEntry::~GLBatchContextEntry()
{
    if (m_id != noId)
        m_owner->removeContextEntry(*this);
}

} // namespace vorel

/*
 * Reads the alignment from the current state cache, lowers it if needed, and restores it in the
 * destructor only if it was changed.
 */
#include "rt2/graphics/ScopedPixelAlignment.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"

namespace vorel {

ScopedPixelAlignment::ScopedPixelAlignment(GLenum pname, GLint alignment)
    : m_pname(pname)
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLStateCache* cache = GLStateCache::current();
    if (!cache)
        return;
    const GLStateRecord& record = cache->record();
    m_previous = pname == GL_PACK_ALIGNMENT ? record.packAlignment : record.unpackAlignment;
    // Rows that are a multiple of the requested alignment also suit a smaller power of two, so
    // that one stays.
    if (m_previous <= alignment)
        return;
    GLStateCache::pixelStorei(pname, alignment);
    m_changed = true;
}

ScopedPixelAlignment::~ScopedPixelAlignment()
{
    if (m_changed)
        GLStateCache::pixelStorei(m_pname, m_previous);
}

} // namespace vorel

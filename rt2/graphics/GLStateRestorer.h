// GLStateRestorer: puts back, when it goes, every piece of the current
// GLStateCache record that changed while it lived, through the cache's own
// operations, so that GL and the record agree afterwards.
//
// The runtime draws in GL contexts that a page's WebGL context may also use
// (the screen's copy of the main canvas, say); a page must find its state as
// it left it. Sizes of -1 in a saved box (never set) are not put back: GL
// refuses them, so the box that was set since stays in both.
//
// REQUIRES: main thread; the same GLContext current at construction and at
// destruction. `saved` (borrowed, for the restorer's life) holds the state:
// one kept by the caller from use to use is copied into without allocating.
#pragma once

#include "rt2/graphics/GLStateRecord.h"

namespace vorel {

class GLStateRestorer {
public:
    explicit GLStateRestorer(GLStateRecord& saved);
    ~GLStateRestorer();
    GLStateRestorer(const GLStateRestorer&) = delete;
    GLStateRestorer& operator=(const GLStateRestorer&) = delete;

private:
    void restoreCapabilities(const GLStateRecord& now) const;
    void restoreStencil(const GLStateRecord& now) const;
    void restoreVertexAttribs(const GLStateRecord& now) const;
    void restoreTextureUnits(const GLStateRecord& now) const;

    GLStateRecord& m_saved;
};

} // namespace vorel

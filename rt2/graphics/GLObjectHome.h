// GLObjectHome: the GL context on which a WebGL object's name was made, shared
// by every object made through one rendering context.
//
// Names are deleted on this context, never on whichever context happens to be
// current: framebuffers exist only in the context that made them, and a
// deleted buffer must leave the records of that context's state cache. When
// the rendering context destroys a GL context it owns, it calls
// contextDestroyed() first; from then on names of the share group (buffers,
// textures, programs, shaders, renderbuffers) are deleted on the parent, and
// per-context names (framebuffers) are not deleted at all, since they went
// with their context.
//
// REQUIRES: main thread only. The parent (the screen context) outlives every
// home made under it.
#pragma once

#include "rt2/graphics/GLContext.h"

#include <memory>

namespace vorel {

class GLObjectHome {
public:
    enum class NameScope { ShareGroup, Context };
    using DeleteFunction = void (*)(GLuint);

    // A home on `context`, which is borrowed until contextDestroyed().
    static std::shared_ptr<GLObjectHome> create(GLContext& context);

    GLContext* context() const { return m_context; }
    // The context is about to be destroyed.
    void contextDestroyed() { m_context = nullptr; }

    // Runs `deleteName(name)` with the context that can reach the name
    // current, then makes the previously current context current again.
    // Nothing when no live context can reach the name.
    void deleteName(NameScope scope, DeleteFunction deleteName, GLuint name) const;

private:
    GLObjectHome(GLContext* context, GLContext* parent)
        : m_context(context)
        , m_parent(parent)
    {
    }

    GLContext* m_context;
    GLContext* m_parent;
};

} // namespace vorel

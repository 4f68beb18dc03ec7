// GLObjectHome: the GL context on which a WebGL object's name was made, shared
// by every object made through one rendering context.
//
// Names are deleted on this context, never on whichever context happens to be
// current: framebuffers exist only in the context that made them, and a
// deleted buffer must leave the records of that context's state cache. When
// the rendering context destroys a GL context it owns, it calls
// contextDestroyed() first, which deletes the per-context names still alive
// on that context: framebuffers, which exist only there and which a driver
// may keep with the share group, which outlives the context; and
// renderbuffers, whose storage Mesa's software driver ties to the context
// that allocated it and leaks when the name is deleted after that context has
// gone. (WebGL lets no other context use either.) From then on names of the
// share group (buffers, textures, programs, shaders) are deleted on the
// parent, and per-context names are not deleted again.
//
// REQUIRES: main thread only. The parent (the screen context) outlives every
// home made under it.
#pragma once

#include "rt2/graphics/GLContext.h"

#include <memory>
#include <unordered_map>

namespace vorel {

class GLObjectHome {
public:
    enum class NameScope { ShareGroup, Context };
    using DeleteFunction = void (*)(GLuint);

    // A home on `context`, which is borrowed until contextDestroyed().
    static std::shared_ptr<GLObjectHome> create(GLContext& context);

    GLContext* context() const { return m_context; }
    // The context is about to be destroyed: the per-context names still
    // alive are deleted on it now.
    void contextDestroyed();

    // A per-context name made on this home's context, deleted with it unless
    // deleteName() deletes it first.
    void keepContextName(GLuint name, DeleteFunction deleteName);

    // Runs `deleteName(name)` with the context that can reach the name
    // current, then makes the previously current context current again.
    // Nothing when no live context can reach the name.
    void deleteName(NameScope scope, DeleteFunction deleteName, GLuint name);

private:
    GLObjectHome(GLContext* context, GLContext* parent)
        : m_context(context)
        , m_parent(parent)
    {
    }

    // Makes `target` current for `run`, then the previously current one again.
    template <typename Run> static void runOn(GLContext& target, Run run);

    GLContext* m_context;
    GLContext* m_parent;
    std::unordered_map<GLuint, DeleteFunction> m_contextNames;
};

} // namespace vorel

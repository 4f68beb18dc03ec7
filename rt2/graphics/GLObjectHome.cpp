// Deleting on the home context switches the current context for the delete
// only; deletes are rare next to draws, so the switch (and the glFinish when
// leaving an offscreen child) is an acceptable cost for always reaching the
// right object.
#include "rt2/graphics/GLObjectHome.h"

#include "rt2/base/MainThread.h"

namespace vorel {

std::shared_ptr<GLObjectHome> GLObjectHome::create(GLContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::shared_ptr<GLObjectHome>(new GLObjectHome(&context, context.parent()));
}

void GLObjectHome::deleteName(NameScope scope, DeleteFunction deleteName, GLuint name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    GLContext* target = m_context;
    if (!target && scope == NameScope::ShareGroup)
        target = m_parent;
    if (!target)
        return;
    GLContext* previous = GLContext::current();
    target->makeCurrent();
    deleteName(name);
    if (previous && previous != target)
        previous->makeCurrent();
}

} // namespace vorel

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

template <typename Run> void GLObjectHome::runOn(GLContext& target, Run run)
{
    GLContext* previous = GLContext::current();
    target.makeCurrent();
    run();
    if (previous && previous != &target)
        previous->makeCurrent();
}

void GLObjectHome::deleteName(NameScope scope, DeleteFunction deleteName, GLuint name)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLContext* target = m_context;
    if (scope == NameScope::Context)
        m_contextNames.erase(name);
    else if (!target)
        target = m_parent;
    if (!target)
        return;
    runOn(*target, [&] { deleteName(name); });
}

void GLObjectHome::keepContextName(GLuint name, DeleteFunction deleteName)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_context && name)
        m_contextNames[name] = deleteName;
}

void GLObjectHome::contextDestroyed()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_context && !m_contextNames.empty()) {
        runOn(*m_context, [&] {
            for (const auto& [name, deleteName] : m_contextNames)
                deleteName(name);
        });
    }
    m_contextNames.clear();
    m_context = nullptr;
}

} // namespace vorel

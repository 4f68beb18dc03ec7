// WebGLObjectName: the one GL name of a WebGL object, deleted on its home
// context (GLObjectHome) either when the script deletes the object through a
// rendering context or when the object goes, whichever comes first.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/graphics/GLObjectHome.h"

#include <GLES2/gl2.h>
#include <memory>

namespace vorel {

class WebGLObjectName {
public:
    WebGLObjectName(std::shared_ptr<GLObjectHome> home, GLuint name, GLObjectHome::NameScope scope,
        GLObjectHome::DeleteFunction deleteFunction)
        : m_home(std::move(home))
        , m_name(name)
        , m_scope(scope)
        , m_deleteFunction(deleteFunction)
    {
        if (m_home && m_scope == GLObjectHome::NameScope::Context)
            m_home->keepContextName(m_name, m_deleteFunction);
    }
    ~WebGLObjectName() { deleteName(); }
    WebGLObjectName(const WebGLObjectName&) = delete;
    WebGLObjectName& operator=(const WebGLObjectName&) = delete;

    // The GL name; 0 once deleted.
    GLuint get() const { return m_name; }
    // Deletes the name on its home context; nothing once it is 0.
    void deleteName();
    // The context the name was made on; null once that context is gone.
    GLContext* homeContext() const { return m_home ? m_home->context() : nullptr; }

private:
    std::shared_ptr<GLObjectHome> m_home;
    GLuint m_name;
    GLObjectHome::NameScope m_scope;
    GLObjectHome::DeleteFunction m_deleteFunction;
};

} // namespace vorel

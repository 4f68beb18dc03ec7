// The name is cleared before the delete runs, so that a delete that drops the
// last reference of something holding this object cannot delete it twice.
#include "rt2/graphics/WebGLObjectName.h"

#include "rt2/base/MainThread.h"

#include <utility>

namespace vorel {

void WebGLObjectName::deleteName()
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLuint name = std::exchange(m_name, 0);
    if (name && m_home)
        m_home->deleteName(m_scope, m_deleteFunction, name);
}

} // namespace vorel

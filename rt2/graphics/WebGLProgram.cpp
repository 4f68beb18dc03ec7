// The slots hold counted references: with plain pointers a shader released by
// the script while attached would leave a dangling slot that the next
// detachShader or attachShader compares against.
#include "rt2/graphics/WebGLProgram.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"

#include "rt2/graphics/GLStateCache.h"

namespace vorel {

ObjectRef<WebGLProgram> WebGLProgram::create(std::shared_ptr<GLObjectHome> home)
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLuint name = glCreateProgram();
    return ObjectRef<WebGLProgram>(Adopt, new WebGLProgram(std::move(home), name));
}

// With the ShareGroup scope WebGLObjectName does not hand the name to keepContextName, as it does
// for a name of the Context scope.
WebGLProgram::WebGLProgram(std::shared_ptr<GLObjectHome> home, GLuint name)
    : m_name(std::move(home), name, GLObjectHome::NameScope::ShareGroup, glDeleteProgram)
{
}

// Picks the slot by the shader's type. The null for another type is turned into false by both
// callers.
ObjectRef<WebGLShader>* WebGLProgram::slotFor(const WebGLShader& shader)
{
    switch (shader.type()) {
    case GL_VERTEX_SHADER:
        return &m_vertexShader;
    case GL_FRAGMENT_SHADER:
        return &m_fragmentShader;
    default:
        return nullptr;
    }
}

bool WebGLProgram::attachShader(WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!shader || !shader->name())
        return false;
    ObjectRef<WebGLShader>* slot = slotFor(*shader);
    if (!slot || *slot)
        return false;
    *slot = ObjectRef<WebGLShader>(shader);
    return true;
}

bool WebGLProgram::detachShader(WebGLShader* shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!shader || !shader->name())
        return false;
    ObjectRef<WebGLShader>* slot = slotFor(*shader);
    // Compared by identity, so another shader of the same type does not empty the slot.
    if (!slot || slot->get() != shader)
        return false;
    slot->reset();
    return true;
}

void WebGLProgram::didLink()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Cleared before the status is read, so that a failed link leaves no locations of an earlier
    // one behind.
    m_activeAttribLocations.clear();
    // GL leaves the value alone when the query fails, so such a program counts as not linked.
    GLint linked = GL_FALSE;
    glGetProgramiv(name(), GL_LINK_STATUS, &linked);
    m_linked = linked == GL_TRUE;
    if (!m_linked)
        return;
    GLint count = 0;
    glGetProgramiv(name(), GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint index = 0; index < count; ++index) {
        GLActiveInfo info;
        if (!GLStateCache::getActiveAttrib(name(), GLuint(index), info))
            continue;
        const GLint location = glGetAttribLocation(name(), info.name.c_str());
        // GL gives -1 for an active attribute without a location, such as a built-in one; cast to
        // GLuint it would become a huge index.
        if (location < 0)
            continue;
        // A matrix attribute takes one location per column.
        const GLuint columns = info.type == GL_FLOAT_MAT4 ? 4
            : info.type == GL_FLOAT_MAT3                  ? 3
            : info.type == GL_FLOAT_MAT2                  ? 2
                                                          : 1;
        // A mat4 at location 2 adds 2, 3, 4 and 5, since each column is fetched through a vertex
        // array of its own and vertexLimit must look at all four.
        for (GLuint column = 0; column < columns; ++column)
            m_activeAttribLocations.push_back(GLuint(location) + column);
    }
}

void WebGLProgram::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::Program), this);
}

} // namespace vorel

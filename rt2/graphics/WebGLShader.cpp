/*
 * Creates a GL shader on the current context and gives its name to a WebGLObjectName with
 * glDeleteShader as deleter. The type is stored as passed, so it is kept even when GL refuses it
 * and the name is 0.
 */
#include "rt2/graphics/WebGLShader.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"

namespace vorel {

ObjectRef<WebGLShader> WebGLShader::create(std::shared_ptr<GLObjectHome> home, GLenum type)
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLuint name = glCreateShader(type);
    return ObjectRef<WebGLShader>(Adopt, new WebGLShader(std::move(home), name, type));
}

WebGLShader::WebGLShader(std::shared_ptr<GLObjectHome> home, GLuint name, GLenum type)
    : m_name(std::move(home), name, GLObjectHome::NameScope::ShareGroup, glDeleteShader)
    , m_type(type)
{
}

void WebGLShader::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::Shader), this);
}

} // namespace vorel

// WebGLShader: a WebGL shader object around one GL shader name and its type.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLObjectName.h"

namespace vorel {

class WebGLShader final : public CoreObject {
public:
    void createScriptObject(JSContextRef ctx) override;
    // A new shader of `type` (glCreateShader) on the current context, which is
    // `home`'s. GL refuses a type other than VERTEX_SHADER or FRAGMENT_SHADER
    // with name 0.
    static ObjectRef<WebGLShader> create(std::shared_ptr<GLObjectHome> home, GLenum type);

    GLuint name() const { return m_name.get(); }
    GLenum type() const { return m_type; }
    // Deletes the GL shader on its home context; the name becomes 0.
    void deleteObject() { m_name.deleteName(); }

private:
    WebGLShader(std::shared_ptr<GLObjectHome> home, GLuint name, GLenum type);

    WebGLObjectName m_name;
    GLenum m_type;
};

} // namespace vorel

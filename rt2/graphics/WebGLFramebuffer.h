// WebGLFramebuffer: a WebGL framebuffer object around one GL framebuffer name.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLObjectName.h"

namespace vorel {

class WebGLFramebuffer final : public CoreObject {
public:
    void createScriptObject(JSContextRef ctx) override;
    // A new framebuffer (glGenFramebuffers) on the current context, which is `home`'s.
    static ObjectRef<WebGLFramebuffer> create(std::shared_ptr<GLObjectHome> home);

    GLuint name() const { return m_name.get(); }
    // Deletes the GL framebuffer on its home context; the name becomes 0.
    void deleteObject() { m_name.deleteName(); }
    // The context the framebuffer was made on; null once it is gone.
    GLContext* homeContext() const { return m_name.homeContext(); }

private:
    WebGLFramebuffer(std::shared_ptr<GLObjectHome> home, GLuint name);

    WebGLObjectName m_name;
};

} // namespace vorel

// WebGLRenderbuffer: a WebGL renderbuffer object around one GL renderbuffer name.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLObjectName.h"

namespace vorel {

class WebGLRenderbuffer final : public CoreObject {
public:
    void createScriptObject(JSContextRef ctx) override;
    // A new renderbuffer (glGenRenderbuffers) on the current context, which is `home`'s.
    static ObjectRef<WebGLRenderbuffer> create(std::shared_ptr<GLObjectHome> home);

    GLuint name() const { return m_name.get(); }
    // Deletes the GL renderbuffer on its home context; the name becomes 0.
    void deleteObject() { m_name.deleteName(); }
    // The context the renderbuffer was made on; null once it is gone.
    GLContext* homeContext() const { return m_name.homeContext(); }

private:
    WebGLRenderbuffer(std::shared_ptr<GLObjectHome> home, GLuint name);

    WebGLObjectName m_name;
};

} // namespace vorel

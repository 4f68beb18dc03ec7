// WebGLProgram: a WebGL program object around one GL program name, with its
// two shader slots and what draw validation needs to know of its last link.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/WebGLObjectName.h"
#include "rt2/graphics/WebGLShader.h"

#include <vector>

namespace vorel {

class WebGLProgram final : public CoreObject {
public:
    void createScriptObject(JSContextRef ctx) override;
    // A new program (glCreateProgram) on the current context, which is `home`'s.
    static ObjectRef<WebGLProgram> create(std::shared_ptr<GLObjectHome> home);

    GLuint name() const { return m_name.get(); }
    // Deletes the GL program on its home context; the name becomes 0.
    void deleteObject() { m_name.deleteName(); }

    // Puts `shader` into the slot of its type. False when the shader is null
    // or deleted, its type is neither VERTEX_SHADER nor FRAGMENT_SHADER, or
    // the slot is taken (by any shader, this one included).
    bool attachShader(WebGLShader* shader);
    // Clears the slot of the shader's type when it holds exactly `shader`;
    // false otherwise (also for a null or deleted shader).
    bool detachShader(WebGLShader* shader);
    WebGLShader* vertexShader() const { return m_vertexShader.get(); }
    WebGLShader* fragmentShader() const { return m_fragmentShader.get(); }

    // Reads the link status and the active attributes' locations from GL.
    // REQUIRES: the program's context is current, right after glLinkProgram.
    void didLink();
    bool isLinked() const { return m_linked; }
    const std::vector<GLuint>& activeAttribLocations() const { return m_activeAttribLocations; }

private:
    WebGLProgram(std::shared_ptr<GLObjectHome> home, GLuint name);

    ObjectRef<WebGLShader>* slotFor(const WebGLShader& shader);

    WebGLObjectName m_name;
    // Counted, so that a shader deleted by the script while attached stays a
    // valid object for detachShader.
    ObjectRef<WebGLShader> m_vertexShader;
    ObjectRef<WebGLShader> m_fragmentShader;
    bool m_linked { false };
    std::vector<GLuint> m_activeAttribLocations;
};

} // namespace vorel

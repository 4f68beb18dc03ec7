// GLTextureObject: a counted object around one GL texture name, as the state
// cache keeps them per texture unit. The WebGL texture derives from it.
#pragma once

#include "rt2/bindings/CoreObject.h"

#include <GLES2/gl2.h>

namespace vorel {

class GLTextureObject : public CoreObject {
public:
    // The GL texture name; 0 once the texture is deleted.
    virtual GLuint textureName() const = 0;

protected:
    GLTextureObject() = default;
};

} // namespace vorel

// WebGLExtension: the object getExtension hands out for a supported
// extension. It carries no state beyond its identity and the context that made
// it (not counted); the constants scripts use with it live on its script class.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"

#include <cstdint>

namespace vorel {

class WebGLRenderingContext;

class WebGLExtension : public CoreObject {
public:
    // The ids of the supported extensions; NotSupported for every other name.
    enum Id : int32_t {
        OESStandardDerivatives = 10,
        OESTextureFloat = 12,
        CompressedTextureETC1 = 20,
        CompressedTexturePVRTC = 21,
        NotSupported = 29,
    };

    // A new object of the extension `id`, with one reference for the caller;
    // null for an id without an extension object.
    static ObjectRef<WebGLExtension> create(Id id, WebGLRenderingContext& context);

    virtual Id extensionId() const = 0;
    // The WebGL name, as getSupportedExtensions lists it.
    virtual const char* getExtensionName() const = 0;
    // Borrowed: the context may be gone while a script still holds this object.
    WebGLRenderingContext* context() const { return m_context; }

protected:
    explicit WebGLExtension(WebGLRenderingContext& context)
        : m_context(&context)
    {
    }

private:
    WebGLRenderingContext* m_context;
};

} // namespace vorel

// The script classes of WebGL: the objects, the extensions and the context.
// Scripts never construct them (each constructor throws); getContext, the
// create functions and getExtension hand out their objects.
//
// REQUIRES: main thread only.
#pragma once

#include <JavaScriptCore/JavaScript.h>
#include <cstddef>

namespace vorel {

enum class WebGLScriptClass : size_t {
    Object,
    Buffer,
    Framebuffer,
    Program,
    Renderbuffer,
    Shader,
    Texture,
    Extension,
    CompressedTextureETC1,
    CompressedTexturePVRTC,
    OESTextureFloat,
    OESStandardDerivatives,
    RenderingContext,
};

// The class, made once per process.
JSClassRef webGLScriptClass(WebGLScriptClass kind);
// Installs the constructor of every class on `target`, in class order, then
// those of the GL batch stream ("BatchObject", "GLBatch").
void registerWebGLBindings(JSContextRef ctx, JSObjectRef target);

} // namespace vorel

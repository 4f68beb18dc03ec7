// The four extension objects, one small class each, so that each has its own
// script class.
#include "rt2/graphics/WebGLExtension.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"

namespace vorel {

namespace {

// Id and script class are template arguments, so each pairing is a distinct C++ type whose
// overrides return constants; only the name is stored per object.
template <WebGLExtension::Id id, WebGLScriptClass scriptClass> class WebGLExtensionOf final : public WebGLExtension {
public:
    // Keeps the pointer without copying the text, so `name` must outlive the object. The string
    // literals passed by create last as long as the process.
    explicit WebGLExtensionOf(WebGLRenderingContext& context, const char* name)
        : WebGLExtension(context)
        , m_name(name)
    {
    }
    void createScriptObject(JSContextRef ctx) override
    {
        bindNewScriptObject(ctx, webGLScriptClass(scriptClass), this);
    }
    Id extensionId() const override { return id; }
    const char* getExtensionName() const override { return m_name; }

private:
    const char* m_name;
};

using OESStandardDerivativesExtension
    = WebGLExtensionOf<WebGLExtension::OESStandardDerivatives, WebGLScriptClass::OESStandardDerivatives>;
using OESTextureFloatExtension = WebGLExtensionOf<WebGLExtension::OESTextureFloat, WebGLScriptClass::OESTextureFloat>;
using CompressedTextureETC1Extension
    = WebGLExtensionOf<WebGLExtension::CompressedTextureETC1, WebGLScriptClass::CompressedTextureETC1>;
using CompressedTexturePVRTCExtension
    = WebGLExtensionOf<WebGLExtension::CompressedTexturePVRTC, WebGLScriptClass::CompressedTexturePVRTC>;

} // namespace

// Makes a new object on every call and keeps no record of earlier ones, so a caller that wants one
// object per extension has to hold on to the result. The id selects the matching alias, and the
// name passed beside it must agree with that alias, since nothing ties the two together.
ObjectRef<WebGLExtension> WebGLExtension::create(Id id, WebGLRenderingContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    switch (id) {
    case OESStandardDerivatives:
        return ObjectRef<WebGLExtension>(
            Adopt, new OESStandardDerivativesExtension(context, "OES_standard_derivatives"));
    case OESTextureFloat:
        return ObjectRef<WebGLExtension>(Adopt, new OESTextureFloatExtension(context, "OES_texture_float"));
    case CompressedTextureETC1:
        return ObjectRef<WebGLExtension>(
            Adopt, new CompressedTextureETC1Extension(context, "WEBGL_compressed_texture_etc1"));
    case CompressedTexturePVRTC:
        return ObjectRef<WebGLExtension>(
            Adopt, new CompressedTexturePVRTCExtension(context, "WEBGL_compressed_texture_pvrtc"));
    // Listed by name instead of a default, so compilers that check enum switches can point out a
    // newly added id that has no case here.
    case NotSupported:
        break;
    }
    // NotSupported ends in an empty reference, which callers must test for before use.
    return {};
}

} // namespace vorel

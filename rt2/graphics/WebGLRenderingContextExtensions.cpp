// The context's extensions: the registry of what its driver offers and the
// extension objects getExtension hands out.
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/graphics/WebGLBindings.h"
#include "rt2/graphics/WebGLRenderingContext.h"

namespace vorel {

// Answers script questions about extensions from a registry that is built and probed once, on
// first use, after the context is made current. Each extension handed out leaves its id in
// m_enabledExtensions, which the compressed texture uploads consult.
void WebGLRenderingContext::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, webGLScriptClass(WebGLScriptClass::RenderingContext), this);
}

WebGLExtensionRegistry& WebGLRenderingContext::extensionRegistry()
{
    VOREL_ASSERT_MAIN_THREAD();
    makeCurrent();
    if (!m_extensionRegistry) {
        m_extensionRegistry = std::make_unique<WebGLExtensionRegistry>();
        m_extensionRegistry->probe();
    }
    return *m_extensionRegistry;
}

std::vector<std::string> WebGLRenderingContext::getSupportedExtensions()
{
    VOREL_ASSERT_MAIN_THREAD();
    return extensionRegistry().supportedList();
}

ScriptValue WebGLRenderingContext::getExtension(const std::string& name)
{
    VOREL_ASSERT_MAIN_THREAD();
    ObjectRef<WebGLExtension> extension = WebGLExtension::create(extensionRegistry().resolve(name), *this);
    ScriptValue result;
    if (!extension) {
        log(LogLevel::Warning, "gl.getExtension(%s) not implemented!", name.c_str());
        result.setObject(nullptr, false);
        return result;
    }
    // validateCompressedData accepts a compressed format only when its extension's id is in this
    // set, so a script has to ask for the extension before uploading such images.
    m_enabledExtensions.insert(extension->extensionId());
    // The script's reference is the creator's, handed over.
    result.setObject(extension.leakRef(), true);
    return result;
}

} // namespace vorel

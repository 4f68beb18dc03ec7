// iOSRuntimeServices: the runtime services of the platform layer: the network
// manager transfers through the platform's HTTP transport, the screen GL
// context is the platform's, the launch runs the packed built-in scripts, and
// the page document is the HTML document with the runtime's page host.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/RuntimeServices.h"

namespace vorel {

class iOSRuntimeServices : public RuntimeServices {
public:
    NetworkEnvironment networkEnvironment(NativeContext& context) override;
    ScreenGLContextPtr createScreenGLContext() override;
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override;
    ObjectRef<DomParser> createDomParser(NativeContext& context) override;
    void registerBindings(ScriptBindingGroup group, JSContextRef ctx, JSObjectRef vorelNative) override;
};

} // namespace vorel

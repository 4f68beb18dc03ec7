// iOSRuntimeServices: the runtime services of the platform layer: the network
// manager transfers through the platform's HTTP transport, the screen GL
// context is the platform's, and the launch runs the packed built-in scripts.
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/RuntimeServices.h"

namespace vorel {

class iOSRuntimeServices : public RuntimeServices {
public:
    NetworkEnvironment networkEnvironment(NativeContext& context) override;
    ScreenGLContextPtr createScreenGLContext() override;
    std::unique_ptr<BuiltinScriptSource> createBuiltinScriptSource() override;
};

} // namespace vorel

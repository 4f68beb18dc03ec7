// A started platform context for the benchmarks of the page's browser
// objects: the real request, storage and WebSocket natives over a network
// manager with the real transport and a cache in a temporary folder, and some
// of the window shim's modules on the global. The benchmark's thread is the
// main thread: it runs the main-thread list itself until the script calls
// benchDone().
#pragma once

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/bindings/BindingProperties.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/iOS/iOSNativeContext.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Network.h"
#include "rt2/scripts/packer/ModuleBundle.h"
#include "tests/rt2/iOS/RecordingRuntime.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace vorel::bench {

class PageBenchContext {
public:
    // `modules` are ids under the shim's script folder ("webgame/WebSocket");
    // relative URLs resolve against `baseUrl`.
    PageBenchContext(const std::string& baseUrl, std::initializer_list<const char*> modules)
    {
        RuntimeOptions::clear();
        RuntimeOptions::set("runtime.mode", "0");
        m_services = std::make_shared<test::RecordingServices>();
        context = std::make_unique<iOSNativeContext>(m_services, m_platform);
        context->init();
        m_services->useNeighbours(m_nativeServices);
        FileUtils::getInstance().setWorkDirectory(m_dir.withSlash());
        context->network->shutdown();
        NetworkEnvironment environment;
        environment.cacheDirectory = (m_dir.path() / "cache").string();
        environment.makeTransport = HttpRequest_oc_impl::factory("");
        context->network = std::make_unique<Network>(std::move(environment));
        context->network->applyPreloadPath();
        context->network->getResourceCache().setBaseUrl(baseUrl);

        JSContextRef ctx = context->scriptEngine->globalContext();
        JSObjectRef global = JSContextGetGlobalObject(ctx);
        JSObjectRef vorelNative = jsObjectOrNull(ctx, getJSPropertyByName(ctx, global, "vorel_native"));
        m_platformServices.registerBindings(ScriptBindingGroup::FsAndWebSocket, ctx, vorelNative);
        JSObjectRef done = JSObjectMakeFunctionWithCallback(ctx, nullptr, &PageBenchContext::scriptDone);
        setJSPropertyByName(ctx, global, "benchDone", done);
        s_current = this;
        evalString(modulesScript(modules));
    }
    ~PageBenchContext()
    {
        s_current = nullptr;
        context.reset();
        m_services.reset();
        FileUtils::getInstance().reset();
        RuntimeOptions::clear();
    }
    PageBenchContext(const PageBenchContext&) = delete;
    PageBenchContext& operator=(const PageBenchContext&) = delete;

    // The text of the completion value of `source`.
    std::string evalString(const std::string& source)
    {
        ScriptValue result = context->scriptEngine->evaluate(source, "bench.js");
        JSContextRef ctx = context->scriptEngine->globalContext();
        return jsValueToStdString(
            ctx, result.type() == ScriptValueType::JSValue ? result.jsValue() : JSValueMakeUndefined(ctx));
    }
    // Runs the main-thread list until the script calls benchDone(); false
    // after 30 seconds, so that a broken benchmark fails instead of hanging.
    bool runUntilDone()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_done) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            AsyncTaskPool::runMainThreadCallbacks();
            std::this_thread::yield();
        }
        m_done = false;
        return true;
    }

    std::unique_ptr<iOSNativeContext> context;

private:
    static JSValueRef scriptDone(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*)
    {
        if (s_current)
            s_current->m_done = true;
        return JSValueMakeUndefined(ctx);
    }

    static std::string moduleSource(const std::string& name)
    {
        std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static std::string modulesScript(std::initializer_list<const char*> modules)
    {
        packer::ModuleBundle bundle;
        std::string installs;
        for (const char* name : { "common/Native", "common/Utf8", "common/Timers", "common/PromiseQueue",
                 "webgame/EventTarget", "webgame/Download", "webgame/Blob" })
            bundle.modules.push_back({ name, moduleSource(name) });
        for (const char* name : modules) {
            bundle.modules.push_back({ name, moduleSource(name) });
            installs += "require('../" + std::string(name) + "').install(global);\n";
        }
        bundle.modules.push_back({ "bench/install", installs });
        bundle.entry = "bench/install";
        std::string error;
        return packer::moduleBundleText(bundle, error);
    }

    inline static PageBenchContext* s_current { nullptr };
    test::TempDir m_dir;
    test::EventList m_platformEvents;
    test::RecordingPlatform m_platform { m_platformEvents };
    std::shared_ptr<test::RecordingServices> m_services;
    iOSVorelNativeServices m_nativeServices;
    iOSRuntimeServices m_platformServices;
    bool m_done { false };
};

} // namespace vorel::bench

// The platform's runtime services: the core's, with the platform's HTTP
// transport given to the network manager and the platform's reachability
// behind the player's network state listener.
#include "rt2/iOS/iOSRuntimeServices.h"

#include "platform/foundation/RunLoop.h"
#include "rt2/core/BuiltinScriptSource.h"
#include "rt2/graphics/iOSGLContext.h"
#include "rt2/iOS/HttpRequest_oc_impl.h"
#include "rt2/iOS/iOSNetworkStateListener.h"
#include "rt2/resources/Network.h"

namespace vorel {

namespace {

constexpr double interfacePollInterval = 2;

} // namespace

iOSRuntimeServices::iOSRuntimeServices(ReachabilityMonitorMaker makeMonitor)
    : m_makeReachabilityMonitor(std::move(makeMonitor))
{
}

std::shared_ptr<NetworkStateListener> iOSRuntimeServices::createNetworkStateListener()
{
    auto monitor = m_makeReachabilityMonitor
        ? m_makeReachabilityMonitor()
        : ReachabilityMonitor::createInterfaceMonitor(RunLoop::main(), interfacePollInterval);
    return std::make_shared<iOSNetworkStateListener>(std::move(monitor));
}

NetworkEnvironment iOSRuntimeServices::networkEnvironment(NativeContext& context)
{
    NetworkEnvironment environment = RuntimeServices::networkEnvironment(context);
    environment.makeTransport = HttpRequest_oc_impl::factory();
    return environment;
}

} // namespace vorel

namespace vorel {

ScreenGLContextPtr iOSRuntimeServices::createScreenGLContext()
{
    // The core only knows GLContext by name; the deleter carries its destructor.
    return ScreenGLContextPtr(iOSGLContext::create().release(), [](GLContext* context) { delete context; });
}

std::unique_ptr<BuiltinScriptSource> iOSRuntimeServices::createBuiltinScriptSource()
{
    return BuiltinScriptSource::createBundled();
}

} // namespace vorel

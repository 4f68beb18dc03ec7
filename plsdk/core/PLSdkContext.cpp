#include "plsdk/core/PLSdkContext.h"

#include "plsdk/core/NetWorkManager.h"
#include "plsdk/core/ShareVale.h"
#include "plsdk/core/TSQHelperBtn.h"
#include "plsdk/core/TSQZamNetTool.h"
#include "rt2/base/Assert.h"

namespace vorel {

namespace {

std::unique_ptr<PLSdkContext>& currentContext()
{
    static std::unique_ptr<PLSdkContext> context;
    return context;
}

} // namespace

PLSdkContext::PLSdkContext(
    RunLoop& runLoop, const WallClock& wallClock, ApplicationPaths paths, PlatformSettings settings)
    : m_runLoop(runLoop)
    , m_wallClock(wallClock)
    , m_paths(std::move(paths))
    , m_settings(std::move(settings))
    , m_mainQueue(DispatchQueue::createOnRunLoop(runLoop, "plsdk.main"))
    , m_userDefaults(UserDefaults::standardFile(m_paths))
    , m_keychain(m_paths.library() / "Keychains")
    , m_advertising(m_paths.library() / "AdSupport")
{
}

PLSdkContext::~PLSdkContext()
{
    // The screens' state first: it may hold requests and timers of the clients.
    // Moved out, so that a teardown asking for the context finds no half-dropped state.
    std::unordered_map<std::type_index, std::shared_ptr<void>> runState = std::move(m_runState);
    runState.clear();
    // The button first: its heartbeat stops before the clients go.
    m_helperBtn.reset();
    // The clients' sessions first: their invalidation forgets every callback
    // before the queue they answer on goes.
    m_zamNetTool.reset();
    m_netWorkManager.reset();
    m_shareVale.reset();
}

void PLSdkContext::start(
    RunLoop& runLoop, const WallClock& wallClock, ApplicationPaths paths, PlatformSettings settings)
{
    stop();
    currentContext().reset(new PLSdkContext(runLoop, wallClock, std::move(paths), std::move(settings)));
}

void PLSdkContext::stop()
{
    currentContext().reset();
}

bool PLSdkContext::isStarted()
{
    return currentContext() != nullptr;
}

PLSdkContext& PLSdkContext::current()
{
    VOREL_ASSERT(currentContext() && "the platform SDK is used before PLSdkContext::start");
    return *currentContext();
}

ShareVale& PLSdkContext::shareVale()
{
    std::lock_guard guard(m_sharedLock);
    if (!m_shareVale)
        m_shareVale.reset(new ShareVale(*this));
    return *m_shareVale;
}

void PLSdkContext::dropShareVale()
{
    std::lock_guard guard(m_sharedLock);
    m_shareVale.reset();
}

NetWorkManager& PLSdkContext::netWorkManager()
{
    std::lock_guard guard(m_sharedLock);
    if (!m_netWorkManager)
        m_netWorkManager.reset(new NetWorkManager(*this));
    return *m_netWorkManager;
}

TSQZamNetTool& PLSdkContext::zamNetTool()
{
    std::lock_guard guard(m_sharedLock);
    if (!m_zamNetTool)
        m_zamNetTool.reset(new TSQZamNetTool(*this));
    return *m_zamNetTool;
}

size_t PLSdkContext::requestsInFlight()
{
    std::lock_guard guard(m_sharedLock);
    return (m_netWorkManager ? m_netWorkManager->requestsInFlight() : 0)
        + (m_zamNetTool ? m_zamNetTool->requestsInFlight() : 0);
}

TSQHelperBtn& PLSdkContext::helperBtn()
{
    std::lock_guard guard(m_sharedLock);
    if (!m_helperBtn)
        m_helperBtn.reset(new TSQHelperBtn(*this));
    return *m_helperBtn;
}

} // namespace vorel

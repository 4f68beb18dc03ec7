// The platform context: what the base context cannot make because it belongs
// to the platform layer, made around the base init in a fixed order.
#include "rt2/iOS/iOSNativeContext.h"

#include "platform/foundation/DispatchQueue.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/RuntimeOptions.h"
#include "rt2/core/ScriptEngine.h"
#include "rt2/core/Sensors.h"
#include "rt2/core/TextInput.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/VorelWebSocketIOS.h"
#include "rt2/iOS/iOSDeviceFacts.h"
#include "rt2/resources/FileOperations.h"
#include "rt2/resources/FileUtils.h"

namespace vorel {

// The parameter hides the accessor of the same name, so the body needs this->services() to reach
// the services held by the base. Only the GL context is made here; the script engine, queue, text
// input and sensors stay null until init().
iOSNativeContext::iOSNativeContext(std::shared_ptr<RuntimeServices> services, PlayerPlatform& platform)
    : NativeContext(std::move(services))
    , m_platform(platform)
{
    VOREL_ASSERT_MAIN_THREAD();
    glContext = this->services().createScreenGLContext();
}

// The order matters: sensors stop first, then the open sockets are cancelled while their queue
// still exists, and only then the queue goes. A context whose init() never ran has no queue and
// skips the cancelling.
iOSNativeContext::~iOSNativeContext()
{
    sensors.reset();
    // Connections still open report on jsQueue: end them before it goes.
    if (jsQueue)
        VorelWebSocketIOS::cancelAllOnQueue(*jsQueue);
    jsQueue.reset();
    player = nullptr;
}

void iOSNativeContext::init()
{
    VOREL_ASSERT_MAIN_THREAD();
    FileUtils& files = FileUtils::getInstance();
    const std::string documents = getDocumentsPath();
    // The empty check matters: without it an empty documents path would make this test look for
    // /vorel_internal at the root of the file system.
    if (!documents.empty() && files.isDirectoryExist(documents + "/vorel_internal")) {
        debugMode = true;
        setLogLevel(0);
        files.setWorkDirectory(documents + "/games");
        log(LogLevel::Warning, "debug mode : true");
    }
    scriptEngine = std::make_unique<ScriptEngine>(*this);
    // Made ahead of the text input and the base init, so that anything these two start already
    // finds the queue in place.
    jsQueue = DispatchQueue::createSerial("com.vorel.jsthread");
    textInput = services().createTextInput(*this);
    NativeContext::init();
    sensors = services().createSensors();
}

void iOSNativeContext::adjustViewFrame(int32_t, int32_t)
{
    VOREL_ASSERT_MAIN_THREAD();
    const PlayerPlatform::Size screen = m_platform.mainScreenSize();
    const float w = screen.width;
    const float h = screen.height;
    if (w <= 0 || h <= 0)
        return;
    UIViewController* controller = player ? player->viewController() : nullptr;
    // The frame keeps the full shorter side and is centred along the longer one. A 400 by 800
    // screen gives height 400 * 400 / 800 = 200 at y = (800 - 200) / 2 = 300; a square screen
    // takes the other branch and is filled completely.
    if (w < h)
        m_platform.setViewFrame(controller, 0, (h - w * w / h) / 2, w, w * w / h);
    else
        m_platform.setViewFrame(controller, (w - h * h / w) / 2, 0, h * h / w, h);
}

DeviceFacts iOSNativeContext::deviceFacts() const
{
    VOREL_ASSERT_MAIN_THREAD();
    const std::string appId = RuntimeOptions::get("app.id");
    const size_t lastDot = appId.rfind('.');
    // An id such as com.example.game gives the vendor com.example; an id without a dot is used
    // whole.
    return readDeviceFacts(lastDot == std::string::npos ? appId : appId.substr(0, lastDot));
}

ScreenFacts iOSNativeContext::screenFacts() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_platform.screenFacts();
}

void iOSNativeContext::startSensor(int32_t kind, int32_t speed)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (sensors)
        sensors->start(kind, speed);
}

void iOSNativeContext::stopSensor(int32_t kind)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (sensors)
        sensors->stop(kind);
}

void iOSNativeContext::setFrameRate(int32_t framesPerSecond)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Rates below 1 leave the present interval as it is, which also keeps zero out of the
    // division; 50 frames per second gives 0.02 seconds.
    if (framesPerSecond < 1 || !player)
        return;
    player->setAnimationInterval(1.0 / framesPerSecond);
}

} // namespace vorel

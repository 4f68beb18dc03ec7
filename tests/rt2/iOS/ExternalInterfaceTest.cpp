// The external interface through real scripts: script to host after the
// script call returns, host to script at the next drain, global events at
// once, malformed messages dropped, the handler registry and its notification.
#include "RunningContext.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "rt2/base/AsyncTaskPool.h"
#include "rt2/core/ExternalInterface.h"
#include "tests/support/LogCapture.h"

#include <thread>

namespace vorel::test {
namespace {

// Fixture that records three streams: `notifications` for what the interface announces, `calls`
// for the host handlers that ran, and the script's `received` array for the messages that reached
// the script.
class ExternalInterfaceTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        // The observer captures the fixture and is registered under its address, so TearDown must
        // remove it.
        NotificationCenter::defaultCenter().addObserver(
            this, ExternalInterface::notificationName, nullptr, [this](const Notification& notification) {
                const JsonValue& info = notification.userInfo;
                // Written as "op name value". Missing parts are empty but their spaces stay, which
                // is why the tests expect "add h " and "reset  ".
                notifications.push_back(std::string(info["op"].GetString()) + " " + info["name"].GetString() + " "
                    + info["value"].GetString());
            });
        eval("var received = []; vorel_native.invokeCallback = function (text) { received.push(text); };");
    }
    void TearDown() override
    {
        // The observer goes first so that the reset below is not recorded. The loop then runs
        // while the fixture still exists, because a handler call left in the queue captures `this`
        // and would otherwise run in a later test.
        NotificationCenter::defaultCenter().removeObserver(this);
        ExternalInterface::reset();
        RunLoop::main().runUntilIdle();
        RunningContextTest::TearDown();
    }

    // Registers a handler that appends each value to `calls`.
    void record(const std::string& name)
    {
        // The name is captured by value, as the handler outlives this call.
        ExternalInterface::addHandler(
            name, [this, name](const std::string& value) { calls.push_back(name + "(" + value + ")"); });
    }

    std::vector<std::string> notifications;
    std::vector<std::string> calls;
};

TEST_F(ExternalInterfaceTest, ScriptMessageRunsTheHandlerAfterTheScriptReturns)
{
    record("onUserInfo");
    // Registering a handler announces an "add", which is not what this test checks.
    notifications.clear();
    // The script's literal stands for a"b\c. JSON.stringify escapes it again and the host decodes
    // it, so the handler must get exactly those five characters.
    eval(R"(vorel_native.sendInfoToPlugin(JSON.stringify({ functionName: "onUserInfo", value: "a\"b\\c" }));)");
    EXPECT_TRUE(calls.empty()) << "the handler waits for the main queue";
    // The notification is sent within the script's call, while the handler is only queued.
    EXPECT_EQ(std::vector<std::string> { R"(callnative onUserInfo a"b\c)" }, notifications);

    RunLoop::main().runUntilIdle();
    EXPECT_EQ(std::vector<std::string> { R"(onUserInfo(a"b\c))" }, calls);
}

TEST_F(ExternalInterfaceTest, HostMessagesReachTheScriptAtTheNextDrainInOrder)
{
    ExternalInterface::callScript("first", "1");
    ExternalInterface::callScript("second", R"(quote " and backslash \)");
    EXPECT_EQ("0", evalString("received.length")) << "nothing before the drain";
    // The host's side is announced at the time of the call too, before the script has seen either
    // message.
    EXPECT_EQ(
        (std::vector<std::string> { "calljs first 1", R"(calljs second quote " and backslash \)" }), notifications);

    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ("2", evalString("received.length"));
    // The exact text is compared, so the order of the keys and the lack of spaces matter here.
    EXPECT_EQ(R"({"functionName":"first","value":"1"})", evalString("received[0]"));
    // Parsed by the script's own JSON parser, which shows that the quote and the backslash were
    // escaped properly on the way.
    EXPECT_EQ(R"(quote " and backslash \)", evalString("JSON.parse(received[1]).value"));
}

TEST_F(ExternalInterfaceTest, HostMessageFromAnotherThreadFindsTheContextLiveAtDelivery)
{
    // Joining the thread makes sure that the message is posted before the drain, so the result
    // does not depend on timing.
    std::thread([] { ExternalInterface::callScript("fromThread", "1"); }).join();
    AsyncTaskPool::runMainThreadCallbacks();
    EXPECT_EQ(R"({"functionName":"fromThread","value":"1"})", evalString("received.join()"));

    // A message posted while this context was live, delivered after another
    // one took its place: it goes to the live one (which has no vorel_native
    // object yet) and never to the context it was posted under.
    std::thread([] { ExternalInterface::callScript("late", "2"); }).join();
    // Making a second context moves the global pointer to it, so the first one is remembered here
    // and put back by hand below.
    NativeContext* posting = context.get();
    {
        NativeContext replacement(services);
        ASSERT_EQ(&replacement, currentNativeContext);
        LogCapture capture;
        AsyncTaskPool::runMainThreadCallbacks();
        // The message was delivered to the replacement, which has no script object to call, so it
        // ends in the log.
        EXPECT_NE(std::string::npos, capture.take().find("ExternalInterface is unregistered"));
    }
    currentNativeContext = posting;
    // Still one message, "fromThread": the late one was used up by the drain and does not come
    // back with this context.
    EXPECT_EQ("1", evalString("received.length"));
}

TEST_F(ExternalInterfaceTest, GlobalEventIsDeliveredAtOnce)
{
    ExternalInterface::sendGlobalEvent("AccelerometerChange", R"({"x":1,"y":-2})");
    // Without data the "data" key is left out altogether instead of being sent as null.
    ExternalInterface::sendGlobalEvent("AudioInterruptionBegin", nullptr);
    EXPECT_EQ("2", evalString("received.length"));
    // An event travels as an ordinary message whose value is itself JSON text. The text is
    // compared exactly, including the space after "cmd": and the missing one after "data":.
    EXPECT_EQ(R"({"cmd": "AccelerometerChange","data":{"x":1,"y":-2}})",
        evalString("var m = JSON.parse(received[0]); m.functionName == 'RTGlobalEvent' ? m.value : ''"));
    EXPECT_EQ(R"({"cmd": "AudioInterruptionBegin"})", evalString("JSON.parse(received[1]).value"));
    // Two parses are needed, one for the message and one for the event inside its value.
    EXPECT_EQ("-2", evalString("JSON.parse(JSON.parse(received[0]).value).data.y"));
}

TEST_F(ExternalInterfaceTest, MalformedScriptMessagesAreLoggedAndDropped)
{
    record("h");
    // Each row pairs a script call with a piece of the log line it must cause. "h" is a registered
    // handler, so the rows that name it fail for their value and not for an unknown name.
    struct {
        const char* call;
        const char* logged;
    } cases[] = {
        { "vorel_native.sendInfoToPlugin()", "is not a JSON object" },
        { "vorel_native.sendInfoToPlugin('not json')", "is not a JSON object" },
        { "vorel_native.sendInfoToPlugin('[\"h\", \"v\"]')", "is not a JSON object" },
        { "vorel_native.sendInfoToPlugin('{\"functionName\":1,\"value\":\"v\"}')", "\"functionName\"" },
        { "vorel_native.sendInfoToPlugin('{\"value\":\"v\"}')", "\"functionName\"" },
        { "vorel_native.sendInfoToPlugin('{\"functionName\":\"h\"}')", "\"value\"" },
        { "vorel_native.sendInfoToPlugin('{\"functionName\":\"h\",\"value\":{\"a\":1}}')", "\"value\"" },
        { "vorel_native.sendInfoToPlugin('{\"functionName\":\"h\",\"value\":null}')", "\"value\"" },
        { "vorel_native.sendInfoToPlugin('{\"functionName\":\"\",\"value\":\"v\"}')",
            "ExternalInterface: length of functionName is 0." },
        { "vorel_native.sendInfoToPlugin('{\"functionName\":\"missing\",\"value\":\"v\"}')", "missing is not found." },
        // Before: a stack overflow (SIGSEGV) in the recursive JSON parser.
        { "vorel_native.sendInfoToPlugin('['.repeat(1000000))", "is not a JSON object" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Clears the "add h " left by record(), so that a notification seen below could only come
        // from this row.
        notifications.clear();
        // A fresh capture for each row keeps an earlier row's log line from satisfying this one.
        LogCapture capture;
        eval(c.call);
        EXPECT_NE(std::string::npos, capture.take().find(c.logged));
        EXPECT_TRUE(notifications.empty());
        EXPECT_TRUE(services->jsErrors.empty()) << "nothing is thrown into the script";
    }
    // Handlers run only from the queue, so it is drained before checking that none of the rows
    // reached "h".
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(calls.empty());
}

TEST_F(ExternalInterfaceTest, RegistryAddsReplacesRefusesAndResets)
{
    LogCapture capture;
    // Names containing "|" are refused with a warning and are not announced.
    ExternalInterface::addHandler("bad|name", [](const std::string&) {});
    // A null handler registers nothing: the list below has no "add" for it, and calling it later
    // has no effect.
    ExternalInterface::addHandler("empty", nullptr);
    record("h");
    ExternalInterface::addHandler("h", [this](const std::string& value) { calls.push_back("second " + value); });
    const std::string logged = capture.take();
    EXPECT_NE(std::string::npos, logged.find("Warning: function name (bad|name) have illegal character"));
    EXPECT_NE(std::string::npos, logged.find("Warning: h already exists."));
    // Replacing a handler announces "add" a second time, besides logging that the name exists.
    EXPECT_EQ((std::vector<std::string> { "add h ", "add h " }), notifications);

    ExternalInterface::callNative("h", "v");
    ExternalInterface::callNative("empty", "v");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(std::vector<std::string> { "second v" }, calls);

    notifications.clear();
    ExternalInterface::reset();
    ExternalInterface::callNative("h", "v");
    RunLoop::main().runUntilIdle();
    // Only the reset is announced. The call to "h" after it finds no handler and so sends no
    // "callnative".
    EXPECT_EQ(std::vector<std::string> { "reset  " }, notifications);
    EXPECT_EQ(std::vector<std::string> { "second v" }, calls) << "forgotten after the reset";
}

TEST_F(ExternalInterfaceTest, HandlerReplacedWhileACallWaitsStillRunsThatCall)
{
    record("h");
    ExternalInterface::callNative("h", "queued");
    // The handler is looked up when the call is made and travels with the queued call, so dropping
    // the registry afterwards does not cancel it.
    ExternalInterface::reset();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(std::vector<std::string> { "h(queued)" }, calls);
}

TEST_F(ExternalInterfaceTest, RuntimeReportsReachTheirHandlers)
{
    record("@onState");
    record("@onError");
    record("@onJSError");
    // The state is wrapped in a JSON object, while a script error's text is passed on unchanged.
    ExternalInterface::reportState("running");
    ExternalInterface::reportJSError("Error: boom");
    // The host's error JSON and what the handler gets. The URL keeps its JSON type, or becomes
    // null when absent. The code is sent as a string but read only from a number, so the string
    // "404" gives "0". Text that does not parse counts as an empty object, and 1e300 is held at
    // the largest signed 64-bit value.
    struct {
        const char* given;
        const char* sent;
    } errors[] = {
        { R"({"url":"http://a/b.html","code":404})", R"({"error":"load","url":"http://a/b.html","code":"404"})" },
        { R"({"code":-1,"url":{"x":1}})", R"({"error":"load","url":{"x":1},"code":"-1"})" },
        { "{}", R"({"error":"load","url":null,"code":"0"})" },
        { "not json", R"({"error":"load","url":null,"code":"0"})" },
        { R"({"url":5,"code":"404"})", R"({"error":"load","url":5,"code":"0"})" },
        { R"({"code":1e300})", R"({"error":"load","url":null,"code":"9223372036854775807"})" },
    };
    // One queue serves all handlers, so calls to different names keep the order in which the
    // reports were made.
    std::vector<std::string> expected = { R"(@onState({"state":"running"}))", "@onJSError(Error: boom)" };
    for (const auto& e : errors) {
        ExternalInterface::reportError(e.given);
        expected.push_back("@onError(" + std::string(e.sent) + ")");
    }
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(expected, calls);
}

} // namespace
} // namespace vorel::test

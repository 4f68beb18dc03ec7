// The window shim's line to the host: ExternalInterface.call writes the
// message the host's bridge reads, and invokeCallback delivers the host's
// answers to the engine's receiver or to the window function they name.
#include "ShimTest.h"

using namespace vorel;

namespace {

// nativeConsole is turned off so that the shim's error messages reach the runtime's log, where the
// tests read them. sent collects the outgoing messages and, being an array, also serves as a
// window property that is not a function.
class ExternalInterfaceShim : public test::ShimTest {
protected:
    void SetUp() override
    {
        ShimTest::SetUp();
        startWindowShim("vorel_native.nativeConsole = false; var sent = []; vorel_native.sendInfoToPlugin = function "
                        "(text) { sent.push(text); };");
    }
};

// `text` as a script string literal.
std::string quoted(const std::string& text)
{
    // Backslashes and single quotes are escaped, so the script reads back the same text. Line
    // breaks are not, so `text` must hold none.
    std::string literal = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'')
            literal += '\\';
        literal += c;
    }
    return literal + "'";
}

} // namespace

TEST_F(ExternalInterfaceShim, WindowIsTheGlobalObject)
{
    EXPECT_EQ("true", evalString("window === this && window.window === window"));
}

TEST_F(ExternalInterfaceShim, CallSendsTheMessageToThePlugin)
{
    eval("ExternalInterface.call('onClickPay', '{\"amount\":\"6.00\"}'); window.ExternalInterface.call('reportInfo');");
    // The value is a string within the message, so its own quotes come out escaped. With no second
    // argument the value key is left out altogether.
    EXPECT_EQ(R"({"functionName":"onClickPay","value":"{\"amount\":\"6.00\"}"}|{"functionName":"reportInfo"})",
        evalString("sent.join('|')"));
}

TEST_F(ExternalInterfaceShim, AnswersReachTheWindowFunctionTheyName)
{
    // The canvas layer made a `vorel` for font mappings; without the engine's
    // receiver, answers still go to the window functions.
    EXPECT_EQ("object,undefined", evalString("[typeof vorel, typeof vorel_native.receivedPluginInfo].join()"));
    eval("var got = []; window.onUserInfo = function (value) { got.push(value); };"
         "vorel_native.invokeCallback(JSON.stringify({ functionName: 'onUserInfo', value: '{\"userName\":\"ann\"}' "
         "}));");
    // The window function gets the value as the string it was sent as, not parsed.
    EXPECT_EQ(R"({"userName":"ann"})", evalString("got.join('|')"));

    // A property that exists but cannot be called, such as sent, is reported like a missing one.
    // Without a functionName, or with null for the whole message, the name reads "undefined". Text
    // that does not parse has an error of its own.
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        { R"({"functionName":"onMissing","value":"1"})", "window.onMissing is undefined!|" },
        { R"({"functionName":"sent","value":"1"})", "window.sent is undefined!|" },
        { R"({"value":"1"})", "window.undefined is undefined!|" },
        { "null", "window.undefined is undefined!|" },
        { "{broken", "invokeCallback: not a message: {broken|" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = m_runtime->logLines().size();
        eval(std::string("vorel_native.invokeCallback(") + quoted(c.text) + ");");
        std::string errors;
        for (size_t i = before; i < m_runtime->logLines().size(); ++i)
            if (m_runtime->logLines()[i].level == 3)
                errors += m_runtime->logLines()[i].text + "|";
        EXPECT_EQ(c.error, errors);
    }
    // Bad messages end as log lines and must leave no report. front() is evaluated only when the
    // check fails, when there is an element to show.
    EXPECT_TRUE(m_reports.empty()) << m_reports.front();
}

// The receiver and window.vorel are put in place after the shim has started, so the shim has to
// look them up at the time of the call. The receiver gets the whole message text, and the window
// function of that name is then not called.
TEST_F(ExternalInterfaceShim, TheEngineReceivesAnswersWhenItIsPresent)
{
    eval("var received = [], callbacks = [];"
         "vorel_native.receivedPluginInfo = function (text) { received.push(text); };"
         "window.vorel = { ExternalInterface: { addCallback: function (name, f) { callbacks.push(name + typeof f); } } "
         "};"
         "window.onUserInfo = function () { received.push('window function'); };"
         "vorel_native.invokeCallback('{\"functionName\":\"onUserInfo\",\"value\":\"x\"}');"
         "ExternalInterface.addCallback('onLogout', function () {});");
    EXPECT_EQ(R"({"functionName":"onUserInfo","value":"x"})", evalString("received.join('|')"));
    EXPECT_EQ("onLogoutfunction", evalString("callbacks.join('|')"));
}

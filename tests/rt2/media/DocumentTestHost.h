// What the document tests share: a script context in which the document and
// the node classes are installed (the document as the global "doc", the node
// classes on the global object) with a global log(text) that records calls in
// order, and a page host that runs scripts in that context. Loading is left to
// each test: the host hands every request to `load`.
#pragma once

#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/DomParserHost.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/media/DomNodeBindings.h"
#include "rt2/media/DomParserBinding.h"
#include "rt2/media/HtmlDocument.h"
#include "tests/rt2/bindings/ScriptTestContext.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test {

class DocumentTestHost final : public DomParserHost {
public:
    using Loader = std::function<void(const std::string& url, std::unique_ptr<ScriptLoadCompletion>)>;

    DocumentTestHost(JSContextRef ctx, Loader load, std::function<std::string(const std::string&)> readScript)
        : m_context(ctx)
        , m_load(std::move(load))
        , m_readScript(std::move(readScript))
    {
    }

    void loadScript(const std::string& url, std::unique_ptr<ScriptLoadCompletion> completion) override
    {
        m_load(url, std::move(completion));
    }
    void runScript(const std::string& url) override { evaluate(m_readScript(url), url, 0); }
    void runInlineScript(const std::string& text, const std::string& pageUrl, int line) override
    {
        evaluate(text, pageUrl, line);
    }
    void documentFinished() override
    {
        ++finishedCount;
        evaluate("typeof onHtmlLoaded == 'function' && onHtmlLoaded()", "finished", 0);
    }
    void logError(const char*, const char*) override { }
    void postParseStep(std::function<void()> step) override { m_steps.push_back(std::move(step)); }

    std::vector<std::function<void()>> takePostedSteps() { return std::exchange(m_steps, {}); }
    // Runs the parse continuations posted so far (one tick); false when none was.
    bool runPostedSteps()
    {
        auto steps = std::move(m_steps);
        m_steps.clear();
        for (auto& step : steps)
            step();
        return !steps.empty();
    }
    // Ticks until the parse posts no continuation; the number of ticks.
    int runAllPostedSteps()
    {
        int ticks = 0;
        while (runPostedSteps())
            ++ticks;
        return ticks;
    }

    int finishedCount { 0 };
    std::vector<std::string> exceptions;

private:
    void evaluate(const std::string& text, const std::string& url, int line)
    {
        JSString script(text.c_str());
        JSString source(url.c_str());
        JSValueRef exception = nullptr;
        JSEvaluateScript(m_context, script.get(), nullptr, source.get(), line, &exception);
        if (exception)
            exceptions.push_back(formatJSException(m_context, exception));
    }

    JSContextRef m_context;
    Loader m_load;
    std::vector<std::function<void()>> m_steps;
    std::function<std::string(const std::string&)> m_readScript;
};

// A script context with the document classes and log().
class DocumentScriptTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        registerDomParserBinding(ctx(), global());
        registerDomNodeBindings(ctx(), global());
        eval("var calls = []; function log(text) { calls.push(String(text)); }");
    }
    void TearDown() override
    {
        if (document)
            document->close();
        document = {};
        ScriptTest::TearDown();
    }

    // A document over `host`, installed as the global "doc".
    HtmlDocument& makeDocument(
        std::unique_ptr<DocumentTestHost> testHost, std::shared_ptr<DocumentEnvironment> environment = nullptr)
    {
        host = testHost.get();
        document = HtmlDocument::create(std::move(testHost), std::move(environment));
        setGlobal("doc", coreObjectToJSValue(ctx(), document.get()));
        return *document;
    }

    std::string calls() { return jsString("calls.join(',')"); }
    std::string jsString(const std::string& source) { return jsValueToStdString(ctx(), eval(source)); }

    ObjectRef<HtmlDocument> document;
    DocumentTestHost* host { nullptr };
};

} // namespace vorel::test

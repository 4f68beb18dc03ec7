// The window/document shim over the runtime's real page document: the fake
// runtime as vorel_native with the fake page natives, the native document and
// node classes on it, and a page host that runs the page's inline scripts in
// the test's context and calls vorel_native.onHtmlLoaded when the page ends,
// as the runtime's page host does.
#pragma once

#include "tests/rt2/scripts/ShimTest.h"

#include "rt2/bindings/BindingProperties.h"
#include "rt2/core/DomParserHost.h"
#include "rt2/core/ScriptLoadCompletion.h"
#include "rt2/media/DomNodeBindings.h"
#include "rt2/media/DomParserBinding.h"
#include "rt2/media/HtmlDocument.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorel::test {

class PageShimHost final : public DomParserHost {
public:
    explicit PageShimHost(JSContextRef ctx)
        : m_context(ctx)
    {
    }
    void loadScript(const std::string&, std::unique_ptr<ScriptLoadCompletion> completion) override
    {
        completion->onFailed("{}");
    }
    void runScript(const std::string&) override { }
    void runInlineScript(const std::string& text, const std::string& pageUrl, int line) override
    {
        evaluate(text, pageUrl, line);
    }
    void documentFinished() override { evaluate("vorel_native.onHtmlLoaded()", "finished", 0); }
    void logError(const char*, const char*) override { }
    void postParseStep(std::function<void()> step) override { m_steps.push_back(std::move(step)); }
    // Runs the parse's continuations, as the runtime's ticks would, until none is left.
    void runParseSteps()
    {
        while (!m_steps.empty()) {
            auto steps = std::exchange(m_steps, {});
            for (auto& step : steps)
                step();
        }
    }

private:
    void evaluate(const std::string& text, const std::string& url, int line)
    {
        JSString script(text.c_str());
        JSString source(url.c_str());
        JSValueRef exception = nullptr;
        JSEvaluateScript(m_context, script.get(), nullptr, source.get(), line, &exception);
        if (exception)
            ADD_FAILURE() << url << ": " << formatJSException(m_context, exception);
    }

    JSContextRef m_context;
    std::vector<std::function<void()>> m_steps;
};

class PageShimTest : public ShimTest {
protected:
    static constexpr const char* pageUrl = "http://127.0.0.1:8080/game/index.html?v=3#start";

    void TearDown() override
    {
        if (m_document)
            m_document->close();
        m_document = {};
        ShimTest::TearDown();
    }

    // Evaluates the shim over a document, then launches the game at pageUrl
    // and parses `html` as its page (unless `parse` is false).
    void startPage(const std::string& html, const std::string& setup = {}, bool parse = true)
    {
        m_runtime->install(ctx(), 0);
        JSObjectRef native = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        registerDomParserBinding(ctx(), native);
        registerDomNodeBindings(ctx(), native);
        auto host = std::make_unique<PageShimHost>(ctx());
        m_host = host.get();
        m_document = HtmlDocument::create(std::move(host), nullptr);
        setJSPropertyByName(ctx(), native, "DomParser", coreObjectToJSValue(ctx(), m_document.get()));
        // The shim's own console, so that its log lines reach the fake runtime.
        eval(std::string(FakeRuntime::pageNatives) + "vorel_native.nativeConsole = false;" + setup);
        evaluate(BuiltinScriptId::XmlParser);
        evaluate(BuiltinScriptId::WindowShim);
        m_document->setReady();
        eval(std::string("vorel_native.launch('") + pageUrl + "');");
        if (parse)
            parsePage(html);
    }
    void parsePage(const std::string& html)
    {
        const auto path = m_dir.path() / "index.html";
        std::ofstream(path) << html;
        m_document->parseFile(pageUrl, path.string());
        m_host->runParseSteps();
    }
    // The fake natives' calls since the last take, joined by " ".
    std::string takeCalls()
    {
        const std::string calls = evalString("nativeCalls.join(' ')");
        eval("nativeCalls.length = 0;");
        return calls;
    }
    std::string loggedSince(size_t from)
    {
        std::string text;
        for (size_t i = from; i < m_runtime->logLines().size(); ++i)
            text += (text.empty() ? "" : "|") + m_runtime->logLines()[i].text;
        return text;
    }

    TempDir m_dir;
    ObjectRef<HtmlDocument> m_document;
    PageShimHost* m_host = nullptr;
};

} // namespace vorel::test

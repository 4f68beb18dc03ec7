// HtmlPageHost: the runtime's page host. The page document calls it to download
// the page's scripts through the context's network manager, to run them in the
// context's script engine and to report the finished document, which starts
// the game (vorel_native.onHtmlLoaded and the "starting" state).
// REQUIRES: main thread only.
#pragma once

#include "rt2/core/DomParserHost.h"

namespace vorel {

class NativeContext;

class HtmlPageHost final : public DomParserHost {
public:
    // `context` is borrowed and outlives the host (its document owns the host).
    explicit HtmlPageHost(NativeContext& context)
        : m_context(context)
    {
    }

    void loadScript(const std::string& url, std::unique_ptr<ScriptLoadCompletion> completion) override;
    void runScript(const std::string& url) override;
    void runInlineScript(const std::string& text, const std::string& pageUrl, int line) override;
    void documentFinished() override;
    void logError(const char* format, const char* argument) override;
    // Through the main-thread task list, which the frame loop drains within
    // its time budget.
    void postParseStep(std::function<void()> step) override;

private:
    NativeContext& m_context;
};

} // namespace vorel

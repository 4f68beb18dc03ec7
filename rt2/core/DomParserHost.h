// DomParserHost: how the page document reaches the runtime: it asks the host to
// load the page's scripts and to run them, in document order, and says when the
// document is finished. HtmlPageHost is the runtime's implementation.
// REQUIRES: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vorel {

class ScriptLoadCompletion;

class DomParserHost {
public:
    virtual ~DomParserHost() = default;
    // Downloads the script at `url`; `completion` hears the outcome on a later tick.
    virtual void loadScript(const std::string& url, std::unique_ptr<ScriptLoadCompletion> completion) = 0;
    // Runs the downloaded script of `url`.
    virtual void runScript(const std::string& url) = 0;
    // Runs script text of the page; `line` is the first line's number in the page.
    virtual void runInlineScript(const std::string& text, const std::string& pageUrl, int line) = 0;
    // Every script of the page has run.
    virtual void documentFinished() = 0;
    // A parse error of the document; `format` takes `argument` as its one %s.
    virtual void logError(const char* format, const char* argument) = 0;
    // Runs `step` on a later tick of the main thread, so that a long page is
    // parsed a slice per frame. The step checks itself whether the document
    // is still there.
    virtual void postParseStep(std::function<void()> step) = 0;
};

} // namespace vorel

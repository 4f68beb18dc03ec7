// Fuzz target: the page document's parser driver on any page, run to its end
// slice by slice as the frame loop would, then closed.
#include "rt2/core/DomParserHost.h"
#include "rt2/media/HtmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FuzzHost final : public vorel::DomParserHost {
public:
    void loadScript(const std::string&, std::unique_ptr<vorel::ScriptLoadCompletion>) override { }
    void runScript(const std::string&) override { }
    void runInlineScript(const std::string&, const std::string&, int) override { }
    void documentFinished() override { }
    void logError(const char*, const char*) override { }
    void postParseStep(std::function<void()> step) override { steps.push_back(std::move(step)); }

    std::vector<std::function<void()>> steps;
};

// The document reads its page from a file, as the runtime hands it over.
std::string pagePath()
{
    return "/tmp/vorel-html-fuzz-" + std::to_string(::getpid()) + ".html";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = pagePath();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    auto owned = std::make_unique<FuzzHost>();
    FuzzHost& host = *owned;
    vorel::ObjectRef<vorel::HtmlDocument> document = vorel::HtmlDocument::create(std::move(owned), nullptr);
    document->setReady();
    document->parseFile("http://fuzz.test/index.html", path);
    while (!host.steps.empty()) {
        auto steps = std::move(host.steps);
        host.steps.clear();
        for (auto& step : steps)
            step();
    }
    document->close();
    return 0;
}

// The page's synchronous XMLHttpRequest answered without a transfer: from the
// preload folder (the game's local files) and from a fresh cache entry, over
// the real request functions and network manager.
#include "PageModules.h"
#include "ScriptNetworkContext.h"

#include "rt2/resources/CacheFileName.h"

#include <filesystem>
#include <fstream>

namespace vorel::test {
namespace {

class PageLocalRequestTest : public ScriptNetworkContextTest {
protected:
    void SetUp() override
    {
        ScriptNetworkContextTest::SetUp();
        eval(pageModulesScript({ "webgame/Blob", "webgame/XMLHttpRequest" }));
    }

    // Three synchronous requests of `path` in a row: each answer's text, "|"
    // between them.
    std::string threeSynchronousGets(const std::string& path)
    {
        return evalString("[1, 2, 3].map(function () { var x = new XMLHttpRequest(); x.open('GET', '" + path
            + "', false); x.send(); return x.readyState + ' ' + x.responseText; }).join('|')");
    }
};

TEST_F(PageLocalRequestTest, SynchronousRequestsServedLocally)
{
    // The game's own folder.
    const std::filesystem::path preload = dir.path() / "preload";
    const std::filesystem::path file = preload / makeCacheFileName(server.url("/game/level.json")).pathPart;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{\"level\":1}";
    context->network->getResourceCache().setPreloadPath(preload.string());
    EXPECT_EQ("4 {\"level\":1}|4 {\"level\":1}|4 {\"level\":1}", threeSynchronousGets("level.json"));
    EXPECT_TRUE(server.requests().empty());

    // A fresh cache entry: the first request downloads it, the others are
    // answered by the cache.
    server.route("/game/fresh.txt", TestResponse { 200, { { "Cache-Control", "max-age=3600" } }, "fresh" });
    EXPECT_EQ("4 fresh|4 fresh|4 fresh", threeSynchronousGets("fresh.txt"));
    EXPECT_EQ(1u, server.requests().size());
}

} // namespace
} // namespace vorel::test

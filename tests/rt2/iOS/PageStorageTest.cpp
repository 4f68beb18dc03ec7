// The page's localStorage and sessionStorage over the platform's storage
// functions, with the store chosen the way a game start chooses it.
#include "PageModules.h"
#include "RunningContext.h"

#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Storage.h"
#include "tests/support/TempDir.h"

namespace vorel::test {
namespace {

// Drives the shim's localStorage and sessionStorage from script against the native storage
// functions and compares the strings the script returns. SetUp points the file utilities at a
// temporary folder before it initialises storage for a page URL, then installs the Storage module
// in the running context. TearDown undoes the storage and file state, which outlives a single
// fixture object, before the base class ends the context.
class PageStorageTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        services->useNeighbours(storageServices);
        FileUtils::getInstance().setWorkDirectory(work.withSlash());
        platformServices.initStorage("http://page.example/index.html");
        eval(pageModulesScript({ "webgame/Storage" }));
    }
    void TearDown() override
    {
        platformServices.resetStorage();
        discardSessionStorage();
        FileUtils::getInstance().reset();
        RunningContextTest::TearDown();
    }

    TempDir work;
    iOSVorelNativeServices storageServices;
    iOSRuntimeServices platformServices;
};

TEST_F(PageStorageTest, ItemsAreSetReadRemovedAndCleared)
{
    for (const char* store : { "localStorage", "sessionStorage" }) {
        SCOPED_TRACE(store);
        const std::string s(store);
        EXPECT_EQ("true", evalString(s + ".getItem('k') === null"));
        // The number 12.5 goes in and the string "12.5" comes out, so typeof gives "string".
        EXPECT_EQ("string 12.5",
            evalString(s + ".setItem('k', 12.5); typeof " + s + ".getItem('k') + ' ' + " + s + ".getItem('k')"));
        EXPECT_EQ("true", evalString(s + ".removeItem('k'); " + s + ".getItem('k') === null"));
        // After clear, the strict comparison gives "true" for a, and String(null) gives "null" for
        // b.
        EXPECT_EQ("true null",
            evalString(s + ".setItem('a', '1'); " + s + ".setItem('b', '2'); " + s + ".clear(); [" + s
                + ".getItem('a') === null, String(" + s + ".getItem('b'))].join(' ')"));
    }
}

TEST_F(PageStorageTest, ItemsSurviveANewContext)
{
    eval("localStorage.setItem('best', '{\"score\":7}'); sessionStorage.setItem('run', 'one')");
    // The new context has a fresh global, so the module is installed again before the stores are
    // read.
    restartContext();
    eval(pageModulesScript({ "webgame/Storage" }));
    EXPECT_EQ("{\"score\":7}", evalString("localStorage.getItem('best')"));
    EXPECT_EQ("one", evalString("sessionStorage.getItem('run')"));
}

} // namespace
} // namespace vorel::test

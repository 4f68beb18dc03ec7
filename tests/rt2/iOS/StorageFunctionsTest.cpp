// localStorage and sessionStorage as scripts see them through vorel_native,
// answered by the platform's services, with the storage chosen the way a
// game start chooses it.
#include "RunningContext.h"

#include "rt2/base/Json.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/iOS/iOSVorelNativeServices.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/Storage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <filesystem>

namespace vorel::test {
namespace {

// Scripts reach the stores through storageServices, while platformServices selects which store is
// open. The two objects are never handed to each other here, so a test changes what scripts see
// simply by calling startGame or resetStorage.
class StorageFunctionsTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        services->useNeighbours(storageServices);
        // Relative database paths are resolved below this folder, which keeps the files of each
        // test apart.
        FileUtils::getInstance().setWorkDirectory(work.withSlash());
    }
    void TearDown() override
    {
        // The store is closed before FileUtils forgets the work directory. The folder itself is a
        // member of the fixture, so it still exists throughout TearDown.
        platformServices.resetStorage();
        // Session tables live as long as the process; the next test (or the
        // next repetition of this one) starts its games afresh.
        discardSessionStorage();
        FileUtils::getInstance().reset();
        RunningContextTest::TearDown();
    }
    // A start of the game at `url` in `mode`, as the runtime core makes it.
    void startGame(const std::string& url, int mode)
    {
        // The mode must be set before initStorage, which chooses the partition by it: with mode 0
        // the URL's host counts, with modes 1 and 2 the wx.identification option does.
        RuntimeOptions::set("runtime.mode", std::to_string(mode));
        platformServices.resetStorage();
        platformServices.initStorage(url);
    }

    TempDir work;
    iOSVorelNativeServices storageServices;
    iOSRuntimeServices platformServices;
};

TEST_F(StorageFunctionsTest, GetItemTellsAbsentFromEmptyAndConvertsArguments)
{
    startGame("http://values.example/index.html", 0);
    // The rows share one store and run in order: 'q' is written by one row and removed by the
    // next, and the clear is checked on 'empty', written near the top. A missing argument counts
    // as 'undefined', for the key as well as the value. Comparisons with null and '' are made in
    // the script, where types still count, because evalString returns only text.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        { "vorel_native.localStorageGetItem('never') === null", "true" },
        { "vorel_native.localStorageSetItem('empty', ''); vorel_native.localStorageGetItem('empty') === ''", "true" },
        { "vorel_native.localStorageSetItem('noValue'); vorel_native.localStorageGetItem('noValue')", "undefined" },
        { "vorel_native.localStorageSetItem('n', 12.5); typeof vorel_native.localStorageGetItem('n')", "string" },
        { "vorel_native.localStorageSetItem(); vorel_native.localStorageGetItem('undefined')", "undefined" },
        { "vorel_native.localStorageSetItem('q', 'a\"b\\'c'); vorel_native.localStorageGetItem('q')", "a\"b'c" },
        { "vorel_native.localStorageRemoveItem('q'); vorel_native.localStorageGetItem('q') === null", "true" },
        { "vorel_native.localStorageClear(); vorel_native.localStorageGetItem('empty') === null", "true" },
        { "vorel_native.sessionStorageGetItem('never') === null", "true" },
        { "vorel_native.sessionStorageSetItem('s', ''); vorel_native.sessionStorageGetItem('s') === ''", "true" },
        { "vorel_native.sessionStorageSetItem('s'); vorel_native.sessionStorageGetItem('s')", "undefined" },
        { "vorel_native.sessionStorageSetItem('s', 'x'); vorel_native.sessionStorageGetItem('s')", "x" },
        { "vorel_native.sessionStorageRemoveItem('s'); vorel_native.sessionStorageGetItem('s') === null", "true" },
        { "vorel_native.sessionStorageSetItem('t', '1'); vorel_native.sessionStorageClear();"
          "vorel_native.sessionStorageGetItem('t') === null",
            "true" },
        { "vorel_native.localStorageSetItem('kept', 'yes'); vorel_native.sessionStorageClear();"
          "vorel_native.localStorageGetItem('kept')",
            "yes" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(row.expected, evalString(row.script));
    }
}

TEST_F(StorageFunctionsTest, GamesOfDifferentHostsKeepSeparateStores)
{
    startGame("http://first.example/a/index.html", 0);
    eval("vorel_native.localStorageSetItem('who', 'first'); vorel_native.sessionStorageSetItem('who', 'first')");
    // The upper-case host is deliberate: the last start of this test uses the lower-case spelling
    // and must find the same store.
    startGame("http://SECOND.example/index.html", 0);
    EXPECT_EQ("true", evalString("vorel_native.localStorageGetItem('who') === null"));
    EXPECT_EQ("true", evalString("vorel_native.sessionStorageGetItem('who') === null"));
    eval("vorel_native.localStorageSetItem('who', 'second'); vorel_native.sessionStorageSetItem('who', 'second')");

    // Started again in the same process: both stores come back.
    startGame("https://first.example/other.html", 0);
    // Scheme and path both differ from the first start, http and /a/index.html against https and
    // /other.html, so finding the values again shows that the host alone selects the store.
    EXPECT_EQ("first", evalString("vorel_native.localStorageGetItem('who')"));
    EXPECT_EQ("first", evalString("vorel_native.sessionStorageGetItem('who')"));
    // The host is lower-cased, so the second game is found under either spelling.
    startGame("http://second.example/", 0);
    EXPECT_EQ("second", evalString("vorel_native.localStorageGetItem('who')"));
    EXPECT_EQ("second", evalString("vorel_native.sessionStorageGetItem('who')"));
}

TEST_F(StorageFunctionsTest, PackageGamesArePartitionedByTheirIdentification)
{
    RuntimeOptions::set("wx.identification", "game.one");
    startGame("", 1);
    eval("vorel_native.localStorageSetItem('level', '3'); vorel_native.sessionStorageSetItem('level', '3')");
    RuntimeOptions::set("wx.identification", "game.two");
    // The URL's host equals the first game's identification. If the host counted in mode 1, this
    // start would open that game's store and read '3' instead of null.
    startGame("http://game.one/", 1);
    EXPECT_EQ("true", evalString("vorel_native.localStorageGetItem('level') === null")) << "the URL's host is not used";
    EXPECT_EQ("true", evalString("vorel_native.sessionStorageGetItem('level') === null"));
    RuntimeOptions::set("wx.identification", "game.one");
    // Mode 2 finds what mode 1 wrote, so the two modes share one partition for each
    // identification.
    startGame("", 2);
    EXPECT_EQ("3", evalString("vorel_native.localStorageGetItem('level')"));
    EXPECT_EQ("3", evalString("vorel_native.sessionStorageGetItem('level')"));
}

TEST_F(StorageFunctionsTest, LocalStorageSurvivesAResetButNotWithoutAStore)
{
    startGame("http://kept.example/", 0);
    eval("vorel_native.localStorageSetItem('a', '1'); vorel_native.sessionStorageSetItem('a', '1')");
    platformServices.resetStorage();
    // Between a reset and the next start there is no store: nothing is found
    // and nothing is kept.
    EXPECT_EQ("true", evalString("vorel_native.localStorageGetItem('a') === null"));
    EXPECT_EQ("true", evalString("vorel_native.sessionStorageGetItem('a') === null"));
    // A new key is used, so that a write wrongly kept can be told from the value of 'a' that was
    // saved before the reset.
    eval("vorel_native.localStorageSetItem('b', '2'); vorel_native.sessionStorageSetItem('b', '2')");
    EXPECT_EQ("", evalString("vorel_native.localStorageGetItemKeyList()"));

    startGame("http://kept.example/", 0);
    EXPECT_EQ("1", evalString("vorel_native.localStorageGetItem('a')"));
    EXPECT_EQ("1", evalString("vorel_native.sessionStorageGetItem('a')"));
    // Checked only after a new start, because a write that had been held back without a store
    // would surface here.
    EXPECT_EQ("true", evalString("vorel_native.localStorageGetItem('b') === null"));
    EXPECT_EQ("true", evalString("vorel_native.sessionStorageGetItem('b') === null"));
}

// Before: values came back cut at their first NUL, and texts with an unpaired
// surrogate were cut there on the way in, so "k\uD800" and "k\uDFFF\uD800"
// were one key "k" (one value lost).
TEST_F(StorageFunctionsTest, ValuesKeepNulsAndLoneSurrogates)
{
    // Keys and values are script source, so the doubled backslashes leave the escapes for the
    // script engine to read; a lone surrogate has no valid UTF-8 form to be written in directly.
    // The last row puts a proper surrogate pair between two lone halves, which must each survive
    // next to it.
    const struct {
        const char* key;
        const char* value;
    } rows[] = {
        { "'nul'", "'before\\0after'" },
        { "'k\\uD800'", "'high'" },
        { "'k\\uDFFF\\uD800'", "'low then high'" },
        { "'k'", "'plain'" },
        { "'pair'", "'before\\uD800after \\uD83D\\uDE00 \\uDC00'" },
    };
    // The pass without the option has to come first, since nothing in the loop removes
    // localStorageDb once it is set.
    for (const char* database : { "", "db/ls.db" }) {
        SCOPED_TRACE(*database ? "database store" : "suite file store");
        if (*database)
            RuntimeOptions::set("localStorageDb", database);
        startGame("http://text.example/", 0);
        // All the keys are written before any is read: if two keys were treated as one, the later
        // value would replace the earlier, and this shows only when both are present.
        for (const auto& row : rows) {
            eval(std::string("vorel_native.localStorageSetItem(") + row.key + ", " + row.value + ");"
                + "vorel_native.sessionStorageSetItem(" + row.key + ", " + row.value + ")");
        }
        // A new start reads the store back from its file.
        startGame("http://text.example/", 0);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.key);
            // The comparison is made inside the script, code unit by code unit, as the conversion
            // to a C++ string might itself alter a lone surrogate.
            EXPECT_EQ(
                "true", evalString(std::string("vorel_native.localStorageGetItem(") + row.key + ") === " + row.value));
            EXPECT_EQ("true",
                evalString(std::string("vorel_native.sessionStorageGetItem(") + row.key + ") === " + row.value));
        }
    }
}

// An empty result from this store does not mean that it is empty: one key has been set, and the
// list is still "". The database store answers the same call with JSON.
TEST_F(StorageFunctionsTest, UserDefaultsStoreListsNoKeysAndLogsIt)
{
    startGame("http://list.example/", 0);
    eval("vorel_native.localStorageSetItem('a', '1')");
    // The capture begins after the write, so the text it takes belongs to the key list call.
    LogCapture capture;
    EXPECT_EQ("", evalString("vorel_native.localStorageGetItemKeyList()"));
    const std::string logged = capture.take();
    EXPECT_NE(std::string::npos, logged.find("LocalStorage::getItemKeyList")) << logged;
}

TEST_F(StorageFunctionsTest, DatabaseStoreIsSharedByEveryGameAndListsItsKeys)
{
    RuntimeOptions::set("localStorageDb", "db/local/storage.db");
    startGame("http://one.example/", 0);
    const std::filesystem::path file = work.path() / "db/local/storage.db";
    // No item has been set yet, so the start alone must create the file together with its missing
    // parent folders.
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "relative paths are below the work directory";
    // The expected size is measured, not fixed, and is in whole KiB by integer division: a file of
    // 12288 bytes gives 12. Nothing is written between this line and the call.
    const std::string kib = std::to_string(std::filesystem::file_size(file) / 1024);
    EXPECT_EQ("{\"limitSize\":10240,\"currentSize\":" + kib + ",\"keys\":[]}",
        evalString("vorel_native.localStorageGetItemKeyList()"));

    // After C++ and script escaping the key is it's "quoted". Having both kinds of quote, it would
    // break a store that pasted keys into a query, or a list that did not escape them in its JSON.
    eval("vorel_native.localStorageSetItem('it\\'s \"quoted\"', 'v\"1\\'')");
    // Another host reads the same value, because a database store is chosen by its path and not by
    // the game.
    startGame("http://two.example/", 0);
    EXPECT_EQ("v\"1'", evalString("vorel_native.localStorageGetItem('it\\'s \"quoted\"')"));
    auto list = parseJson(evalString("vorel_native.localStorageGetItemKeyList()"));
    ASSERT_TRUE(list && list->IsObject());
    // An assertion and not an expectation, since the next line indexes the first element.
    ASSERT_EQ(1u, (*list)["keys"].Size());
    EXPECT_EQ(std::string("it's \"quoted\""), (*list)["keys"][0].GetString());

    TempDir elsewhere;
    // The folders deep/er do not exist yet, so an absolute path must have its parents created too.
    const std::filesystem::path absolute = elsewhere.path() / "deep/er/ls.db";
    RuntimeOptions::set("localStorageDb", absolute.string());
    startGame("http://one.example/", 0);
    eval("vorel_native.localStorageSetItem('x', 'y')");
    EXPECT_TRUE(std::filesystem::is_regular_file(absolute));
    // The host is that of this test's first start, so the missing key shows that the new path
    // alone has switched stores.
    EXPECT_EQ("true", evalString("vorel_native.localStorageGetItem('it\\'s \"quoted\"') === null"));
}

} // namespace
} // namespace vorel::test

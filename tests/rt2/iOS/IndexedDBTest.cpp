// indexedDB as scripts see it on vorel_native: databases opened with their
// version, object stores and records through the handle's methods, and the
// answers that arrive through the main-thread list in the order of the calls.
#include "RunningContext.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/Json.h"
#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/FileUtils.h"
#include "rt2/resources/IndexedDB.h"
#include "tests/support/TempDir.h"

#include <filesystem>

namespace vorel::test {
namespace {

// A request that logs its answers as "tag:kind:argument"; a handle is logged
// as "handle" and kept in `handles[tag]`.
constexpr const char* helpers = R"JS(
var log = [];
var handles = {};
var idb = vorel_native.indexedDB;
function describe(v) {
    if (v && typeof v === 'object') return 'handle';
    return typeof v === 'string' ? JSON.stringify(v) : String(v);
}
function req(tag, onUpgrade) {
    return {
        onSuccess: function (v) { log.push(tag + ':ok:' + describe(v)); if (typeof v === 'object') handles[tag] = v; },
        onError: function (v) { log.push(tag + ':err:' + describe(v)); },
        onUpgradeNeeded: function (db) { log.push(tag + ':upgrade'); if (onUpgrade) onUpgrade(db); },
    };
}
)JS";

// Runs script code against the real indexedDB bindings, with the databases kept as files in a
// directory of the test's own. Scripts make their calls through req(), which logs what each
// callback received under a tag; answers() then runs the posted callbacks and hands back that log
// as one string to compare. openWithStores() gives a test its starting database, whose handle the
// script finds as handles.db. Open connections are counted across the process, so a test has to
// end with none left.
class IndexedDBTest : public RunningContextTest {
protected:
    void SetUp() override
    {
        RunningContextTest::SetUp();
        // Database files go into a "databases" folder under this directory, so it is set before a
        // script can open one. The setting belongs to a shared instance and would outlive the test
        // if TearDown() did not reset it.
        FileUtils::getInstance().setWorkDirectory(work.withSlash());
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        platformServices.registerBindings(ScriptBindingGroup::IndexedDB, ctx(), vorelNative);
        // The helpers read vorel_native.indexedDB into idb as they run, so the bindings must be
        // registered first; otherwise idb would stay undefined.
        eval(helpers);
    }
    void TearDown() override
    {
        // Connections close while the script context and the directory still exist. One left open
        // would also raise the count that a later test compares with an exact number.
        platformServices.closeAllIndexedDB();
        FileUtils::getInstance().reset();
        RunningContextTest::TearDown();
    }
    // Runs the posted answers, then gives and empties the script's log.
    std::string answers()
    {
        // The clock passed in stands at 0, so no time seems to pass while the callbacks run.
        AsyncTaskPool::runMainThreadCallbacks([] { return int64_t(0); });
        // The text is taken before the log is emptied, and the last expression is the value
        // returned. With nothing logged the result is "", which is how a test checks that a call
        // gave no answer.
        return evalString("var text = log.join('|'); log = []; text");
    }
    // Opens `name` at version 1 as handles.db, making the stores in `stores`
    // (a script array of [name, options]) on the upgrade.
    void openWithStores(const std::string& stores)
    {
        // A store written as ['s'] has no second element, so its options arrive as undefined and
        // its key path becomes 'id'. The stores are made only if the upgrade runs, which needs a
        // database that is still below version 1.
        eval("idb.open('game', 1, req('db', function (db) { " + stores
            + ".forEach(function (s) { db.db_createObjectStore(s[0], s[1]); }); }))");
        // A failed ASSERT leaves only this helper; the calling test runs on and may find
        // handles.db unset.
        ASSERT_EQ("db:upgrade|db:ok:handle", answers());
    }

    // Declared before the services, so it is destroyed after them.
    TempDir work;
    iOSRuntimeServices platformServices;
};

// The rows are one history of the same file and depend on their order. Versions 1 and 2 each
// upgrade once; after that 0, undefined and the lower 1 open the database as it is. A new database
// opened at 0 gets no upgrade either, and an open without a request object answers nobody.
TEST_F(IndexedDBTest, OpenUpgradesOnlyWhenTheVersionRises)
{
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        { "idb.open('versions', 1, req('o'))", "o:upgrade|o:ok:handle" },
        { "idb.open('versions', 1, req('o'))", "o:ok:handle" },
        { "idb.open('versions', 2, req('o'))", "o:upgrade|o:ok:handle" },
        { "idb.open('versions', 0, req('o'))", "o:ok:handle" },
        { "idb.open('versions', undefined, req('o'))", "o:ok:handle" },
        { "idb.open('versions', 1, req('o'))", "o:ok:handle" },
        { "idb.open('fresh', 0, req('o'))", "o:ok:handle" },
        { "idb.open('versions', 1)", "" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        eval(row.call);
        EXPECT_EQ(row.expected, answers());
    }
    // The file bears the database's name with no extension added.
    EXPECT_TRUE(std::filesystem::is_regular_file(work.path() / "databases/versions"));
}

// Both opens are queued by one eval, so the second must find the stores and version 3 that the
// first one leaves. Its success handler is replaced by one that fills `seen` and logs nothing.
TEST_F(IndexedDBTest, StoresMadeOnUpgradeExistBeforeSuccess)
{
    eval("var seen; idb.open('g', 3, req('db', function (db) { db.db_createObjectStore('players', { keyPath: 'uid' });"
         " db.db_createObjectStore('items'); db.db_createObjectStore('odd', { keyPath: 7 }); }));"
         "var r = req('db'); r.onSuccess = function (db) { seen = [db.trans_objectStore('players'),"
         " db.store_getKeyPath('players'), db.store_getKeyPath('items'), db.store_getKeyPath('odd'),"
         " db.trans_objectStore('missing'), db.store_getKeyPath('missing')].join(); };"
         "idb.open('g', 3, r);");
    // A second "db:upgrade" here would mean that the first open had not recorded its version.
    EXPECT_EQ("db:upgrade|db:ok:handle", answers());
    // Only a text keyPath counts: 'players' reports uid, while 'items' without options and 'odd'
    // with the number 7 fall back to id. A missing store also reports id, so a key path is no
    // proof that the store exists; trans_objectStore tells that.
    EXPECT_EQ("true,uid,id,id,false,id", evalString("seen"));
}

TEST_F(IndexedDBTest, RecordsKeepNumbersBooleansAndTextOnly)
{
    openWithStores("[['byText'], ['byNumber']]");
    eval("var db = handles.db;"
         "db.store_add('byText', req('add'), { id: 'a', n: 2.5, whole: 3, yes: true, no: false,"
         " s: 'say \"hi\"\\n', list: [1, 2], obj: { x: 1 }, nothing: null, undef: undefined });"
         "db.store_get('byText', req('get'), 'id', 'a');");
    // The record comes back as JSON text, and describe() quotes that text once more, hence the two
    // levels of escapes. Booleans return as 1 and 0; the list, the object, null and undefined
    // leave no property behind.
    ASSERT_EQ("add:ok:\"\"|get:ok:" + std::string(R"("{\"id\":\"a\",\"n\":2.5,\"whole\":3,\"yes\":1,\"no\":0,)")
            + R"(\"s\":\"say \\\"hi\\\"\\n\"}")",
        answers());

    // The stored key is a number: get finds it by the number, not by the text;
    // a key that is no number or text fails.
    eval("db.store_add('byNumber', req('add'), { id: 1, v: 'one' });"
         "db.store_get('byNumber', req('text'), 'id', '1');"
         "db.store_get('byNumber', req('number'), 'id', 1);"
         "db.store_get('byNumber', req('nan'), 'id', NaN);"
         "db.store_get('byNumber', req('object'), 'id', {});"
         "db.store_get('byNumber', req('column'), 'nope', '1');");
    // A key that matches no record is a success with empty text, not an error. Errors are left for
    // a key of an unusable kind and for the unknown column 'nope'.
    EXPECT_EQ(R"(add:ok:""|text:ok:""|number:ok:"{\"id\":1,\"v\":\"one\"}"|nan:err:false|object:err:false|)"
              "column:err:false",
        answers());
}

// The rows build on one another. 'k' is added, refused as a duplicate, then replaced three times;
// the last replacement keeps the id alone because a list is not stored. With 'new' and the record
// without an id the count is 3, and the same 3 at the end shows that the calls in between added
// nothing.
TEST_F(IndexedDBTest, AddRefusesADuplicateKeyAndPutReplaces)
{
    openWithStores("[['s']]");
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        { "db.store_add('s', req('a'), { id: 'k', v: 1, w: 'x' })", "a:ok:\"\"" },
        { "db.store_add('s', req('a'), { id: 'k', v: 2 })", "a:err:false" },
        // Put replaces the whole record: w goes, a new property gets its column,
        // and a record may hold its key alone.
        { "db.store_put('s', req('p'), 'id', { id: 'k', v: 3 })", "p:ok:\"\"" },
        { "db.store_get('s', req('g'), 'id', 'k')", "g:ok:\"{\\\"id\\\":\\\"k\\\",\\\"v\\\":3}\"" },
        { "db.store_put('s', req('p'), 'id', { id: 'k', fresh: 1 })", "p:ok:\"\"" },
        { "db.store_get('s', req('g'), 'id', 'k')", "g:ok:\"{\\\"id\\\":\\\"k\\\",\\\"fresh\\\":1}\"" },
        { "db.store_put('s', req('p'), 'id', { id: 'k', list: [] })", "p:ok:\"\"" },
        { "db.store_get('s', req('g'), 'id', 'k')", "g:ok:\"{\\\"id\\\":\\\"k\\\"}\"" },
        // A new key, or none at all, is added.
        { "db.store_put('s', req('p'), 'id', { id: 'new', v: 4 })", "p:ok:\"\"" },
        { "db.store_put('s', req('p'), 'id', { v: 5 })", "p:ok:\"\"" },
        { "db.store_count('s', req('c'), '')", "c:ok:3" },
        // Not a store, or no properties at all: no work and no answer.
        { "db.store_add('', req('a'), { id: 'z' })", "" },
        { "db.store_add('s', req('a'), {})", "" },
        { "db.store_add('s', req('a'), 'text')", "" },
        { "db.store_add('missing', req('a'), { id: 'z' })", "a:err:false" },
        { "db.store_count('s', req('c'), '')", "c:ok:3" },
    };
    eval("var db = handles.db");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        eval(row.call);
        EXPECT_EQ(row.expected, answers());
    }
}

TEST_F(IndexedDBTest, NewPropertiesAddColumnsThatEarlierRowsLack)
{
    openWithStores("[['s']]");
    // The second record brings the column 'level', which the first row lacks and must leave out of
    // its text rather than show as null. The cursor requests have no logging callbacks, so only
    // the two adds appear in the log.
    eval("var db = handles.db;"
         "db.store_add('s', req('a'), { id: 1, name: 'first' });"
         "db.store_add('s', req('a'), { id: 2, name: 'second', level: 7 });"
         "var rows, keys;"
         "db.store_openCursor('s', { onSuccess: function (t) { rows = t; } });"
         "db.store_openKeyCursor('s', { onSuccess: function (t) { keys = t; } }, 'id, level');");
    EXPECT_EQ("a:ok:\"\"|a:ok:\"\"", answers());
    EXPECT_EQ(R"([{"id":1,"name":"first"},{"id":2,"name":"second","level":7}])", evalString("rows"));
    EXPECT_EQ(R"([{"id":1},{"id":2,"level":7}])", evalString("keys"));

    // The column list is checked item by item: an unknown name fails, and so does the empty item
    // between two commas.
    eval("db.store_openKeyCursor('s', req('k'), 'id,nope');"
         "db.store_openKeyCursor('s', req('k'), 'id,,name');"
         "db.store_openCursor('missing', req('c'));");
    EXPECT_EQ("k:err:false|k:err:false|c:err:false", answers());
}

// Keys keep their type, so 1 finds a record and '1' does not. Deleting 1 and the absent 'nothing'
// both succeed, the object key is refused, and 'two' and 3 remain, giving 2. On 'named' the key
// true removes uid 1, as a boolean is stored as a number. A count without a key, or with '', takes
// the whole store.
TEST_F(IndexedDBTest, CountClearAndDelete)
{
    openWithStores("[['s'], ['named', { keyPath: 'uid' }]]");
    eval("var db = handles.db;"
         "db.store_add('s', req('a'), { id: 1 }); db.store_add('s', req('a'), { id: 'two' });"
         "db.store_add('s', req('a'), { id: 3 }); db.store_add('named', req('a'), { uid: 1 });");
    ASSERT_EQ("a:ok:\"\"|a:ok:\"\"|a:ok:\"\"|a:ok:\"\"", answers());
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        { "db.store_count('s', req('c'), '')", "c:ok:3" },
        { "db.store_count('s', req('c'), 1)", "c:ok:1" },
        { "db.store_count('s', req('c'), '1')", "c:ok:0" },
        { "db.store_count('s', req('c'), 'two')", "c:ok:1" },
        { "db.store_count('s', req('c'), 9)", "c:ok:0" },
        { "db.store_count('s', req('c'))", "c:ok:3" },
        { "db.store_count('named', req('c'), '')", "c:ok:1" },
        { "db.store_count('named', req('c'), 1)", "c:ok:1" },
        { "db.store_count('s')", "" },
        { "db.store_delete('s', req('d'), 1)", "d:ok:\"\"" },
        { "db.store_delete('s', req('d'), 'nothing')", "d:ok:\"\"" },
        { "db.store_delete('s', req('d'), { id: 3 })", "d:err:false" },
        { "db.store_delete('named', req('d'), true)", "d:ok:\"\"" },
        { "db.store_count('s', req('c'), '')", "c:ok:2" },
        { "db.store_count('named', req('c'), '')", "c:ok:0" },
        { "db.store_clear('s', req('x'))", "x:ok:\"\"" },
        { "db.store_count('s', req('c'), '')", "c:ok:0" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        eval(row.call);
        EXPECT_EQ(row.expected, answers());
    }
    EXPECT_EQ("true", evalString("db.trans_objectStore('s')")) << "clear keeps the store";
}

TEST_F(IndexedDBTest, NamesWithQuotesAndSpacesNameExactlyOneTable)
{
    // The third name holds a quote and a whole SQL statement. It must stay one name, so that
    // 'victim' is still there afterwards.
    openWithStores("[['my \"store\" x'], ['victim'], ['s\"; DROP TABLE victim; --']]");
    eval("var db = handles.db; var odd = 's\"; DROP TABLE victim; --';"
         "db.store_add('my \"store\" x', req('a'), { id: 1, 'col \"q\"': 'v' });"
         "db.store_add(odd, req('a'), { id: 'x' });"
         "db.store_count(odd, req('c'), '');"
         "db.store_get('my \"store\" x', req('g'), 'id', 'nothing');");
    EXPECT_EQ("a:ok:\"\"|a:ok:\"\"|c:ok:1|g:ok:\"\"", answers());
    // 'my' and 'store' are parts of a real name; false for both shows that the name was not split
    // at its space or quotes.
    EXPECT_EQ("true,true,false,false",
        evalString("[db.trans_objectStore('victim'), db.trans_objectStore('my \"store\" x'),"
                   " db.trans_objectStore('my'), db.trans_objectStore('store')].join()"));
    eval("var rows; db.store_openCursor('my \"store\" x', { onSuccess: function (t) { rows = t; } })");
    // Called only to run the cursor's callback, which fills `rows`.
    answers();
    EXPECT_EQ(R"([{"id":1,"col \"q\"":"v"}])", evalString("rows"));
}

// Creating and dropping an index give no answer, so the adds show their effect. The add refused
// under the unique index must leave nothing behind, or the same id 2 would still be a duplicate
// once the index is gone. The last index is not unique and lets a third equal mail in.
TEST_F(IndexedDBTest, UniqueIndexRefusesDuplicatesUntilDropped)
{
    openWithStores("[['s']]");
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        { "db.store_add('s', req('a'), { id: 1, mail: 'a@x' })", "a:ok:\"\"" },
        { "db.store_createIndex('s', 'byMail', 'mail', true)", "" },
        { "db.store_add('s', req('a'), { id: 2, mail: 'a@x' })", "a:err:false" },
        { "db.store_deleteIndex('s', 'byMail')", "" },
        { "db.store_add('s', req('a'), { id: 2, mail: 'a@x' })", "a:ok:\"\"" },
        { "db.store_createIndex('s', 'plain', 'mail, id', false)", "" },
        { "db.store_add('s', req('a'), { id: 3, mail: 'a@x' })", "a:ok:\"\"" },
    };
    eval("var db = handles.db");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        eval(row.call);
        EXPECT_EQ(row.expected, answers());
    }
}

// cmp returns its result directly, so answers() is not needed. A prefix sorts first, and 'Z'
// (0x5a) comes before 'a' (0x61); 'x' comes after the "undefined" it is compared with because x
// follows u.
TEST_F(IndexedDBTest, CmpComparesBytes)
{
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        { "idb.cmp('a', 'ab')", "-1" }, { "idb.cmp('ab', 'a')", "1" }, { "idb.cmp('b', 'a')", "1" },
        { "idb.cmp('same', 'same')", "0" }, { "idb.cmp('', '')", "0" }, { "idb.cmp('Z', 'a')", "-1" },
        { "idb.cmp('é', 'z')", "1" }, // a lead byte above 0x7f sorts after ASCII
        { "idb.cmp('x')", "1" }, // the missing argument reads as "undefined"
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(row.expected, evalString(row.call));
    }
}

TEST_F(IndexedDBTest, ClosedHandlesFailWithoutTouchingTheConnection)
{
    openWithStores("[['s', { keyPath: 'uid' }]]");
    eval("var db = handles.db; idb.open('game', 1, req('second'))");
    EXPECT_EQ("second:ok:handle", answers());
    // Two opens of one database are two connections, each closed through its own handle.
    EXPECT_EQ(2u, IndexedDB::openConnectionCount());

    eval("db.db_close()");
    EXPECT_EQ(1u, IndexedDB::openConnectionCount());
    eval("db.store_add('s', req('a'), { uid: 1 }); db.store_count('s', req('c'), '')");
    EXPECT_EQ("a:err:false|c:err:false", answers());
    // After the close the key path reads 'id' although the store was made with 'uid', the same
    // answer as for a missing store.
    EXPECT_EQ("false,id", evalString("[db.trans_objectStore('s'), db.store_getKeyPath('s')].join()"));

    // The runtime's reset closes the rest; their handles fail the same way.
    platformServices.closeAllIndexedDB();
    EXPECT_EQ(0u, IndexedDB::openConnectionCount());
    // Closing a handle a second time gives neither an answer nor an error.
    eval("handles.second.store_add('s', req('a'), { uid: 2 }); handles.second.db_close()");
    EXPECT_EQ("a:err:false", answers());
}

// No global `db` is made here, since it would keep the handle reachable. Once `handles` is
// replaced, only the two queued calls still need the handle, and both must finish after the
// collection.
TEST_F(IndexedDBTest, AnswersHoldTheHandleAfterTheScriptDropsIt)
{
    openWithStores("[['s']]");
    eval("handles.db.store_add('s', req('a'), { id: 1 }); handles.db.store_count('s', req('c'), ''); handles = {}");
    JSGarbageCollect(ctx());
    EXPECT_EQ("a:ok:\"\"|c:ok:1", answers());
}

TEST_F(IndexedDBTest, MethodsOnOtherObjectsDoNothing)
{
    openWithStores("[['s']]");
    // The methods check the object they are called on: a plain object and even idb give undefined.
    // The store_add among them queues no work, so the later log has no "a" entry and the count
    // stays 0.
    EXPECT_EQ("undefined,undefined,undefined",
        evalString("var db = handles.db; [db.trans_objectStore.call({}, 's'),"
                   " db.store_add.call({}, 's', req('a'), { id: 1 }), db.store_getKeyPath.call(idb, "
                   "'s')].map(String).join()"));
    eval("db.store_count('s', req('c'), '')");
    EXPECT_EQ("c:ok:0", answers());
    EXPECT_EQ("TypeError: function is not a constructor", evalString("try { new idb(); } catch (e) { String(e); }"));
}

TEST_F(IndexedDBTest, DatabaseNamesStayInTheirFolder)
{
    // This file lies beside the "databases" folder, exactly where '../outside' would lead from
    // inside it.
    const std::filesystem::path outside = work.path() / "outside";
    writeFile(outside, "keep");
    const struct {
        const char* name;
    } refused[] = { { "../outside" }, { "" }, { "." }, { ".." }, { "sub/name" }, { "/tmp/absolute" } };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        // Both calls get the refused name, but only the open has a request to answer, so one error
        // is expected. The deletion is checked by the file that must survive.
        eval(std::string("idb.open(") + "'" + row.name + "', 1, req('o')); idb.deleteDatabase('" + row.name + "')");
        EXPECT_EQ("o:err:false", answers());
    }
    EXPECT_EQ("keep", readFile(outside));
    std::vector<std::string> made;
    // The iterator throws if the folder does not exist, so the folder itself must be there even
    // though every open was refused.
    for (const auto& entry : std::filesystem::directory_iterator(work.path() / "databases"))
        made.push_back(entry.path().filename().string());
    // made.front() is evaluated only when the check fails, that is, when the list has an element.
    EXPECT_TRUE(made.empty()) << made.front();

    eval("idb.open('name with spaces.db', 1, req('o'))");
    EXPECT_EQ("o:upgrade|o:ok:handle", answers());
    EXPECT_TRUE(std::filesystem::is_regular_file(work.path() / "databases/name with spaces.db"));
    // Nothing has closed the handle opened above, so the file has to go while its connection is
    // still open.
    eval("idb.deleteDatabase('name with spaces.db'); idb.deleteDatabase('never made')");
    EXPECT_FALSE(std::filesystem::exists(work.path() / "databases/name with spaces.db"));
}

} // namespace
} // namespace vorel::test

// The page's indexedDB over vorel_native.indexedDB and its SQLite files in the
// test's work folder: open with its upgrade, stores, records, indexes,
// cursors and transactions, and requests that fail through "error".
#include "PageNetworkContext.h"

#include "rt2/iOS/iOSRuntimeServices.h"

#include <filesystem>

namespace vorel::test {
namespace {

// Runs page scripts against real database files and checks the order of the answers as well as
// their content. A test calls openGame(), waits until its success handler has set `db`, then
// issues requests whose handlers push lines to the global `log`. runUntil() turns the loop until a
// condition on that log holds, and takeLog() returns the lines and empties it. Emptying matters:
// waits such as log.length == 1 count only what was logged since the last take.
class PageIndexedDBTest : public PageNetworkContextTest {
protected:
    void SetUp() override
    {
        PageNetworkContextTest::SetUp();
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        // The native database functions must be on vorel_native before the page modules that sit
        // on them are used.
        platform.registerBindings(ScriptBindingGroup::IndexedDB, ctx(), vorelNative);
        eval(pageModulesScript({ "webgame/IndexedDBRequest", "webgame/IndexedDBStore", "webgame/IndexedDB" }));
        // A database "game" at version 1 with the store "scores" (key path
        // "name", index "byTeam" on "team"), open as `db`.
        eval(R"(
            var log = [], db = null;
            function note(text) { return function (e) { log.push(text + ' ' + JSON.stringify(e.target.result)); }; }
            function openGame() {
                var r = indexedDB.open('game', 1);
                r.onupgradeneeded = function (e) {
                    var names = r.result.objectStoreNames;
                    log.push('upgrade ' + (e.target === r) + ' ' + r.readyState + ' ' + r.transaction.mode);
                    var scores = r.result.createObjectStore('scores', { keyPath: 'name' });
                    scores.createIndex('byTeam', 'team', { unique: false });
                    log.push('stores ' + names.length + ' ' + names.item(0) + ' ' + names.contains('scores')
                        + ' "' + names.item(1) + '" ' + scores.keyPath + ' ' + scores.indexNames.contains('byTeam'));
                };
                r.onsuccess = function () {
                    log.push('success ' + r.readyState + ' ' + r.transaction);
                    db = r.result;
                };
                return r;
            }
            function scores(mode) { return db.transaction('scores', mode).objectStore('scores'); })");
    }
    void TearDown() override
    {
        // Several tests end with their databases still open, so the connections are closed here,
        // ahead of the base fixture's own teardown.
        platform.closeAllIndexedDB();
        PageNetworkContextTest::TearDown();
    }
    // The log since the last call, joined by '|'.
    std::string takeLog() { return evalString("var text = log.join('|'); log = []; text"); }

    iOSRuntimeServices platform;
};

TEST_F(PageIndexedDBTest, UpgradePutGetCountAndASecondOpenOfTheSameVersion)
{
    eval("openGame()");
    runUntil("db !== null");
    // The name list was fetched before createObjectStore() yet reports one store, so it is live.
    // An index past its end reads as empty text between the quotes. Once the open succeeds, the
    // request's transaction is back to null.
    EXPECT_EQ("upgrade true done versionchange|stores 1 scores true \"\" name true|success done null", takeLog());

    // All requests go into one transaction without waiting for each other. The last line of the
    // script logs at once, so "same store" comes before the first answer.
    eval(R"(
        var tx = db.transaction(['scores'], 'readwrite'), store = tx.objectStore('scores');
        tx.oncomplete = function () { log.push('complete'); };
        store.put({ name: 'ann', team: 'red', points: 10 }).onsuccess = note('put');
        store.add({ name: 'bob', team: 'blue', points: 7 }).onsuccess = note('add');
        // A key given beside the value is its key-path field.
        store.put({ team: 'red', points: 1 }, 'cy').onsuccess = note('put');
        store.put({ name: 'ann', team: 'red', points: 12 }).onsuccess = note('replace');
        store.get('ann').onsuccess = note('get');
        store.get('nobody').onsuccess = function (e) { log.push('missing ' + (e.target.result === undefined)); };
        store.getKey('bob').onsuccess = note('getKey');
        store.count().onsuccess = note('count');
        log.push('same store ' + (tx.objectStore('scores') === store));)");
    // "complete" fires after the answers of all the transaction's requests, so waiting for it is
    // enough to have the whole log.
    runUntil("log.indexOf('complete') >= 0");
    // Answers keep the order of the requests: get follows the second put of "ann" and sees 12
    // points, not 10. That put replaced a record, so four writes leave a count of 3: ann, bob and
    // cy.
    EXPECT_EQ("same store true|put \"ann\"|add \"bob\"|put \"cy\"|replace \"ann\"|"
              "get {\"name\":\"ann\",\"team\":\"red\",\"points\":12}|missing true|getKey \"bob\"|count 3|complete",
        takeLog());

    eval("var second = openGame()");
    runUntil("log.length == 1");
    // No "upgrade" line: the stored version is already 1. The first handle is still open at this
    // point and does not hold up the second open.
    EXPECT_EQ("success done null", takeLog());
    EXPECT_EQ("true", evalString("second.result.version == 1 && second.result.name == 'game'"));
}

TEST_F(PageIndexedDBTest, CursorsIndexesAndWholeStoreReads)
{
    eval("openGame()");
    runUntil("db !== null");
    takeLog();
    // The walk changes the store under its own cursor: it deletes the record it stands on, then
    // updates the next one. The update's value has no name, as the cursor already knows which key
    // it stands on.
    eval(R"(
        var store = scores('readwrite');
        [['ann', 'red', 10], ['bob', 'blue', 7], ['cy', 'red', 1]].forEach(function (r) {
            store.add({ name: r[0], team: r[1], points: r[2] });
        });
        var walked = [];
        store.openCursor().onsuccess = function (e) {
            var cursor = e.target.result;
            if (!cursor) { walked.push('end'); return; }
            walked.push(cursor.key + ':' + cursor.value.points + ':' + cursor.direction);
            if (cursor.key == 'bob')
                cursor.delete().onsuccess = function () { walked.push('deleted bob'); };
            if (cursor.key == 'cy')
                cursor.update({ team: 'red', points: 2 }).onsuccess = function () { walked.push('updated cy'); };
            cursor.continue();
        };)");
    // "end" alone is not enough to wait for, since the answers to the delete and the update come
    // after it.
    runUntil("walked.indexOf('end') >= 0 && walked.indexOf('updated cy') >= 0");
    // Deleting bob does not make the walk skip cy, and cy still shows 1 point because its value
    // was read before the update to 2.
    EXPECT_EQ("ann:10:next,bob:7:next,cy:1:next,end,deleted bob,updated cy", evalString("walked.join()"));

    // A new transaction reads back what the walk left: ann with 10 points and cy with 2. The null
    // given to getAll() sets no key limit, so only the count of 1 applies. The key cursor collects
    // its steps in keysOnly and logs a single line when it reaches null.
    eval(R"(
        var store = scores('readonly'), byTeam = store.index('byTeam');
        store.getAll().onsuccess = note('all');
        store.getAllKeys().onsuccess = note('keys');
        store.getAll(null, 1).onsuccess = note('first');
        byTeam.getAll('red').onsuccess = note('red');
        byTeam.get('red').onsuccess = note('a red');
        byTeam.getAllKeys('blue').onsuccess = note('blue');
        var keysOnly = [];
        store.openKeyCursor().onsuccess = function (e) {
            var cursor = e.target.result;
            if (cursor) { keysOnly.push(cursor.key + ' ' + ('value' in cursor)); cursor.advance(1); }
            else log.push('key cursor ' + keysOnly.join());
        };)");
    // Seven is one line for each of the six reads plus the one of the key cursor; add to it when
    // adding a read.
    runUntil("log.length == 7");
    // cy's record has its name although the update left it out. "blue" is empty because deleting
    // bob also took his entry out of the index, and get('red') answers with the first of the two
    // matches.
    EXPECT_EQ("all [{\"name\":\"ann\",\"team\":\"red\",\"points\":10},{\"name\":\"cy\",\"team\":\"red\",\"points\":2}]|"
              "keys [\"ann\",\"cy\"]|first [{\"name\":\"ann\",\"team\":\"red\",\"points\":10}]|"
              "red [{\"name\":\"ann\",\"team\":\"red\",\"points\":10},{\"name\":\"cy\",\"team\":\"red\",\"points\":2}]|"
              "a red {\"name\":\"ann\",\"team\":\"red\",\"points\":10}|blue []|key cursor ann false,cy false",
        takeLog());

    // An empty store opens its cursor on null at once.
    eval("scores('readwrite').clear().onsuccess = function () {"
         "  scores('readonly').openCursor().onsuccess = note('empty cursor'); }");
    // The cursor is opened from the success handler of clear(), so the store is known to be empty
    // by then.
    runUntil("log.length == 1");
    EXPECT_EQ("empty cursor null", takeLog());
}

TEST_F(PageIndexedDBTest, RequestsThatCannotCompleteFailThroughError)
{
    eval("openGame()");
    runUntil("db !== null");
    takeLog();
    // failure() logs the state and error of a request. The add without a key also has a success
    // handler, whose line would break the comparison if the record were stored. The two try blocks
    // cover errors that are thrown at the call instead of being reported through a request.
    eval(R"(
        function failure(text) {
            return function (e) {
                var r = e.target, error = r.error;
                log.push(text + ' ' + r.readyState + ' ' + error.name + ' ' + error.code + ' ' + (typeof error.message));
            };
        }
        var tx = db.transaction('scores', 'readwrite'), store = tx.objectStore('scores');
        tx.oncomplete = function () { log.push('complete'); };
        var lost = store.add({ team: 'red', points: 1 });
        lost.onerror = failure('add without a key');
        lost.onsuccess = function () { log.push('stored without a key'); };
        store.add({ name: 'ann', points: 1 });
        store.add({ name: 'ann', points: 2 }).onerror = failure('add of a key already there');
        store.put('just text').onerror = failure('put of a text');
        try { tx.objectStore('elsewhere'); } catch (e) { log.push('objectStore ' + e.name); }
        try { db.transaction('missing').objectStore('missing'); } catch (e) { log.push('missing store ' + e.name); })");
    // The transaction still reaches "complete" although three of its requests failed; one failed
    // request does not undo or stop the others.
    runUntil("log.indexOf('complete') >= 0");
    // The native answers come through the main-thread list, the shim's own
    // failures on the next timer turn.
    EXPECT_EQ("objectStore NotFoundError|missing store NotFoundError|add of a key already there done UnknownError 0 "
              "string|add without a key done DataError 0 string|put of a text done DataError 0 string|complete",
        takeLog());

    // After close the handle has no connection: statements fail.
    eval("var store = scores('readonly'); db.close(); store.count().onerror = failure('count after close')");
    // The store object was obtained before close(), so this checks the statement itself and not
    // the opening of a transaction.
    runUntil("log.length == 1");
    EXPECT_EQ("count after close done UnknownError 0 string", takeLog());
}

// A store without a key path keeps its keys beside its values: a number key
// and a text key are two keys, each value reads back as it was stored, and a
// key that is neither a number nor a text is refused with DataError.
TEST_F(PageIndexedDBTest, NumberAndTextKeysAreDistinctAndInvalidKeysAreRefused)
{
    // "game" is opened as well because the last refused put, further down, needs a store that has
    // a key path.
    eval("openGame()");
    runUntil("db !== null");
    takeLog();
    // createObjectStore() gets no options here, so the store's keyPath is null and each write must
    // bring its key.
    eval(R"(
        var kdb = null, r = indexedDB.open('keys', 1);
        r.onupgradeneeded = function () { log.push('keyPath ' + r.result.createObjectStore('plain').keyPath); };
        r.onsuccess = function () { kdb = r.result; };)");
    runUntil("kdb !== null");
    EXPECT_EQ("keyPath null", takeLog());

    // 5 and '5' are written as separate keys and then read in every way the store offers. The id
    // field in the replacing value is plain data, since no key path points at it.
    eval(R"(
        var tx = kdb.transaction('plain', 'readwrite'), store = tx.objectStore('plain');
        tx.oncomplete = function () { log.push('complete'); };
        log.push('keyPath ' + store.keyPath);
        store.put({ v: 0 }, 5).onsuccess = note('put');
        store.add({ v: 1 }, '5').onsuccess = note('add');
        store.get(5).onsuccess = note('get');
        store.get('5').onsuccess = note('get text');
        store.put({ v: 2, id: 'mine' }, 5).onsuccess = note('replace');
        store.get(5).onsuccess = note('get again');
        store.getAllKeys().onsuccess = note('keys');
        store.getAll().onsuccess = note('all');
        store.count(5).onsuccess = note('count');
        store.count('6').onsuccess = note('count absent');
        store.openCursor().onsuccess = function (e) {
            var cursor = e.target.result;
            if (cursor) { log.push('cursor ' + JSON.stringify(cursor.key) + ' ' + JSON.stringify(cursor.value)); cursor.continue(); }
        };)");
    runUntil("log.indexOf('complete') >= 0");
    // The number key comes before the text key in keys, values and cursor alike. Replacing under 5
    // leaves '5' untouched, and count(5) is 1 because it counts that one key, not the store's two
    // records.
    EXPECT_EQ("keyPath null|put 5|add \"5\"|get {\"v\":0}|get text {\"v\":1}|replace 5|"
              "get again {\"v\":2,\"id\":\"mine\"}|keys [5,\"5\"]|all [{\"v\":2,\"id\":\"mine\"},{\"v\":1}]|count 1|"
              "count absent 0|cursor 5 {\"v\":2,\"id\":\"mine\"}|cursor \"5\" {\"v\":1}|complete",
        takeLog());

    // Each bad key is tried with put, get and delete, so that reading and deleting refuse it as
    // writing does. Infinity and dates are in the list too: browsers take them as keys, this store
    // does not.
    eval(R"(
        var refused = [];
        function refuse(text) {
            return function (e) { refused.push(text + ' ' + e.target.error.name); };
        }
        var store = kdb.transaction('plain', 'readwrite').objectStore('plain');
        [['NaN', NaN], ['null', null], ['object', {}], ['Infinity', Infinity], ['date', new Date(0)]].forEach(function (k) {
            store.put({ v: 3 }, k[1]).onerror = refuse('put ' + k[0]);
            store.get(k[1]).onerror = refuse('get ' + k[0]);
            store.delete(k[1]).onerror = refuse('delete ' + k[0]);
        });
        store.add({ v: 4 }).onerror = refuse('add without a key');
        scores('readwrite').put({ name: NaN, team: 'red' }).onerror = refuse('put of a NaN key path');)");
    // 5 keys times 3 operations make 15, and the add without a key and the NaN key path make 17.
    // Change the number together with the list of keys.
    runUntil("refused.length == 17");
    EXPECT_EQ("put NaN DataError|get NaN DataError|delete NaN DataError|put null DataError|get null DataError|"
              "delete null DataError|put object DataError|get object DataError|delete object DataError|"
              "put Infinity DataError|get Infinity DataError|delete Infinity DataError|put date DataError|"
              "get date DataError|delete date DataError|add without a key DataError|put of a NaN key path DataError",
        evalString("refused.join('|')"));
    // left starts as null so that the wait below can tell "no answer yet" from a count, even a
    // count of 0.
    eval("var left = null; kdb.transaction('plain').objectStore('plain').count().onsuccess = "
         "function (e) { left = e.target.result; }");
    runUntil("left !== null");
    // The two are the records under 5 and '5' from the first transaction.
    EXPECT_EQ("2", evalString("left")) << "nothing refused was stored";
}

TEST_F(PageIndexedDBTest, DeleteDatabaseRemovesItsFileAndCmpComparesKeys)
{
    eval("openGame()");
    runUntil("db !== null");
    // Asserted first, because the check for a missing file after the delete would mean nothing if
    // the file had never been at this path. The file is named after the database, with no
    // extension.
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "databases/game"));
    // The handle is closed before the delete is asked for, so no connection of this test still
    // holds the file.
    eval("db.close(); indexedDB.deleteDatabase('game').onsuccess = function () { log.push('deleted'); }");
    runUntil("log.indexOf('deleted') >= 0");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "databases/game"));
    // cmp() answers -1, 1 or 0 as the first key sorts before, after or equal to the second; a text
    // that is the beginning of another, as 'a' is of 'ab', sorts before it.
    EXPECT_EQ("-1 1 0",
        evalString("[indexedDB.cmp('a', 'ab'), indexedDB.cmp('b', 'a'), indexedDB.cmp('k', 'k')]"
                   ".join(' ')"));
}

} // namespace
} // namespace vorel::test

// The two localStorage back ends on their own: the SQLite file and the
// user-defaults suites.
#include "rt2/resources/LocalStorage.h"
#include "rt2/base/Json.h"
#include "rt2/resources/SqliteStorage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace vorel;
using vorel::test::TempDir;

namespace {

// The value read, or the failure as text, so that a failed read shows its kind.
std::string valueOf(const Result<std::string>& read)
{
    return read ? *read : "(" + read.status().toString() + ")";
}

// One key and value to store, with a label that names the case in a failure.
struct Item {
    const char* label;
    std::string key;
    std::string value;
};

// Texts that would change a statement spliced together, or that a careless
// writer would cut or mangle.
const std::vector<Item>& awkwardItems()
{
    // The last item passes explicit lengths: built from the literal alone, the strings would stop
    // at the zero byte and hold one character each.
    static const std::vector<Item> items = {
        { "plain", "score", "42" },
        { "empty value", "empty", "" },
        { "single quote", "it's", "don't" },
        { "double quote", "say \"hi\"", "\"quoted\"" },
        { "statement in the key", "x'); DROP TABLE data; --", "v" },
        { "backslash and new line", "a\\b\nc", "line1\nline2\\" },
        { "non-ASCII", "名前", "ゲーム🎮" },
        { "embedded NUL", std::string("a\0b", 3), std::string("c\0d", 3) },
    };
    return items;
}

// Stores all items before reading any back, so a key that was cut or mangled into another one
// would show as a wrong value.
void expectRoundTrips(LocalStorageBase& store)
{
    for (const Item& item : awkwardItems())
        store.setItem(item.key, item.value);
    for (const Item& item : awkwardItems()) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(item.value, valueOf(store.getItem(item.key)));
    }
}

TEST(SqliteStorageTest, KeysAndValuesRoundTripUnchangedAndPersist)
{
    TempDir dir;
    const std::string path = (dir.path() / "storage.db").string();
    {
        // The scope closes this store before the file is opened again, so the second round of
        // reads depends on what reached the disk.
        SqliteStorage store(path);
        ASSERT_TRUE(store.isOpen());
        expectRoundTrips(store);
    }
    SqliteStorage reopened(path);
    for (const Item& item : awkwardItems()) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(item.value, valueOf(reopened.getItem(item.key)));
    }
}

TEST(SqliteStorageTest, SetReplacesRemoveAndClearDelete)
{
    TempDir dir;
    SqliteStorage store((dir.path() / "s.db").string());
    EXPECT_EQ(StatusCode::NotFound, store.getItem("a").status().code()) << "never set";

    store.setItem("a", "1");
    // Setting a key again must replace its value, not fail or leave the old one to be found.
    store.setItem("a", "2");
    store.setItem("b", "3");
    EXPECT_EQ("2", valueOf(store.getItem("a")));

    store.removeItem("a");
    // Removing a key that is absent must pass quietly and leave "b" in place.
    store.removeItem("never-there");
    EXPECT_EQ(StatusCode::NotFound, store.getItem("a").status().code()) << "removed";
    EXPECT_EQ("3", valueOf(store.getItem("b")));

    store.clear();
    EXPECT_EQ(StatusCode::NotFound, store.getItem("b").status().code()) << "cleared";
}

TEST(SqliteStorageTest, KeyListIsEscapedJsonWithLimitSizeAndKeys)
{
    TempDir dir;
    const std::string path = (dir.path() / "s.db").string();
    SqliteStorage store(path);
    // The size is counted in whole KiB, rounded down: a file of 8192 bytes gives 8. The file must
    // exist as soon as the store is open, or file_size would throw.
    const std::string kib = std::to_string(std::filesystem::file_size(path) / 1024);
    // Compared as exact text, so the order of the members counts too; an empty store still gives a
    // full object with an empty array.
    EXPECT_EQ("{\"limitSize\":10240,\"currentSize\":" + kib + ",\"keys\":[]}", store.getItemKeyList());

    store.setItem("say \"hi\"", "1");
    store.setItem("plain", "2");
    // Parsing proves that the quotes in the key were escaped, since a raw quote would end the
    // string early.
    auto list = parseJson(store.getItemKeyList());
    ASSERT_TRUE(list && list->IsObject());
    EXPECT_EQ(10240, (*list)["limitSize"].GetInt());
    // The size is taken again because the two writes may have made the file grow.
    EXPECT_EQ(int64_t(std::filesystem::file_size(path) / 1024), (*list)["currentSize"].GetInt64());
    std::vector<std::string> keys;
    for (const auto& key : (*list)["keys"].GetArray())
        keys.emplace_back(key.GetString());
    // Sorted so that the check does not depend on the order in which the store lists its keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ((std::vector<std::string> { "plain", "say \"hi\"" }), keys);
}

TEST(SqliteStorageTest, FailedOpenLogsAndAnswersNotOpen)
{
    TempDir dir;
    // A folder cannot be opened as a database file.
    vorel::test::LogCapture capture;
    SqliteStorage store(dir.path().string());
    const std::string logged = capture.take();
    EXPECT_NE(std::string::npos, logged.find("sqlite3_open fail,dbName:" + dir.path().string())) << logged;
    EXPECT_FALSE(store.isOpen());

    // Writing to a store that did not open must do no harm. The read then reports a failed
    // precondition, not a missing key, and the key list is an empty string instead of an empty
    // JSON object.
    store.setItem("k", "v");
    EXPECT_EQ(StatusCode::FailedPrecondition, store.getItem("k").status().code());
    EXPECT_EQ("", store.getItemKeyList());
}

TEST(SqliteStorageTest, FailedStatementIsLoggedWithCodeAndText)
{
    TempDir dir;
    const std::string path = (dir.path() / "s.db").string();
    SqliteStorage store(path);
    {
        // Another connection takes the table away under the store.
        SqliteDatabase other = openSqliteDatabase(path);
        // The store keeps its own connection open and meets the missing table at its next
        // statement.
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(other.get(), "DROP TABLE data", nullptr, nullptr, nullptr));
    }
    vorel::test::LogCapture capture;
    store.setItem("k", "v");
    const std::string logged = capture.take();
    // Error code 1 is SQLite's general SQLITE_ERROR. The log has to carry the code, the message
    // and the start of the statement.
    EXPECT_NE(
        std::string::npos, logged.find("SqliteStorage::execSql fail,errCode:1, errMsg:no such table: data, sql:INSERT"))
        << logged;

    // A read that fails is told apart from an absent key.
    testing::internal::CaptureStderr();
    // A caller that treats NotFound as "never set" must not mistake a broken database for that,
    // hence the separate IOError.
    const Status read = store.getItem("k").status();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(StatusCode::IOError, read.code()) << read.toString();
    EXPECT_NE(std::string::npos, read.message().find("no such table: data")) << read.toString();
}

TEST(LocalStorageTest, SuitesPersistAndStaySeparate)
{
    TempDir dir;
    {
        LocalStorage first(dir.withSlash(), "a.example");
        expectRoundTrips(first);
        LocalStorage second(dir.withSlash(), "b.example");
        // The first suite holds "42" under this same key, so a shared file or mixed-up suites
        // would change one of the two values.
        second.setItem("score", "7");
    }
    LocalStorage first(dir.withSlash(), "a.example");
    for (const Item& item : awkwardItems()) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(item.value, valueOf(first.getItem(item.key)));
    }
    LocalStorage second(dir.withSlash(), "b.example");
    EXPECT_EQ("7", valueOf(second.getItem("score")));
    // The first suite does have this key, with an empty value, so NotFound also shows that nothing
    // leaks between suites in one folder.
    EXPECT_EQ(StatusCode::NotFound, second.getItem("empty").status().code()) << "the other suite's key";
}

TEST(LocalStorageTest, RemoveAndClearAreWrittenThrough)
{
    TempDir dir;
    {
        // Each scope opens the suite anew and makes no explicit save call, so the changes must be
        // on disk by the time the store is gone.
        LocalStorage store(dir.withSlash(), "game");
        store.setItem("a", "1");
        store.setItem("b", "2");
        store.setItem("c", "3");
        store.removeItem("a");
        store.removeItem("absent");
    }
    {
        LocalStorage store(dir.withSlash(), "game");
        EXPECT_EQ(StatusCode::NotFound, store.getItem("a").status().code());
        EXPECT_EQ("2", valueOf(store.getItem("b")));
        store.clear();
    }
    LocalStorage store(dir.withSlash(), "game");
    // "c" was left untouched until the clear, so its absence here shows that the clear itself
    // reached the file.
    EXPECT_EQ(StatusCode::NotFound, store.getItem("c").status().code());
}

TEST(LocalStorageTest, KeyListIsEmptyAndLogged)
{
    TempDir dir;
    LocalStorage store(dir.withSlash(), "game");
    store.setItem("a", "1");
    vorel::test::LogCapture capture;
    // This back end answers with an empty string even though a key is stored, and leaves a trace
    // in the log.
    EXPECT_EQ("", store.getItemKeyList());
    const std::string logged = capture.take();
    EXPECT_NE(std::string::npos, logged.find("LocalStorage::getItemKeyList")) << logged;
}

TEST(LocalStorageTest, SuiteNamesCannotLeaveTheFolderOrShareAFile)
{
    // The percent sign is escaped too: "a/b" gives "a%2Fb" and the suite "a%2Fb" gives "a%252Fb".
    // Without that, both would use one file.
    const struct {
        const char* suite;
        const char* file;
    } cases[] = {
        { "example.com", "suite-example%2Ecom.json" },
        { "", "suite-.json" },
        { "..", "suite-%2E%2E.json" },
        { "../../etc/passwd", "suite-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.json" },
        { "a/b", "suite-a%2Fb.json" },
        { "a%2Fb", "suite-a%252Fb.json" },
        { "host:8080", "suite-host%3A8080.json" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.suite);
        // The folder comes without a trailing slash here, so suitePath has to supply the
        // separator.
        EXPECT_EQ(std::string("/data/") + row.file, LocalStorage::suitePath("/data", row.suite));
    }

    TempDir dir;
    LocalStorage escaping(dir.withSlash(), "../outside");
    escaping.setItem("k", "v");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files.push_back(entry.path().filename().string());
    // The exact list shows two things: the file stayed in the folder despite the "..", and no
    // temporary file was left beside it.
    EXPECT_EQ((std::vector<std::string> { "suite-%2E%2E%2Foutside.json" }), files);
}

TEST(LocalStorageTest, MalformedSuiteFileReadsAsEmpty)
{
    TempDir dir;
    // Put in place before the store opens, so that the store meets text that is not valid JSON.
    vorel::test::writeFile(LocalStorage::suitePath(dir.withSlash(), "game"), "{not json");
    LocalStorage store(dir.withSlash(), "game");
    EXPECT_EQ(StatusCode::NotFound, store.getItem("a").status().code());
    // The broken text must not block later writes: this one replaces it with a suite that a new
    // store can read.
    store.setItem("a", "1");
    LocalStorage reread(dir.withSlash(), "game");
    EXPECT_EQ("1", valueOf(reread.getItem("a")));
}

} // namespace

// Names from scripts written as SQL identifiers, and what SQLite makes of them.
#include "rt2/resources/SqlIdentifier.h"
#include "rt2/base/SqliteHandle.h"
#include "rt2/resources/IndexedDB.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace vorel;

namespace {

// Inner quotes are doubled, so a lone quote becomes four, and the DROP TABLE text stays inside the
// name instead of ending it. An empty name, or one with a NUL, at which SQL text would end, is
// refused with nullopt.
TEST(SqlIdentifierTest, NamesAreQuotedOrRefused)
{
    const struct {
        std::string name;
        std::optional<std::string> quoted;
    } cases[] = {
        { "store", "\"store\"" },
        { "my store", "\"my store\"" },
        { "say \"hi\"", "\"say \"\"hi\"\"\"" },
        { "\"", "\"\"\"\"" },
        { "x\"; DROP TABLE t; --", "\"x\"\"; DROP TABLE t; --\"" },
        { "", std::nullopt },
        { std::string("a\0b", 3), std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.quoted, quoteSqlIdentifier(row.name));
    }
}

// Spaces around a name go and spaces inside it stay, so "  na me " becomes "na me". One empty name
// refuses the whole list, wherever the stray comma stands.
TEST(SqlIdentifierTest, ListsQuoteEachTrimmedName)
{
    const struct {
        const char* names;
        std::optional<std::string> quoted;
    } cases[] = {
        { "id", "\"id\"" },
        { "id,name", "\"id\",\"name\"" },
        { " id ,  na me ", "\"id\",\"na me\"" },
        { "a\"b,c", "\"a\"\"b\",\"c\"" },
        { "", std::nullopt },
        { "id,", std::nullopt },
        { ",id", std::nullopt },
        { "id,,name", std::nullopt },
        { " , ", std::nullopt },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.names);
        EXPECT_EQ(row.quoted, quoteSqlIdentifierList(row.names));
    }
}

// "id" is the fallback when no key column can be found: a table without one, a missing table or a
// null database.
TEST(IndexedDBSqlTest, PrimaryKeyColumnAndUserVersion)
{
    SqliteDatabase db = openSqliteDatabase(":memory:");
    ASSERT_TRUE(db);
    ASSERT_EQ(SQLITE_OK,
        sqlite3_exec(db.get(), "CREATE TABLE keyed (a, \"u id\" PRIMARY KEY, b); CREATE TABLE plain (a, b);", nullptr,
            nullptr, nullptr));
    EXPECT_EQ("u id", IndexedDB::getPrimaryKeyColumn(db.get(), "keyed"));
    EXPECT_EQ("id", IndexedDB::getPrimaryKeyColumn(db.get(), "plain"));
    EXPECT_EQ("id", IndexedDB::getPrimaryKeyColumn(db.get(), "missing"));
    EXPECT_EQ("id", IndexedDB::getPrimaryKeyColumn(nullptr, "keyed"));

    EXPECT_EQ(0, IndexedDB::getUserVersion(db.get()));
    IndexedDB::setUserVersion(db.get(), 5);
    EXPECT_EQ(5, IndexedDB::getUserVersion(db.get()));
    // Neither call may change the stored 5.
    IndexedDB::setUserVersion(db.get(), 0);
    IndexedDB::setUserVersion(db.get(), -3);
    EXPECT_EQ(5, IndexedDB::getUserVersion(db.get())) << "versions below 1 are not written";
}

// A NULL column is left out, while 9e999, which overflows to infinity, keeps its key with null.
// Integers must not pass through a double: -9007199254740993 is one beyond 2^53 in size and would
// be rounded. Quotes in column names are escaped like those in values.
TEST(IndexedDBSqlTest, RowsBecomeJsonObjects)
{
    SqliteDatabase db = openSqliteDatabase(":memory:");
    ASSERT_TRUE(db);
    const struct {
        const char* select;
        const char* json;
    } cases[] = {
        { "SELECT 1 AS n, 2.5 AS f, 'x\"y' AS s", R"({"n":1,"f":2.5,"s":"x\"y"})" },
        { "SELECT NULL AS gone, 'kept' AS k", R"({"k":"kept"})" },
        { "SELECT 9e999 AS inf", R"({"inf":null})" },
        { "SELECT -9007199254740993 AS big", R"({"big":-9007199254740993})" },
        { "SELECT 'a' AS \"we\"\"ird\"", R"({"we\"ird":"a"})" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.select);
        SqliteStatement statement = prepareSqliteStatement(db.get(), row.select);
        ASSERT_TRUE(statement);
        // rowToJson reads the row the statement stands on, so the statement must be stepped first.
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(statement.get()));
        EXPECT_EQ(row.json, IndexedDB::rowToJson(statement.get()));
    }
}

} // namespace

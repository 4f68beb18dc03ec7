/*
 * Turns the script's object-store calls into SQL on one SQLite connection and reports the results
 * to request objects. Names are quoted into the statement text, while keys and values pass through
 * bindValue(), so a key is looked up in the same form in which it was stored. The SQL runs before
 * the method returns; only the answer is posted to the main thread, and it holds both the request
 * and the handle. add() and put() share insert(), and put() first counts the matching rows to
 * choose between insert() and replace(), which both widen the table through addMissingColumns().
 * The connection is the only state, and close() drops it.
 */
#include "rt2/resources/IndexedDBDatabase.h"

#include "rt2/base/AsyncTaskPool.h"
#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingCalls.h"
#include "rt2/bindings/ScriptValue.h"
#include "rt2/resources/IndexedDBBindings.h"
#include "rt2/resources/IndexedDBRowWriter.h"
#include "rt2/resources/SqlIdentifier.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace vorel {

namespace {

// Whole numbers are stored as integers, so that a key of 5 reads back as 5.
int bindValue(sqlite3_stmt* statement, int index, const IndexedDBValue& value)
{
    if (const auto* number = std::get_if<double>(&value)) {
        // The bound is 2^53, up to which a double holds every whole number exactly, and it also
        // keeps the cast to int64_t in range. So 5.0 is bound as the integer 5, while 2.5 and
        // 1e300 stay doubles. Infinity passes the first test but not the bound, and NaN fails the
        // first test because it is not equal to itself.
        if (std::trunc(*number) == *number && std::fabs(*number) <= 9007199254740992.0)
            return sqlite3_bind_int64(statement, index, int64_t(*number));
        return sqlite3_bind_double(statement, index, *number);
    }
    // SQLite has no boolean type, so once bound, true and the number 1 are the same value.
    if (const auto* flag = std::get_if<bool>(&value))
        return sqlite3_bind_int(statement, index, *flag ? 1 : 0);
    // Text is the only kind left at this point. A kind added to IndexedDBValue needs its own
    // branch above, or std::get throws here.
    return bindSqliteText(statement, index, std::get<std::string>(value));
}

// Binds `values` in order and steps once; true when the statement ran to its end.
bool runStatement(sqlite3* db, const std::string& sql, const std::vector<const IndexedDBValue*>& values)
{
    SqliteStatement statement = prepareSqliteStatement(db, sql);
    if (!statement)
        return false;
    // SQLite numbers its parameters from 1, not 0.
    int index = 1;
    for (const IndexedDBValue* value : values) {
        if (bindValue(statement.get(), index++, *value) != SQLITE_OK)
            return false;
    }
    // A broken constraint, such as a duplicate primary key, gives another code and so false. A
    // statement that returns a row would give false as well, so SELECTs do not belong here.
    return sqlite3_step(statement.get()) == SQLITE_DONE;
}

// The single integer the statement selects, or nullopt when it fails.
std::optional<int64_t> selectInteger(sqlite3* db, const std::string& sql, const IndexedDBValue* value)
{
    SqliteStatement statement = prepareSqliteStatement(db, sql);
    // A null `value` means the statement has no parameter; otherwise it must have exactly the one
    // bound here.
    if (!statement || (value && bindValue(statement.get(), 1, *value) != SQLITE_OK))
        return std::nullopt;
    // SELECT COUNT(*) yields a row even when nothing matches, so for the callers here nullopt
    // means a failed statement, such as one on a missing table, and never a count of zero.
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(statement.get(), 0);
}

} // namespace

// The constructor is private, so every handle starts out owned by an ObjectRef. The answer methods
// depend on that when they make further references from `this`.
ObjectRef<IndexedDBDatabase> IndexedDBDatabase::create(std::shared_ptr<IndexedDBConnection> connection)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<IndexedDBDatabase>(Adopt, new IndexedDBDatabase(std::move(connection)));
}

IndexedDBDatabase::IndexedDBDatabase(std::shared_ptr<IndexedDBConnection> connection)
    : m_connection(std::move(connection))
{
}

void IndexedDBDatabase::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, indexedDBClass(), this);
}

bool IndexedDBDatabase::execute(const std::string& sql)
{
    return runStatement(db(), sql, {});
}

void IndexedDBDatabase::answerText(ObjectRef<CoreObject> request, std::string text)
{
    if (!request)
        return;
    // Posting lets the calling method finish before any script callback runs, so a callback cannot
    // re-enter the database in the middle of an operation. `handle` looks unused, but it keeps
    // this object alive until the callback has run.
    AsyncTaskPool::postToMainThread(
        [request = std::move(request), handle = ObjectRef<IndexedDBDatabase>(this), text = std::move(text)] {
            ScriptValue argument;
            // The closure owns the text, so the pointer passed here stays valid until the call
            // below is over.
            argument.setString(text.data(), text.size(), false);
            callJSMethod(ScriptValueType::Undefined, request.get(), "onSuccess", 1, &argument);
        });
}

void IndexedDBDatabase::answerNumber(ObjectRef<CoreObject> request, double number)
{
    if (!request)
        return;
    AsyncTaskPool::postToMainThread(
        [request = std::move(request), handle = ObjectRef<IndexedDBDatabase>(this), number] {
            // The result reaches onSuccess as a script number; only count() answers this way.
            ScriptValue argument = ScriptValue::number(number);
            callJSMethod(ScriptValueType::Undefined, request.get(), "onSuccess", 1, &argument);
        });
}

void IndexedDBDatabase::answerError(ObjectRef<CoreObject> request)
{
    if (!request)
        return;
    AsyncTaskPool::postToMainThread([request = std::move(request), handle = ObjectRef<IndexedDBDatabase>(this)] {
        // The argument is a plain false for every failure, so the script cannot tell a refused key
        // from a failed statement.
        ScriptValue argument = ScriptValue::boolean(false);
        callJSMethod(ScriptValueType::Undefined, request.get(), "onError", 1, &argument);
    });
}

// For operations that have no result of their own: success is reported as onSuccess with an empty
// text.
void IndexedDBDatabase::answerOutcome(ObjectRef<CoreObject> request, bool succeeded)
{
    if (succeeded)
        answerText(std::move(request), std::string());
    else
        answerError(std::move(request));
}

void IndexedDBDatabase::createObjectStore(const std::string& store, const std::optional<std::string>& keyPath)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    const auto key = quoteSqlIdentifier(keyPath.value_or("id"));
    // With store "notes" and no key path this runs, quoting aside, CREATE TABLE notes (id PRIMARY
    // KEY). The column has no type on purpose of comparison: SQLite then converts nothing, and the
    // number 5 and the text '5' remain two different keys. Creating a store that exists already
    // fails and leaves the old table as it was.
    if (table && key)
        execute("CREATE TABLE " + *table + " (" + *key + " PRIMARY KEY)");
}

void IndexedDBDatabase::deleteObjectStore(const std::string& store)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Dropping a table makes SQLite drop its indexes too, so they need no call of their own.
    if (const auto table = quoteSqlIdentifier(store))
        execute("DROP TABLE " + *table);
}

void IndexedDBDatabase::close()
{
    VOREL_ASSERT_MAIN_THREAD();
    // The connection must still be held when closeConnection() gets it, so the reset comes after.
    // A second close() finds the pointer empty and does nothing. Answers already posted still
    // arrive, because they carry their own data.
    if (m_connection)
        IndexedDB::closeConnection(*m_connection);
    m_connection.reset();
}

bool IndexedDBDatabase::hasObjectStore(const std::string& store)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The name is bound as a value here and not quoted, so the check for an empty one has to be
    // made explicitly.
    if (store.empty())
        return false;
    const IndexedDBValue name = store;
    const auto found
        = selectInteger(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", &name);
    // A failed query, as after close(), counts as "no such store".
    return found.value_or(0) > 0;
}

bool IndexedDBDatabase::addMissingColumns(
    const std::string& quotedStore, const IndexedDBRecord& record, std::vector<std::string>* columnNames)
{
    SqliteStatement info = prepareSqliteStatement(db(), "PRAGMA table_info(" + quotedStore + ")");
    if (!info)
        return false;
    std::set<std::string> columns;
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
        // The byte count is asked for after the text, because sqlite3_column_text() may convert
        // the value and change its length.
        std::string column(name ? name : "", size_t(sqlite3_column_bytes(info.get(), 1)));
        // Copied before the next statement moves the string away.
        if (columnNames)
            columnNames->push_back(column);
        columns.insert(std::move(column));
    }
    if (columns.empty())
        return false; // no such table
    // For a table with only id and the record { id: 5, name: "a" }, id is skipped and name is
    // added; rows stored earlier read NULL in it. If a later field fails, the columns added before
    // it remain.
    for (const IndexedDBField& field : record.fields) {
        if (columns.count(field.name))
            continue;
        const auto column = quoteSqlIdentifier(field.name);
        if (!column || !execute("ALTER TABLE " + quotedStore + " ADD COLUMN " + *column))
            return false;
        // SQLite appends a new column at the end, so adding the name last keeps `columnNames` in
        // table order.
        columns.insert(field.name);
        if (columnNames)
            columnNames->push_back(field.name);
    }
    return true;
}

bool IndexedDBDatabase::insert(const std::string& quotedStore, const IndexedDBRecord& record)
{
    // Has to come first, since the INSERT below names a column for every field.
    if (!addMissingColumns(quotedStore, record))
        return false;
    // SQL does not allow an empty column list, so a record whose properties were all skipped needs
    // this form. Its row is NULL in every column.
    if (record.fields.empty())
        return execute("INSERT INTO " + quotedStore + " DEFAULT VALUES");
    std::string names;
    std::string placeholders;
    std::vector<const IndexedDBValue*> values;
    // Names, placeholders and values grow in step, so the n-th "?" belongs to the n-th column. {
    // id: 5, name: "a" } gives the names id,name, the placeholders ?,? and the values 5 and "a".
    // The pointers lead into `record`, which outlives the statement.
    for (const IndexedDBField& field : record.fields) {
        const auto column = quoteSqlIdentifier(field.name);
        if (!column)
            return false;
        names += (names.empty() ? "" : ",") + *column;
        placeholders += placeholders.empty() ? "?" : ",?";
        values.push_back(&field.value);
    }
    // A plain INSERT, so a key that exists already makes it fail and leaves the stored row alone;
    // add() then answers with an error.
    return runStatement(db(), "INSERT INTO " + quotedStore + " (" + names + ") VALUES (" + placeholders + ")", values);
}

void IndexedDBDatabase::add(const std::string& store, ObjectRef<CoreObject> request, const IndexedDBRecord& record)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    // An object without properties gets no row and no answer, while one whose properties were all
    // skipped goes on to insert().
    if (!table || !record.hadProperties)
        return;
    answerOutcome(std::move(request), insert(*table, record));
}

// Before, a put on an existing key only updated the columns the new value
// named: properties the value no longer had stayed in the record, a new one
// failed the put, and a value with nothing but its key failed too. Now the
// record is replaced as a whole: every column gets the value's property or
// NULL, in place, so that the row keeps its place among the others. Pinned
// by IndexedDBTest.AddRefusesADuplicateKeyAndPutReplaces.
bool IndexedDBDatabase::replace(const std::string& quotedStore, const std::string& quotedKeyColumn,
    const IndexedDBField& keyField, const IndexedDBRecord& record)
{
    std::vector<std::string> columns;
    if (!addMissingColumns(quotedStore, record, &columns))
        return false;
    std::string sets;
    std::vector<const IndexedDBValue*> values;
    // Goes through the table's columns and not the record's fields, because a column the record
    // lacks must be cleared. No field is lost by this, since addMissingColumns() has just given
    // each one a column.
    for (const std::string& name : columns) {
        const auto column = quoteSqlIdentifier(name);
        if (!column)
            return false;
        const auto field = std::find_if(record.fields.begin(), record.fields.end(),
            [&](const IndexedDBField& candidate) { return candidate.name == name; });
        if (field == record.fields.end()) {
            // NULL stands in the text itself, so nothing may be added to `values` here, or every
            // later parameter would shift.
            sets += (sets.empty() ? "" : ",") + *column + " = NULL";
            continue;
        }
        sets += (sets.empty() ? "" : ",") + *column + " = ?";
        values.push_back(&field->value);
    }
    // The key is bound last because its "?" comes after those of SET. With columns id, name, age
    // and the record { id: 5, name: "b" } the statement is SET id = ?, name = ?, age = NULL WHERE
    // id = ?, with the values 5, "b", 5.
    values.push_back(&keyField.value);
    return runStatement(db(), "UPDATE " + quotedStore + " SET " + sets + " WHERE " + quotedKeyColumn + " = ?", values);
}

void IndexedDBDatabase::put(
    const std::string& store, ObjectRef<CoreObject> request, const std::string& keyPath, const IndexedDBRecord& record)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    if (!table)
        return;
    // Stays null when the record has no field named by `keyPath`, or when that property was of a
    // kind recordArgument() skips; the record is then inserted without a lookup.
    const IndexedDBField* keyField = nullptr;
    for (const IndexedDBField& field : record.fields) {
        if (field.name == keyPath)
            keyField = &field;
    }
    if (keyField) {
        const auto keyColumn = quoteSqlIdentifier(keyPath);
        const auto found = keyColumn
            ? selectInteger(db(), "SELECT COUNT(*) FROM " + *table + " WHERE " + *keyColumn + " = ?", &keyField->value)
            : std::nullopt;
        // Nullopt is a refused column name or a failed lookup, not a count of zero, so the put
        // ends here instead of trying an insert.
        if (!found) {
            answerError(std::move(request));
            return;
        }
        if (*found > 0) {
            answerOutcome(std::move(request), replace(*table, *keyColumn, *keyField, record));
            return;
        }
    }
    // Reached without a key field or when no row has the key yet.
    answerOutcome(std::move(request), insert(*table, record));
}

// Before, only a text key was looked up, so a record stored under the number
// 5 could not be read back at all. Pinned by
// PageIndexedDBTest.NumberAndTextKeysAreDistinctAndInvalidKeysAreRefused.
void IndexedDBDatabase::get(const std::string& store, ObjectRef<CoreObject> request, const std::string& keyPath,
    const std::optional<IndexedDBValue>& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    if (!table)
        return;
    const auto keyColumn = quoteSqlIdentifier(keyPath);
    // Checked after the store name, so a key that cannot be stored is answered with an error, but
    // a call without a usable store name gets no answer.
    if (!key || !keyColumn) {
        answerError(std::move(request));
        return;
    }
    SqliteStatement statement
        = prepareSqliteStatement(db(), "SELECT * FROM " + *table + " WHERE " + *keyColumn + " = ?");
    if (!statement || bindValue(statement.get(), 1, *key) != SQLITE_OK) {
        answerError(std::move(request));
        return;
    }
    // One row is its record; several (a keyPath that is not the key column)
    // are one array, so that the answer is always one JSON value.
    std::vector<std::string> rows;
    // The last result is kept after the loop, because only SQLITE_DONE shows that all rows were
    // read. On any other code the rows collected so far are thrown away and the request gets an
    // error.
    int result = sqlite3_step(statement.get());
    for (; result == SQLITE_ROW; result = sqlite3_step(statement.get()))
        rows.push_back(IndexedDB::rowToJson(statement.get()));
    if (result != SQLITE_DONE) {
        answerError(std::move(request));
        return;
    }
    // Stays empty when no row matched, so a key that is not found arrives at onSuccess as an empty
    // text and not at onError.
    std::string text;
    if (rows.size() == 1) {
        text = std::move(rows.front());
    } else if (rows.size() > 1) {
        text = "[";
        for (size_t i = 0; i < rows.size(); ++i)
            text += (i ? "," : "") + rows[i];
        text += "]";
    }
    answerText(std::move(request), std::move(text));
}

void IndexedDBDatabase::deleteRecord(
    const std::string& store, ObjectRef<CoreObject> request, const std::optional<IndexedDBValue>& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    if (!table)
        return;
    // The column comes from the table itself, so the caller cannot delete by any other column.
    const auto keyColumn = quoteSqlIdentifier(IndexedDB::getPrimaryKeyColumn(db(), store));
    if (!key || !keyColumn) {
        answerError(std::move(request));
        return;
    }
    // A DELETE that matches nothing still runs to its end, so deleting an unknown key is answered
    // as a success.
    answerOutcome(
        std::move(request), runStatement(db(), "DELETE FROM " + *table + " WHERE " + *keyColumn + " = ?", { &*key }));
}

void IndexedDBDatabase::clear(const std::string& store, ObjectRef<CoreObject> request)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Removes the rows only; the table keeps its indexes and the columns that earlier records
    // added.
    if (const auto table = quoteSqlIdentifier(store))
        answerOutcome(std::move(request), execute("DELETE FROM " + *table));
}

// Before, a key was always looked for in the column "id", and a decimal text
// was taken for a number: counts of stores keyed otherwise failed, and the
// text '5' counted the number 5. Now the key column is the table's own and a
// key keeps its kind.
void IndexedDBDatabase::count(
    const std::string& store, ObjectRef<CoreObject> request, const std::optional<IndexedDBValue>& key)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    // Counting changes nothing, so without a request there is no reason to run the query.
    if (!table || !request)
        return;
    // Stays nullopt when the key column's name is refused or the query fails, and both end in
    // answerError() below.
    std::optional<int64_t> rows;
    const auto* text = key ? std::get_if<std::string>(&*key) : nullptr;
    if (!key || (text && text->empty())) {
        rows = selectInteger(db(), "SELECT COUNT(*) FROM " + *table, nullptr);
    } else if (const auto keyColumn = quoteSqlIdentifier(IndexedDB::getPrimaryKeyColumn(db(), store))) {
        rows = selectInteger(db(), "SELECT COUNT(*) FROM " + *table + " WHERE " + *keyColumn + " = ?", &*key);
    }
    // Tests whether there is a count, not its value: a store with no matching row answers
    // onSuccess with 0.
    if (rows)
        answerNumber(std::move(request), double(*rows));
    else
        answerError(std::move(request));
}

std::optional<std::string> IndexedDBDatabase::getKeyPath(const std::string& store)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (store.empty())
        return std::nullopt;
    return IndexedDB::getPrimaryKeyColumn(db(), store);
}

void IndexedDBDatabase::createIndex(
    const std::string& store, const std::string& index, const std::string& columns, bool unique)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    const auto name = quoteSqlIdentifier(index);
    const auto list = quoteSqlIdentifierList(columns);
    // Creating a unique index fails when the rows already hold duplicates, and nothing reports
    // that to the script. Once the index exists, a record that would repeat its values makes
    // insert() and replace() fail, so add() and put() answer with an error.
    if (table && name && list)
        execute(std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + *name + " ON " + *table + " (" + *list
            + ")");
}

void IndexedDBDatabase::deleteIndex(const std::string& store, const std::string& index)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto name = quoteSqlIdentifier(index);
    // Index names are unique within a whole SQLite database, so the statement does not mention the
    // store; it only has to be non-empty.
    if (!store.empty() && name)
        execute("DROP INDEX " + *name);
}

std::optional<std::string> IndexedDBDatabase::selectAsArray(const std::string& sql)
{
    SqliteStatement statement = prepareSqliteStatement(db(), sql);
    if (!statement)
        return std::nullopt;
    // The row writer needs this order: start the array, write each row, end the array, then take
    // the text. A table without rows gives an empty array, and a single row is still wrapped in
    // one, unlike in get().
    IndexedDBRowWriter writer;
    writer.startArray();
    int result = sqlite3_step(statement.get());
    for (; result == SQLITE_ROW; result = sqlite3_step(statement.get()))
        writer.writeRow(statement.get());
    // A read that breaks off gives no text at all, so the script never receives part of the rows
    // as if they were all.
    if (result != SQLITE_DONE)
        return std::nullopt;
    writer.endArray();
    return writer.text();
}

void IndexedDBDatabase::openKeyCursor(
    const std::string& store, ObjectRef<CoreObject> request, const std::string& columns)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    if (!table)
        return;
    const auto list = quoteSqlIdentifierList(columns);
    // A column list that cannot be quoted takes the same way as a failed query and is answered
    // with an error. There is no ORDER BY, so the order of the rows is left to SQLite.
    auto rows = list ? selectAsArray("SELECT " + *list + " FROM " + *table) : std::nullopt;
    if (rows)
        answerText(std::move(request), std::move(*rows));
    else
        answerError(std::move(request));
}

void IndexedDBDatabase::openCursor(const std::string& store, ObjectRef<CoreObject> request)
{
    VOREL_ASSERT_MAIN_THREAD();
    const auto table = quoteSqlIdentifier(store);
    if (!table)
        return;
    // The whole table is read into one text before the answer is posted, so time and memory grow
    // with the size of the store.
    auto rows = selectAsArray("SELECT * FROM " + *table);
    if (rows)
        answerText(std::move(request), std::move(*rows));
    else
        answerError(std::move(request));
}

} // namespace vorel

// IndexedDBDatabase: the script's handle of one open indexedDB connection.
// Object stores are tables keyed by one untyped primary-key column; the
// properties of stored objects become untyped columns as they first appear;
// indexes are SQLite indexes. Names are always quoted identifiers, keys and
// values always bound parameters.
//
// Methods with a request answer it later through the main-thread list:
// "onSuccess" with the result, or "onError"(false) when the statement fails;
// the handle stays alive until its answers have run. Without a request the
// work is done and nothing is answered. Every method that takes a store does
// nothing when the store name is empty. After close() statements fail.
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/resources/IndexedDB.h"
#include "rt2/resources/IndexedDBRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorel {

class IndexedDBDatabase final : public CoreObject {
public:
    static ObjectRef<IndexedDBDatabase> create(std::shared_ptr<IndexedDBConnection> connection);

    void createScriptObject(JSContextRef ctx) override;

    // Creates the table with the key column `keyPath` ("id" when none).
    void createObjectStore(const std::string& store, const std::optional<std::string>& keyPath);
    void deleteObjectStore(const std::string& store);
    void close();
    bool hasObjectStore(const std::string& store);
    // Inserts the record's fields, adding missing columns first.
    void add(const std::string& store, ObjectRef<CoreObject> request, const IndexedDBRecord& record);
    // Replaces the rows whose `keyPath` column equals the record's key field
    // by the record, else adds the record.
    void put(const std::string& store, ObjectRef<CoreObject> request, const std::string& keyPath,
        const IndexedDBRecord& record);
    // The rows whose `keyPath` column equals `key`, a number compared as a
    // number and a text as a text (nullopt: a key of a kind that cannot be
    // stored; it fails).
    void get(const std::string& store, ObjectRef<CoreObject> request, const std::string& keyPath,
        const std::optional<IndexedDBValue>& key);
    // Deletes the rows whose primary key equals `key` (nullopt: a key of a kind
    // that cannot be stored).
    void deleteRecord(
        const std::string& store, ObjectRef<CoreObject> request, const std::optional<IndexedDBValue>& key);
    void clear(const std::string& store, ObjectRef<CoreObject> request);
    // Every row without a key (nullopt or the empty text), else the rows whose
    // primary key equals it, a number compared as a number and a text as a text.
    void count(const std::string& store, ObjectRef<CoreObject> request, const std::optional<IndexedDBValue>& key);
    // Nullopt for an empty store name.
    std::optional<std::string> getKeyPath(const std::string& store);
    void createIndex(const std::string& store, const std::string& index, const std::string& columns, bool unique);
    void deleteIndex(const std::string& store, const std::string& index);
    // The given comma-separated columns of every row, as a JSON array text.
    void openKeyCursor(const std::string& store, ObjectRef<CoreObject> request, const std::string& columns);
    // Every column of every row, as a JSON array text.
    void openCursor(const std::string& store, ObjectRef<CoreObject> request);

private:
    explicit IndexedDBDatabase(std::shared_ptr<IndexedDBConnection> connection);

    sqlite3* db() const { return m_connection ? m_connection->db.get() : nullptr; }
    bool execute(const std::string& sql);
    bool insert(const std::string& quotedStore, const IndexedDBRecord& record);
    // Gives the rows with the record's key the record's values, NULL in the
    // columns it has no field for.
    bool replace(const std::string& quotedStore, const std::string& quotedKeyColumn, const IndexedDBField& keyField,
        const IndexedDBRecord& record);
    // Adds the columns the record's fields lack; `columnNames` (may be null)
    // receives every column of the table afterwards, in table order.
    bool addMissingColumns(
        const std::string& quotedStore, const IndexedDBRecord& record, std::vector<std::string>* columnNames = nullptr);
    std::optional<std::string> selectAsArray(const std::string& sql);

    void answerText(ObjectRef<CoreObject> request, std::string text);
    void answerNumber(ObjectRef<CoreObject> request, double number);
    void answerError(ObjectRef<CoreObject> request);
    void answerOutcome(ObjectRef<CoreObject> request, bool succeeded);

    std::shared_ptr<IndexedDBConnection> m_connection;
};

} // namespace vorel

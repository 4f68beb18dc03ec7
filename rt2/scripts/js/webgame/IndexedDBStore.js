"use strict";
// Object stores, indexes and cursors of the page's indexedDB over the native
// database handle's store functions. Records come back as JSON texts; a
// cursor walks the array of every record that the native side returns.
//
// Keys are numbers (stored as numbers) and texts, distinct from each other:
// 5 and '5' are two keys. Any other key (NaN, null, an object, a Date, an
// array) is refused with DataError. A store made without a key path keeps its
// keys in the column outOfLineKeyColumn, a name no key path can take, so that
// the values read back are the values stored. Before, such a store kept them
// in "id", and every value read back gained an id field; pinned by
// PageIndexedDBTest.NumberAndTextKeysAreDistinctAndInvalidKeysAreRefused.
var requests = require("./IndexedDBRequest");

var IDBRequest = requests.IDBRequest;
var outOfLineKeyColumn = "#key";

// The names of stores or indexes: `length`, `item(i)` ("" out of range) and
// `contains(name)`.
function NameList() {
    this.$names = [];
}
Object.defineProperty(NameList.prototype, "length", {
    get: function () {
        return this.$names.length;
    }
});
NameList.prototype.item = function (i) {
    var name = this.$names[i];
    return name === undefined ? "" : name;
};
NameList.prototype.contains = function (name) {
    return this.$names.indexOf(String(name)) >= 0;
};
NameList.prototype.$add = function (name) {
    if (!this.contains(name))
        this.$names.push(String(name));
};
NameList.prototype.$remove = function (name) {
    var index = this.$names.indexOf(String(name));
    if (index >= 0)
        this.$names.splice(index, 1);
};

function isValidKey(key) {
    return (typeof key === "number" && isFinite(key)) || typeof key === "string";
}

function hasProperties(value) {
    if (value === null || typeof value !== "object")
        return false;
    for (var name in value)
        return true;
    return false;
}

function withKey(value, column, key) {
    var record = {};
    for (var name in value)
        record[name] = value[name];
    record[column] = key;
    return record;
}

// The record that stores `value` in `store`, its key in the key column: a
// store without a key path takes `key`; one with a key path takes the value's
// own key-path field, else `key` added to a copy. Null when that key is not
// a valid key.
function keyedRecord(store, value, key) {
    if (value === null || typeof value !== "object")
        return null;
    if (store.keyPath === null)
        return isValidKey(key) ? withKey(value, store.$keyColumn, key) : null;
    var own = value[store.keyPath];
    if (own !== undefined)
        return isValidKey(own) ? value : null;
    return isValidKey(key) ? withKey(value, store.keyPath, key) : null;
}

// The value a record of `store` holds: without its key when the key is kept
// beside the value rather than in it.
function valueOf(store, record) {
    if (record === undefined || record === null || store.keyPath !== null)
        return record;
    var value = {};
    for (var name in record) {
        if (name !== store.$keyColumn)
            value[name] = record[name];
    }
    return value;
}

function keyOf(store, record) {
    return record === undefined || record === null ? undefined : record[store.$keyColumn];
}

// One record, or undefined for the empty answer; several (a lookup by a
// column that is not the key) give the first.
function parseRecord(text) {
    if (text === "")
        return undefined;
    var parsed = JSON.parse(text);
    return Array.isArray(parsed) ? parsed[0] : parsed;
}

function parseRecords(text) {
    if (text === "")
        return [];
    var parsed = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : [parsed];
}

function limited(records, count) {
    return count > 0 ? records.slice(0, count) : records;
}

function failSoon(request, name, message) {
    requests.soon(function () {
        requests.fail(request, requests.errorRecord(0, name, message));
    });
    return request;
}

function invalidKey(request, operation) {
    return failSoon(request, "DataError", operation + ": the key is not a valid key");
}

function IDBCursor(request, records, store, withValue, source) {
    this.source = source;
    this.direction = "next";
    this.request = request;
    this.$records = records;
    this.$objectStore = store;
    this.$position = 0;
    if (withValue) {
        Object.defineProperty(this, "value", {
            get: function () {
                return valueOf(this.$objectStore, this.$records[this.$position]);
            },
            enumerable: true
        });
    }
}
Object.defineProperty(IDBCursor.prototype, "key", {
    get: function () {
        return keyOf(this.$objectStore, this.$records[this.$position]);
    }
});
Object.defineProperty(IDBCursor.prototype, "primaryKey", {
    get: function () {
        return this.key;
    }
});

// The request hears "success" again with this cursor, or with null past the end.
function moveCursor(cursor, steps) {
    var request = cursor.request;
    cursor.$position += steps;
    if (request.transaction)
        request.transaction.$requestStarted();
    requests.soon(function () {
        requests.succeed(request, cursor.$position < cursor.$records.length ? cursor : null);
    });
}

IDBCursor.prototype.continue = function () {
    moveCursor(this, 1);
};
IDBCursor.prototype.advance = function (count) {
    moveCursor(this, Math.max(1, Math.floor(Number(count)) || 1));
};
// Deletes the current record from the store; the cursor stays where it is.
IDBCursor.prototype.delete = function () {
    return this.source.$store().delete(this.key);
};
// Writes `value` as the current record, under the current key.
IDBCursor.prototype.update = function (value) {
    return this.source.$store().put(value, this.key);
};
IDBCursor.prototype.continuePrimaryKey = function () {};

function openCursor(source, store, withValue) {
    var request = new IDBRequest(source, store.transaction);
    var handle = store.$database.$native;
    var answer = requests.nativeAnswer(request, withValue ? "openCursor" : "openKeyCursor", function (text) {
        var records = parseRecords(text);
        return records.length > 0 ? new IDBCursor(request, records, store, withValue, source) : null;
    });
    if (withValue)
        handle.store_openCursor(store.name, answer);
    else
        handle.store_openKeyCursor(store.name, answer, store.$keyColumn);
    return request;
}

// Records of `store`: every one without a query, else those whose `column`
// equals it; `pick` makes each record into the result's item.
function getAll(source, store, column, query, count, pick) {
    var request = new IDBRequest(source, store.transaction);
    var everything = query === undefined || query === null;
    if (!everything && !isValidKey(query))
        return invalidKey(request, "getAll");
    var handle = store.$database.$native;
    var answer = requests.nativeAnswer(request, "getAll", function (text) {
        return limited(parseRecords(text), count).map(pick);
    });
    if (everything)
        handle.store_openCursor(store.name, answer);
    else
        handle.store_get(store.name, answer, column, query);
    return request;
}

// The record of `store` whose `column` equals `key`, made into the result by `pick`.
function getOne(source, store, column, key, operation, pick) {
    var request = new IDBRequest(source, store.transaction);
    if (!isValidKey(key))
        return invalidKey(request, operation);
    var answer = requests.nativeAnswer(request, operation, function (text) {
        return pick(parseRecord(text));
    });
    store.$database.$native.store_get(store.name, answer, column, key);
    return request;
}

function IDBIndex(store, name, keyPath, unique) {
    this.name = name;
    this.keyPath = keyPath;
    this.unique = unique;
    this.multiEntry = false;
    this.objectStore = store;
}
IDBIndex.prototype.$store = function () {
    return this.objectStore;
};
IDBIndex.prototype.get = function (key) {
    var store = this.objectStore;
    return getOne(this, store, this.keyPath, key, "get", function (record) {
        return valueOf(store, record);
    });
};
IDBIndex.prototype.getKey = function (key) {
    var store = this.objectStore;
    return getOne(this, store, this.keyPath, key, "getKey", function (record) {
        return keyOf(store, record);
    });
};
IDBIndex.prototype.getAll = function (query, count) {
    var store = this.objectStore;
    return getAll(this, store, this.keyPath, query, count, function (record) {
        return valueOf(store, record);
    });
};
IDBIndex.prototype.getAllKeys = function (query, count) {
    var store = this.objectStore;
    return getAll(this, store, this.keyPath, query, count, function (record) {
        return keyOf(store, record);
    });
};
IDBIndex.prototype.count = function (query) {
    return this.objectStore.count(query);
};
IDBIndex.prototype.openCursor = function () {
    return openCursor(this, this.objectStore, true);
};
IDBIndex.prototype.openKeyCursor = function () {
    return openCursor(this, this.objectStore, false);
};

// The indexes made through `store`'s database on its store: {name -> {keyPath, unique}}.
function indexesOf(store) {
    var all = store.$database.$indexes;
    return all[store.name] || (all[store.name] = Object.create(null));
}

function IDBObjectStore(database, name, keyPath, autoIncrement, transaction) {
    this.name = name;
    this.$keyColumn = typeof keyPath === "string" ? keyPath : database.$native.store_getKeyPath(name);
    this.keyPath = this.$keyColumn === outOfLineKeyColumn ? null : this.$keyColumn;
    this.autoIncrement = !!autoIncrement;
    this.indexNames = new NameList();
    this.transaction = transaction;
    this.$database = database;
    var names = this.indexNames;
    Object.keys(indexesOf(this)).forEach(function (index) {
        names.$add(index);
    });
}
IDBObjectStore.prototype.$store = function () {
    return this;
};

// Stores `value` under its key-path field (or `key`); a value without a
// valid key fails with "error" rather than waiting for ever.
IDBObjectStore.prototype.add = function (value, key) {
    var request = new IDBRequest(this, this.transaction);
    var record = keyedRecord(this, value, key);
    if (record === null)
        return failSoon(request, "DataError", "add: the value has no valid key at '" + this.$keyColumn + "'");
    var storedKey = record[this.$keyColumn];
    this.$database.$native.store_add(this.name, requests.nativeAnswer(request, "add", function () {
        return storedKey;
    }), record);
    return request;
};

// Replaces the record with the value's key (or `key`), else adds it.
IDBObjectStore.prototype.put = function (value, key) {
    var request = new IDBRequest(this, this.transaction);
    if (value === null || typeof value !== "object" || !hasProperties(value))
        return failSoon(request, "DataError", "put: the value has nothing to store");
    var record = keyedRecord(this, value, key);
    if (record === null)
        return failSoon(request, "DataError", "put: the value has no valid key at '" + this.$keyColumn + "'");
    var storedKey = record[this.$keyColumn];
    this.$database.$native.store_put(this.name, requests.nativeAnswer(request, "put", function () {
        return storedKey;
    }), this.$keyColumn, record);
    return request;
};

IDBObjectStore.prototype.get = function (key) {
    var store = this;
    return getOne(this, this, this.$keyColumn, key, "get", function (record) {
        return valueOf(store, record);
    });
};

IDBObjectStore.prototype.getKey = function (key) {
    var store = this;
    return getOne(this, this, this.$keyColumn, key, "getKey", function (record) {
        return keyOf(store, record);
    });
};

IDBObjectStore.prototype.getAll = function (query, count) {
    var store = this;
    return getAll(this, this, this.$keyColumn, query, count, function (record) {
        return valueOf(store, record);
    });
};

IDBObjectStore.prototype.getAllKeys = function (query, count) {
    var store = this;
    return getAll(this, this, this.$keyColumn, query, count, function (record) {
        return keyOf(store, record);
    });
};

IDBObjectStore.prototype.delete = function (key) {
    var request = new IDBRequest(this, this.transaction);
    if (!isValidKey(key))
        return invalidKey(request, "delete");
    this.$database.$native.store_delete(this.name, requests.nativeAnswer(request, "delete", function () {
        return undefined;
    }), key);
    return request;
};

IDBObjectStore.prototype.clear = function () {
    var request = new IDBRequest(this, this.transaction);
    this.$database.$native.store_clear(this.name, requests.nativeAnswer(request, "clear", function () {
        return undefined;
    }));
    return request;
};

IDBObjectStore.prototype.count = function (query) {
    var request = new IDBRequest(this, this.transaction);
    var everything = query === undefined || query === null;
    if (!everything && !isValidKey(query))
        return invalidKey(request, "count");
    this.$database.$native.store_count(this.name, requests.nativeAnswer(request, "count", function (count) {
        return count;
    }), everything ? "" : query);
    return request;
};

IDBObjectStore.prototype.createIndex = function (name, keyPath, options) {
    var columns = Array.isArray(keyPath) ? keyPath.join(",") : String(keyPath);
    var unique = options !== null && typeof options === "object" && !!options.unique;
    this.$database.$native.store_createIndex(this.name, String(name), columns, unique);
    var index = new IDBIndex(this, String(name), keyPath, unique);
    indexesOf(this)[index.name] = { keyPath: keyPath, unique: unique };
    this.indexNames.$add(index.name);
    return index;
};

IDBObjectStore.prototype.deleteIndex = function (name) {
    var handle = this.$database.$native;
    if (typeof handle.store_deleteIndex === "function")
        handle.store_deleteIndex(this.name, String(name));
    delete indexesOf(this)[String(name)];
    this.indexNames.$remove(name);
};

// An index made by an earlier run is taken to cover the column of its name.
IDBObjectStore.prototype.index = function (name) {
    name = String(name);
    var made = indexesOf(this)[name];
    return made !== undefined ? new IDBIndex(this, name, made.keyPath, made.unique) : new IDBIndex(this, name, name, false);
};

IDBObjectStore.prototype.openCursor = function () {
    return openCursor(this, this, true);
};

IDBObjectStore.prototype.openKeyCursor = function () {
    return openCursor(this, this, false);
};

exports.NameList = NameList;
exports.outOfLineKeyColumn = outOfLineKeyColumn;
exports.IDBObjectStore = IDBObjectStore;

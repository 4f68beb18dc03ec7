"use strict";
// Object stores, indexes and cursors of the page's indexedDB over the native
// database handle's store functions. Records come back as JSON texts; a
// cursor walks the array of every record that the native side returns.
var requests = require("./IndexedDBRequest");

var IDBRequest = requests.IDBRequest;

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

function isKey(key) {
    return key !== undefined && key !== null && key !== "";
}

function hasProperties(value) {
    if (value === null || typeof value !== "object")
        return false;
    for (var name in value)
        return true;
    return false;
}

// `value` with its key: its own key-path field, else `key` added to a copy;
// null when it has neither.
function keyedRecord(value, keyPath, key) {
    if (value === null || typeof value !== "object")
        return null;
    if (isKey(value[keyPath]))
        return value;
    if (!isKey(key))
        return null;
    var record = {};
    for (var name in value)
        record[name] = value[name];
    record[keyPath] = key;
    return record;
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

function IDBCursor(request, records, keyPath, withValue, source) {
    this.source = source;
    this.direction = "next";
    this.request = request;
    this.$records = records;
    this.$keyPath = keyPath;
    this.$position = 0;
    if (withValue) {
        Object.defineProperty(this, "value", {
            get: function () {
                return this.$records[this.$position];
            },
            enumerable: true
        });
    }
}
Object.defineProperty(IDBCursor.prototype, "key", {
    get: function () {
        var record = this.$records[this.$position];
        return record === undefined ? undefined : record[this.$keyPath];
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
        return records.length > 0 ? new IDBCursor(request, records, store.keyPath, withValue, source) : null;
    });
    if (withValue)
        handle.store_openCursor(store.name, answer);
    else
        handle.store_openKeyCursor(store.name, answer, store.keyPath);
    return request;
}

// Records of `store`: every one without a query, else those whose `column`
// equals it; `pick` makes each record into the result's item.
function getAll(source, store, column, query, count, pick) {
    var request = new IDBRequest(source, store.transaction);
    var handle = store.$database.$native;
    var answer = requests.nativeAnswer(request, "getAll", function (text) {
        return limited(parseRecords(text), count).map(pick);
    });
    if (query === undefined || query === null)
        handle.store_openCursor(store.name, answer);
    else
        handle.store_get(store.name, answer, column, query);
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
    var request = new IDBRequest(this, store.transaction);
    store.$database.$native.store_get(store.name, requests.nativeAnswer(request, "get", parseRecord), this.keyPath, key);
    return request;
};
IDBIndex.prototype.getKey = function (key) {
    var store = this.objectStore;
    var request = new IDBRequest(this, store.transaction);
    var answer = requests.nativeAnswer(request, "getKey", function (text) {
        var record = parseRecord(text);
        return record === undefined ? undefined : record[store.keyPath];
    });
    store.$database.$native.store_get(store.name, answer, this.keyPath, key);
    return request;
};
IDBIndex.prototype.getAll = function (query, count) {
    return getAll(this, this.objectStore, this.keyPath, query, count, function (record) {
        return record;
    });
};
IDBIndex.prototype.getAllKeys = function (query, count) {
    var keyPath = this.objectStore.keyPath;
    return getAll(this, this.objectStore, this.keyPath, query, count, function (record) {
        return record[keyPath];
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
    this.keyPath = typeof keyPath === "string" ? keyPath : database.$native.store_getKeyPath(name);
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

// Stores `value` under its key-path field (or `key`); a value without a key
// fails with "error" rather than waiting for ever.
IDBObjectStore.prototype.add = function (value, key) {
    var request = new IDBRequest(this, this.transaction);
    var record = keyedRecord(value, this.keyPath, key);
    if (record === null)
        return failSoon(request, "DataError", "add: the value has no key at '" + this.keyPath + "'");
    var storedKey = record[this.keyPath];
    this.$database.$native.store_add(this.name, requests.nativeAnswer(request, "add", function () {
        return storedKey;
    }), record);
    return request;
};

// Replaces the record with the value's key (or `key`), else adds it.
IDBObjectStore.prototype.put = function (value, key) {
    var request = new IDBRequest(this, this.transaction);
    var record = keyedRecord(value, this.keyPath, key) || value;
    if (!hasProperties(record))
        return failSoon(request, "DataError", "put: the value has nothing to store");
    var storedKey = record[this.keyPath];
    this.$database.$native.store_put(this.name, requests.nativeAnswer(request, "put", function () {
        return storedKey;
    }), this.keyPath, record);
    return request;
};

IDBObjectStore.prototype.get = function (key) {
    var request = new IDBRequest(this, this.transaction);
    this.$database.$native.store_get(this.name, requests.nativeAnswer(request, "get", parseRecord), this.keyPath, key);
    return request;
};

IDBObjectStore.prototype.getKey = function (key) {
    var keyPath = this.keyPath;
    var request = new IDBRequest(this, this.transaction);
    var answer = requests.nativeAnswer(request, "getKey", function (text) {
        var record = parseRecord(text);
        return record === undefined ? undefined : record[keyPath];
    });
    this.$database.$native.store_get(this.name, answer, keyPath, key);
    return request;
};

IDBObjectStore.prototype.getAll = function (query, count) {
    return getAll(this, this, this.keyPath, query, count, function (record) {
        return record;
    });
};

IDBObjectStore.prototype.getAllKeys = function (query, count) {
    var keyPath = this.keyPath;
    return getAll(this, this, keyPath, query, count, function (record) {
        return record[keyPath];
    });
};

IDBObjectStore.prototype.delete = function (key) {
    var request = new IDBRequest(this, this.transaction);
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
    this.$database.$native.store_count(this.name, requests.nativeAnswer(request, "count", function (count) {
        return count;
    }), query === undefined || query === null ? "" : query);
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
exports.IDBObjectStore = IDBObjectStore;

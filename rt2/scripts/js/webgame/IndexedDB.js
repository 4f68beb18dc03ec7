"use strict";
// The page's indexedDB over vorel_native.indexedDB (databases in SQLite
// files): open requests with their upgrade, databases and transactions. The
// stores, indexes and cursors are in IndexedDBStore.
var native = require("../common/Native");
var events = require("./EventTarget");
var requests = require("./IndexedDBRequest");
var stores = require("./IndexedDBStore");

var IDBRequest = requests.IDBRequest;

// A transaction over `storeNames` (null: every store, as the upgrade's
// version-change transaction). It fires "complete" once the requests made
// through it have all been answered.
function IDBTransaction(database, storeNames, mode) {
    this.db = database;
    this.mode = mode;
    this.error = null;
    this.oncomplete = null;
    this.onerror = null;
    this.onabort = null;
    this.$storeNames = storeNames;
    this.$stores = Object.create(null);
    this.$pending = 0;
    this.$completed = false;
    this.$checkCompletion();
}
IDBTransaction.prototype = Object.create(events.prototype);
IDBTransaction.prototype.constructor = IDBTransaction;

IDBTransaction.prototype.objectStore = function (name) {
    name = String(name);
    var store = this.$stores[name];
    if (store !== undefined)
        return store;
    var listed = this.$storeNames === null || this.$storeNames.indexOf(name) >= 0;
    if (!listed || !this.db.$native.trans_objectStore(name, this.mode)) {
        var error = new Error("No objectStore named " + name + " in this transaction");
        error.name = "NotFoundError";
        throw error;
    }
    store = new stores.IDBObjectStore(this.db, name, undefined, false, this);
    this.$stores[name] = store;
    return store;
};

IDBTransaction.prototype.abort = function () {};

IDBTransaction.prototype.$requestStarted = function () {
    ++this.$pending;
};

IDBTransaction.prototype.$requestFinished = function () {
    --this.$pending;
    this.$checkCompletion();
};

// Checked after the current script, so that requests made by the code that
// made the transaction, or by a request's handler, keep it open.
IDBTransaction.prototype.$checkCompletion = function () {
    var transaction = this;
    requests.soon(function () {
        if (transaction.$pending > 0 || transaction.$completed || transaction.mode === "versionchange")
            return;
        transaction.$completed = true;
        events.fire(transaction, new events.Event("complete"));
    });
};

function IDBDatabase(handle, name, version) {
    this.name = name;
    this.version = version;
    this.objectStoreNames = new stores.NameList();
    this.onversionchange = null;
    this.onclose = null;
    this.onabort = null;
    this.onerror = null;
    this.$native = handle;
    this.$transaction = null;
    this.$indexes = Object.create(null);
}
IDBDatabase.prototype = Object.create(events.prototype);
IDBDatabase.prototype.constructor = IDBDatabase;

// A store without a key path keeps its keys in a column of their own.
IDBDatabase.prototype.createObjectStore = function (name, options) {
    name = String(name);
    var settings = options !== null && typeof options === "object" ? options : {};
    var keyColumn = typeof settings.keyPath === "string" ? settings.keyPath : stores.outOfLineKeyColumn;
    this.$native.db_createObjectStore(name, { keyPath: keyColumn });
    this.objectStoreNames.$add(name);
    return new stores.IDBObjectStore(this, name, keyColumn, settings.autoIncrement, this.$transaction);
};

IDBDatabase.prototype.deleteObjectStore = function (name) {
    this.$native.db_deleteObjectStore(String(name));
    this.objectStoreNames.$remove(name);
};

IDBDatabase.prototype.transaction = function (storeNames, mode) {
    var names = Array.isArray(storeNames) ? storeNames.map(String) : [String(storeNames)];
    return new IDBTransaction(this, names, mode === undefined ? "readonly" : String(mode));
};

IDBDatabase.prototype.close = function () {
    this.$native.db_close();
};

function IDBOpenDBRequest() {
    IDBRequest.call(this, null, null);
    this.onupgradeneeded = null;
    this.onblocked = null;
}
IDBOpenDBRequest.prototype = Object.create(IDBRequest.prototype);
IDBOpenDBRequest.prototype.constructor = IDBOpenDBRequest;

function open(name, version) {
    var request = new IDBOpenDBRequest();
    var database = null;
    var databaseOf = function (handle) {
        if (database === null)
            database = new IDBDatabase(handle, String(name), version === undefined ? 1 : Number(version));
        return database;
    };
    native.indexedDB.open(String(name), version, {
        onUpgradeNeeded: function (handle) {
            var db = databaseOf(handle);
            db.$transaction = new IDBTransaction(db, null, "versionchange");
            request.result = db;
            request.transaction = db.$transaction;
            request.readyState = "done";
            events.fire(request, new events.Event("upgradeneeded", { newVersion: db.version }));
            events.fire(db, new events.Event("versionchange", { newVersion: db.version }));
        },
        onSuccess: function (handle) {
            var db = databaseOf(handle);
            db.$transaction = null;
            request.transaction = null;
            requests.succeed(request, db);
        },
        onError: function (code) {
            var error = requests.errorRecord(code, "UnknownError", "indexedDB: " + name + " could not be opened");
            if (code === -1) {
                request.error = error;
                request.readyState = "done";
                events.fire(request, new events.Event("blocked"));
                return;
            }
            requests.fail(request, error);
        }
    });
    return request;
}

// The file goes at once; the request reports success after the current script.
function deleteDatabase(name) {
    var request = new IDBOpenDBRequest();
    native.indexedDB.deleteDatabase(String(name));
    requests.soon(function () {
        requests.succeed(request, undefined);
    });
    return request;
}

function cmp(a, b) {
    return native.indexedDB.cmp(a, b);
}

function install(window) {
    if (!native.indexedDB)
        return;
    window.indexedDB = { open: open, deleteDatabase: deleteDatabase, cmp: cmp };
}

exports.install = install;

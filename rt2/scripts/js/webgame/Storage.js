"use strict";
// The page's localStorage and sessionStorage over the runtime's storage
// functions: local items last across runs, session items for this run.
var native = require("../common/Native");

function Storage(prefix) {
    this.$prefix = prefix;
}
Storage.prototype.getItem = function (key) {
    return native[this.$prefix + "GetItem"](String(key));
};
Storage.prototype.setItem = function (key, value) {
    native[this.$prefix + "SetItem"](String(key), String(value));
};
Storage.prototype.removeItem = function (key) {
    native[this.$prefix + "RemoveItem"](String(key));
};
Storage.prototype.clear = function () {
    native[this.$prefix + "Clear"]();
};

function install(window) {
    window.Storage = Storage;
    window.localStorage = new Storage("localStorage");
    window.sessionStorage = new Storage("sessionStorage");
}

exports.install = install;

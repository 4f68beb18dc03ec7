"use strict";
// The key-value storage of wx over the runtime's localStorage functions; each
// value is kept as the JSON text of what the game stored.
var native = require("../common/Native");
var callbacks = require("./Callbacks");

function hasTextKey(options) {
    return options !== null && typeof options === "object" && typeof options.key === "string";
}

function errorText(error) {
    return error !== null && typeof error === "object" && error.message !== undefined ? String(error.message)
                                                                                      : String(error);
}

function setStorageSync(key, data) {
    native.localStorageSetItem(key, JSON.stringify(data === undefined ? "" : data));
}

function setStorage(options) {
    if (!hasTextKey(options)) {
        callbacks.fail(options, "setStorage");
        return;
    }
    setStorageSync(options.key, options.data);
    callbacks.success(options, "setStorage");
}

// The stored value of `key`, the empty text when there is none; undefined,
// with the error logged, when the stored text is not JSON.
function getStorageSync(key) {
    var text = native.localStorageGetItem(key);
    if (text === null || text === undefined)
        return "";
    try {
        return JSON.parse(text);
    } catch (e) {
        console.error("getStorageSync(" + key + "): " + errorText(e));
        return undefined;
    }
}

function getStorage(options) {
    if (!hasTextKey(options)) {
        callbacks.fail(options, "getStorage");
        return;
    }
    var text = native.localStorageGetItem(options.key);
    if (text === null || text === undefined) {
        callbacks.fail(options, { errMsg: "getStorage:fail data not found" });
        return;
    }
    var data;
    try {
        data = JSON.parse(text);
    } catch (e) {
        callbacks.fail(options, { errMsg: "getStorage:fail " + errorText(e) });
        return;
    }
    callbacks.success(options, { errMsg: "getStorage:ok", data: data });
}

function removeStorageSync(key) {
    native.localStorageRemoveItem(key);
}

function removeStorage(options) {
    if (!hasTextKey(options)) {
        callbacks.fail(options, "removeStorage");
        return;
    }
    native.localStorageRemoveItem(options.key);
    callbacks.success(options, "removeStorage");
}

function clearStorageSync() {
    native.localStorageClear();
}

function clearStorage(options) {
    native.localStorageClear();
    callbacks.success(options, "clearStorage");
}

function getStorageInfoSync() {
    return JSON.parse(native.localStorageGetItemKeyList());
}

function getStorageInfo(options) {
    var text = native.localStorageGetItemKeyList();
    if (typeof text !== "string" || text === "") {
        callbacks.fail(options, { errMsg: "getStorageInfo:fail data not found" });
        return;
    }
    var info;
    try {
        info = JSON.parse(text);
    } catch (e) {
        callbacks.fail(options, { errMsg: "getStorageInfo:fail" + errorText(e) });
        return;
    }
    callbacks.success(options, info, "getStorageInfo");
}

exports.setStorageSync = setStorageSync;
exports.setStorage = setStorage;
exports.getStorageSync = getStorageSync;
exports.getStorage = getStorage;
exports.removeStorageSync = removeStorageSync;
exports.removeStorage = removeStorage;
exports.clearStorageSync = clearStorageSync;
exports.clearStorage = clearStorage;
exports.getStorageInfoSync = getStorageInfoSync;
exports.getStorageInfo = getStorageInfo;

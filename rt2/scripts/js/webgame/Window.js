"use strict";
// The window's fields and events: its size, navigator, alert, base64, and the
// runtime's entry points for resizing, errors, pausing and resuming; in
// runtime mode 0 also the system information and archive downloads.
var native = require("../common/Native");
var events = require("./EventTarget");
var download = require("./Download");

function fireOnWindow(window, type, fields, skipOnProperty) {
    events.fire(window, new events.Event(type, fields), skipOnProperty);
}

function installFields(window) {
    window.innerWidth = native.getWindowInnerWidth();
    window.innerHeight = native.getWindowInnerHeight();
    window.pageXOffset = 0;
    window.pageYOffset = 0;
    window.clientLeft = 0;
    window.clientTop = 0;
    window.screen = { availWidth: window.innerWidth, availHeight: window.innerHeight };
    window.devicePixelRatio = native.getDevicePixelRatio();
    window.URL = {
        createObjectURL: function (object) {
            return object;
        },
        revokeObjectURL: function () {}
    };
    window.ontouchstart = null;
    window.performance = {
        now: function () {
            return native.performanceNow();
        }
    };
    window.history = {};
    window.scrollTo = function () {};
    window.focus = function () {};
    var userAgent = String(native.getUserAgent());
    var slash = userAgent.indexOf("/");
    window.navigator = {
        vendor: "Vorel",
        language: "zh-CN",
        userAgent: userAgent,
        platform: native.getPlatform(),
        appVersion: slash >= 0 ? userAgent.substring(slash + 1) : ""
    };
    window.alert = function (text) {
        console.log("alert " + text);
        native.alert(text);
    };
    window.btoa = function (text) {
        return native.btoa_atob(text, true);
    };
    window.atob = function (text) {
        return native.btoa_atob(text, false);
    };
}

function installEntryPoints(window) {
    native.onResize = function (width, height) {
        window.innerWidth = width;
        window.innerHeight = height;
        fireOnWindow(window, "resize", null, false);
    };
    native.onError = function (error) {
        var e = error !== null && typeof error === "object" ? error : {};
        var message = e.message !== undefined ? e.message : String(error);
        if (typeof window.onerror === "function")
            window.onerror(message, e.sourceURL, e.line, e.column, error);
        fireOnWindow(window, "error",
            { message: message, filename: e.sourceURL, lineno: e.line, colno: e.column, error: error }, true);
    };
    native.onUncaughtReject = function (promise, reason) {
        fireOnWindow(window, "unhandledrejection", { promise: promise, reason: reason }, false);
    };
    native.onPause = function () {
        fireOnWindow(window, "blur", null, false);
    };
    native.onResume = function () {
        fireOnWindow(window, "focus", null, false);
    };
}

// The runtime-mode-0 functions.
function installPageFunctions(window) {
    var getSystemInfo = native.getSystemInfo;
    var systemInfo = function () {
        return JSON.parse(getSystemInfo.call(native));
    };
    window.getSystemInfo = systemInfo;
    native.getSystemInfo = systemInfo;
    window.nativeLoadArchive = function (url, callback) {
        download.download(url, function (status, requestUrl, localPath) {
            if (status === 200 && native.loadArchive(localPath))
                callback.success();
            else
                callback.error();
        }, function () {
            callback.error();
        });
    };
}

function install(window) {
    events.makeEventTarget(window);
    installFields(window);
    installEntryPoints(window);
    if (native.mode === 0)
        installPageFunctions(window);
}

exports.install = install;

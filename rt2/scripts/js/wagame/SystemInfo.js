"use strict";
// What the game learns of the device and its launch: system information, the
// menu button's place, the launch options, and leaving the mini-game.
var native = require("../common/Native");
var callbacks = require("./Callbacks");

function parseJsonOr(text, fallback) {
    if (typeof text !== "string" || text === "")
        return fallback;
    try {
        var value = JSON.parse(text);
        return value !== null && typeof value === "object" ? value : fallback;
    } catch (e) {
        return fallback;
    }
}

function option(key) {
    return typeof native.getOption === "function" ? native.getOption(key) : null;
}

// The device facts do not change while the game runs: read once.
var device = parseJsonOr(typeof native.getSystemInfo === "function" ? native.getSystemInfo() : "", {});

function getSystemInfoSync() {
    var pixelRatio = native.getDevicePixelRatio();
    var width = native.getWindowInnerWidth();
    var height = native.getWindowInnerHeight();
    var version = option("app.verName");
    return {
        statusBarHeight: 0,
        language: device.language,
        version: version === null ? "" : version,
        fontSizeSetting: "",
        SDKVersion: "2.6.2",
        benchmarkLevel: 100,
        battery: 100,
        wifiSignal: 0,
        vendor: "vorel",
        brand: device.brand,
        model: device.model,
        system: device.system,
        platform: device.platform,
        devicePixelRatio: pixelRatio,
        pixelRatio: pixelRatio,
        screenWidth: width,
        windowWidth: width,
        screenHeight: height,
        windowHeight: height
    };
}

function getSystemInfo(options) {
    var info = getSystemInfoSync();
    info.errMsg = "getSystemInfo:ok";
    callbacks.success(options, info);
}

function getMenuButtonBoundingClientRect() {
    var screenWidth = native.getWindowInnerWidth();
    var screenHeight = native.getWindowInnerHeight();
    var width = screenWidth / 5;
    var height = width / 2.5;
    var margin = height / 2;
    return {
        width: width,
        height: height,
        top: margin,
        right: margin,
        bottom: screenHeight - margin - height,
        left: screenWidth - margin - width
    };
}

function getLaunchOptionsSync() {
    return parseJsonOr(option("wx.launchOptions"), {});
}

function exitMiniProgram(options) {
    setTimeout(function () {
        callbacks.success(options, { errMsg: "exitMiniProgram:ok" });
        setTimeout(function () {
            native.sendInfoToPlugin(JSON.stringify({ functionName: "exitRuntime", value: "" }));
        }, 0);
    }, 0);
}

exports.getSystemInfoSync = getSystemInfoSync;
exports.getSystemInfo = getSystemInfo;
exports.getMenuButtonBoundingClientRect = getMenuButtonBoundingClientRect;
exports.getLaunchOptionsSync = getLaunchOptionsSync;
exports.exitMiniProgram = exitMiniProgram;

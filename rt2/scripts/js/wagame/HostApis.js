"use strict";
// The wx functions that the host application serves: one-shot calls (sign-in,
// dialogs, share, payment, location, ...), custom calls and events, the
// update manager and the open-data context.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var hostObjects = require("./HostObjects");
var globalEmitter = require("./Emitter").globalEmitter;

// wx function name → host object type.
var oneShotTypes = {
    showToast: "ShowToast@",
    hideToast: "HideToast@",
    showModal: "ShowModal@",
    showLoading: "ShowLoading@",
    hideLoading: "HideLoading@",
    showActionSheet: "ShowActionSheet@",
    setMenuStyle: "SetMenuStyle@",
    getShareInfo: "GetShareInfo@",
    showShareMenu: "ShowShareMenu@",
    hideShareMenu: "HideShareMenu@",
    updateShareMenu: "UpdateShareMenu@",
    shareAppMessage: "ShareAppMessage@",
    requestMidasPayment: "RequestPayment@",
    getLocation: "GetLocation@",
    navigateToMiniProgram: "NavigateToMiniProgram@",
    getUserInfo: "GetUserInfo@",
    login: "Login@",
    checkSession: "CheckSession@",
    authorize: "Authorize@",
    checkIsUserAdvisedToRest: "CheckIsUserAdvisedToRest@",
    openSetting: "OpenSetting@",
    getSetting: "GetSetting@",
    openCustomerServiceConversation: "OpenCustomerServiceConversation@",
    getWeRunData: "GetRunData@",
    openCard: "OpenCard@",
    addCard: "AddCard@"
};

var oneShotCalls = {};
Object.keys(oneShotTypes).forEach(function (name) {
    var type = oneShotTypes[name];
    oneShotCalls[name] = function (options) {
        hostObjects.oneShot(type, options);
    };
});

var shareHandler = null;

function onShareAppMessage(fn) {
    shareHandler = typeof fn === "function" ? fn : null;
}

function offShareAppMessage() {
    shareHandler = null;
}

function onCustomEvent(name, fn) {
    globalEmitter.on("custom." + name, fn);
}

function offCustomEvent(name, fn) {
    if (arguments.length < 2)
        globalEmitter.off("custom." + name);
    else
        globalEmitter.off("custom." + name, fn);
}

function setUserCloudStorage(options) {
    callbacks.deferredSuccess(options, {}, "setUserCloudStorage");
}

function removeUserCloudStorage(options) {
    callbacks.deferredSuccess(options, {}, "removeUserCloudStorage");
}

function nothing() {}

var openDataContext = null;

function getOpenDataContext() {
    if (openDataContext === null)
        openDataContext = { canvas: native.createCanvas(false), postMessage: nothing };
    return openDataContext;
}

var updateManager = null;

function getUpdateManager() {
    if (updateManager !== null)
        return updateManager;
    var manager = {};
    var object = hostObjects.create("UpdateManager", {}, manager);
    function handlerOf(eventName) {
        return function (fn) {
            object.on(eventName, fn);
        };
    }
    manager.applyUpdate = function () {
        object.send("apply");
    };
    manager.onCheckForUpdate = handlerOf("check");
    manager.onUpdateReady = handlerOf("ready");
    manager.onUpdateFailed = handlerOf("failed");
    updateManager = manager;
    return manager;
}

// The host asks for the share content through the global "shareAppMessage".
function install() {
    globalEmitter.on("shareAppMessage", function () {
        var content = shareHandler !== null ? shareHandler() : undefined;
        oneShotCalls.shareAppMessage(content !== null && typeof content === "object" ? content : {});
    });
}

exports.oneShotCalls = oneShotCalls;
exports.customPromise = hostObjects.customPromise;
exports.onCustomEvent = onCustomEvent;
exports.offCustomEvent = offCustomEvent;
exports.onShareAppMessage = onShareAppMessage;
exports.offShareAppMessage = offShareAppMessage;
exports.setUserCloudStorage = setUserCloudStorage;
exports.removeUserCloudStorage = removeUserCloudStorage;
exports.onMessage = nothing;
exports.postMessage = nothing;
exports.getOpenDataContext = getOpenDataContext;
exports.getUpdateManager = getUpdateManager;
exports.install = install;

"use strict";
// Entry of the mini-game shim: evaluated in runtime modes 1 and 2. Its exports
// become the global `wx`; the global object is also `GameGlobal`.
var native = require("../common/Native");

// In mode 2 the window/document shim, evaluated first, has installed these;
// the services are not even loaded then, so that this shim's promise module
// never mistakes the window shim's Promise for the engine's.
if (native.mode === 1)
    require("../common/SharedServices").install(global);

var systemInfo = require("./SystemInfo");
var lifecycle = require("./Lifecycle");
var debug = require("./Debug");
var moduleLoader = require("./ModuleLoader");
var hostObjects = require("./HostObjects");
var hostApis = require("./HostApis");
var buttons = require("./Buttons");
var ads = require("./Ads");
var launch = require("./Launch");

var events = lifecycle.handlers;
var hosted = hostApis.oneShotCalls;

function nothing() {}

var wx = {
    getSystemInfoSync: systemInfo.getSystemInfoSync,
    getSystemInfo: systemInfo.getSystemInfo,
    getUpdateManager: hostApis.getUpdateManager,
    onShow: events.onShow,
    offShow: events.offShow,
    onHide: events.onHide,
    offHide: events.offHide,
    getLaunchOptionsSync: systemInfo.getLaunchOptionsSync,
    exitMiniProgram: systemInfo.exitMiniProgram,
    onAudioInterruptionBegin: events.onAudioInterruptionBegin,
    offAudioInterruptionBegin: events.offAudioInterruptionBegin,
    onAudioInterruptionEnd: events.onAudioInterruptionEnd,
    offAudioInterruptionEnd: events.offAudioInterruptionEnd,
    onError: events.onError,
    offError: events.offError,
    onUnhandledRejection: events.onUnhandledRejection,
    offUnhandledRejection: events.offUnhandledRejection,
    onTouchStart: events.onTouchStart,
    offTouchStart: events.offTouchStart,
    onTouchMove: events.onTouchMove,
    offTouchMove: events.offTouchMove,
    onTouchEnd: events.onTouchEnd,
    offTouchEnd: events.offTouchEnd,
    onTouchCancel: events.onTouchCancel,
    offTouchCancel: events.offTouchCancel,
    triggerGC: debug.triggerGC,
    getPerformance: debug.getPerformance,
    loadSubpackage: moduleLoader.loadSubpackage,
    getLogManager: debug.getLogManager,
    setEnableDebug: debug.setEnableDebug,
    createBannerAd: ads.createBannerAd,
    createRewardedVideoAd: ads.createRewardedVideoAd,
    createInterstitialAd: ads.createInterstitialAd,
    showToast: hosted.showToast,
    hideToast: hosted.hideToast,
    showModal: hosted.showModal,
    showLoading: hosted.showLoading,
    hideLoading: hosted.hideLoading,
    showActionSheet: hosted.showActionSheet,
    onWindowResize: events.onWindowResize,
    offWindowResize: events.offWindowResize,
    setMenuStyle: hosted.setMenuStyle,
    getMenuButtonBoundingClientRect: systemInfo.getMenuButtonBoundingClientRect,
    getShareInfo: hosted.getShareInfo,
    showShareMenu: hosted.showShareMenu,
    hideShareMenu: hosted.hideShareMenu,
    updateShareMenu: hosted.updateShareMenu,
    shareAppMessage: hosted.shareAppMessage,
    onShareAppMessage: hostApis.onShareAppMessage,
    offShareAppMessage: hostApis.offShareAppMessage,
    requestMidasPayment: hosted.requestMidasPayment,
    getLocation: hosted.getLocation,
    navigateToMiniProgram: hosted.navigateToMiniProgram,
    getUserInfo: hosted.getUserInfo,
    createUserInfoButton: buttons.createUserInfoButton,
    login: hosted.login,
    checkSession: hosted.checkSession,
    authorize: hosted.authorize,
    setUserCloudStorage: hostApis.setUserCloudStorage,
    removeUserCloudStorage: hostApis.removeUserCloudStorage,
    onMessage: hostApis.onMessage,
    postMessage: hostApis.postMessage,
    getOpenDataContext: hostApis.getOpenDataContext,
    checkIsUserAdvisedToRest: hosted.checkIsUserAdvisedToRest,
    createFeedbackButton: buttons.createFeedbackButton,
    openSetting: hosted.openSetting,
    getSetting: hosted.getSetting,
    createOpenSettingButton: buttons.createOpenSettingButton,
    createGameClubButton: buttons.createGameClubButton,
    openCustomerServiceConversation: hosted.openCustomerServiceConversation,
    getWeRunData: hosted.getWeRunData,
    openCard: hosted.openCard,
    addCard: hosted.addCard,
    customPromise: hostApis.customPromise,
    onCustomEvent: hostApis.onCustomEvent,
    offCustomEvent: hostApis.offCustomEvent
};

// Cloud development is not offered: its functions exist and do nothing.
wx.cloud = {};
["init", "callFunction", "callContainer", "uploadFile", "downloadFile", "deleteFile", "getTempFileURL", "Cloud",
    "getWXContext", "logger", "CDN", "getCloudCallSign", "openapi", "CloudID", "getOpenData", "getVoIPSign",
    "database"].forEach(function (name) {
    wx.cloud[name] = nothing;
});
Object.defineProperty(wx, "env", { value: { USER_DATA_PATH: "user://user" }, enumerable: true });

global.GameGlobal = global;
hostObjects.install();
hostApis.install();
lifecycle.install();
launch.install(wx);
launch.removeCodeFromText();

module.exports = wx;

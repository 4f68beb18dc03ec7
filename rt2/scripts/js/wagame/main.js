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
var graphics = require("./Graphics");
var keyboard = require("./Keyboard");
var socket = require("./Socket");
var request = require("./Request");
var fileTransfers = require("./FileTransfers");
var storage = require("./Storage");
var innerAudio = require("./InnerAudio");
var fileSystem = require("./FileSystemManager");
var device = require("./Device");
var sensors = require("./Sensors");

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
    createCanvas: graphics.createCanvas,
    createImage: graphics.createImage,
    loadFont: graphics.loadFont,
    getTextLineHeight: graphics.getTextLineHeight,
    setPreferredFramesPerSecond: graphics.setPreferredFramesPerSecond,
    createBannerAd: ads.createBannerAd,
    createRewardedVideoAd: ads.createRewardedVideoAd,
    createInterstitialAd: ads.createInterstitialAd,
    showToast: hosted.showToast,
    hideToast: hosted.hideToast,
    showModal: hosted.showModal,
    showLoading: hosted.showLoading,
    hideLoading: hosted.hideLoading,
    showActionSheet: hosted.showActionSheet,
    showKeyboard: keyboard.showKeyboard,
    hideKeyboard: keyboard.hideKeyboard,
    updateKeyboard: keyboard.updateKeyboard,
    onKeyboardConfirm: keyboard.onKeyboardConfirm,
    offKeyboardConfirm: keyboard.offKeyboardConfirm,
    onKeyboardInput: keyboard.onKeyboardInput,
    offKeyboardInput: keyboard.offKeyboardInput,
    onKeyboardComplete: keyboard.onKeyboardComplete,
    offKeyboardComplete: keyboard.offKeyboardComplete,
    onWindowResize: events.onWindowResize,
    offWindowResize: events.offWindowResize,
    setMenuStyle: hosted.setMenuStyle,
    getMenuButtonBoundingClientRect: systemInfo.getMenuButtonBoundingClientRect,
    connectSocket: socket.connectSocket,
    closeSocket: socket.closeSocket,
    sendSocketMessage: socket.sendSocketMessage,
    onSocketOpen: socket.onSocketOpen,
    onSocketError: socket.onSocketError,
    onSocketMessage: socket.onSocketMessage,
    onSocketClose: socket.onSocketClose,
    request: request.request,
    downloadFile: fileTransfers.downloadFile,
    uploadFile: fileTransfers.uploadFile,
    getShareInfo: hosted.getShareInfo,
    showShareMenu: hosted.showShareMenu,
    hideShareMenu: hosted.hideShareMenu,
    updateShareMenu: hosted.updateShareMenu,
    shareAppMessage: hosted.shareAppMessage,
    onShareAppMessage: hostApis.onShareAppMessage,
    offShareAppMessage: hostApis.offShareAppMessage,
    requestMidasPayment: hosted.requestMidasPayment,
    setStorageSync: storage.setStorageSync,
    setStorage: storage.setStorage,
    removeStorageSync: storage.removeStorageSync,
    removeStorage: storage.removeStorage,
    getStorageSync: storage.getStorageSync,
    getStorage: storage.getStorage,
    clearStorageSync: storage.clearStorageSync,
    clearStorage: storage.clearStorage,
    getStorageInfo: storage.getStorageInfo,
    getStorageInfoSync: storage.getStorageInfoSync,
    createInnerAudioContext: innerAudio.createInnerAudioContext,
    getLocation: hosted.getLocation,
    getFileSystemManager: fileSystem.getFileSystemManager,
    access: fileSystem.manager.access,
    getFileInfo: fileSystem.manager.getFileInfo,
    getSavedFileInfo: fileSystem.manager.getSavedFileInfo,
    getSavedFileList: fileSystem.manager.getSavedFileList,
    mkdir: fileSystem.manager.mkdir,
    readdir: fileSystem.manager.readdir,
    readFile: fileSystem.manager.readFile,
    removeSavedFile: fileSystem.manager.removeSavedFile,
    rmdir: fileSystem.manager.rmdir,
    saveFile: fileSystem.manager.saveFile,
    stat: fileSystem.manager.stat,
    unlink: fileSystem.manager.unlink,
    writeFile: fileSystem.manager.writeFile,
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
    getBatteryInfo: device.getBatteryInfo,
    getBatteryInfoSync: device.getBatteryInfoSync,
    setClipboardData: device.setClipboardData,
    getClipboardData: device.getClipboardData,
    onNetworkStatusChange: device.onNetworkStatusChange,
    offNetworkStatusChange: device.offNetworkStatusChange,
    getNetworkType: device.getNetworkType,
    setKeepScreenOn: device.setKeepScreenOn,
    setScreenBrightness: device.setScreenBrightness,
    getScreenBrightness: device.getScreenBrightness,
    vibrateShort: device.vibrateShort,
    vibrateLong: device.vibrateLong,
    onMemoryWarning: device.onMemoryWarning,
    offMemoryWarning: device.offMemoryWarning,
    onAccelerometerChange: sensors.onAccelerometerChange,
    offAccelerometerChange: sensors.offAccelerometerChange,
    startAccelerometer: sensors.startAccelerometer,
    stopAccelerometer: sensors.stopAccelerometer,
    onCompassChange: sensors.onCompassChange,
    offCompassChange: sensors.offCompassChange,
    startCompass: sensors.startCompass,
    stopCompass: sensors.stopCompass,
    onDeviceMotionChange: sensors.onDeviceMotionChange,
    offDeviceMotionChange: sensors.offDeviceMotionChange,
    startDeviceMotionListening: sensors.startDeviceMotionListening,
    stopDeviceMotionListening: sensors.stopDeviceMotionListening,
    onGyroscopeChange: sensors.onGyroscopeChange,
    offGyroscopeChange: sensors.offGyroscopeChange,
    startGyroscope: sensors.startGyroscope,
    stopGyroscope: sensors.stopGyroscope,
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
keyboard.install();
launch.install(wx);
launch.removeCodeFromText();

module.exports = wx;

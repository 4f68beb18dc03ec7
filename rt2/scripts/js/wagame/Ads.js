"use strict";
// Banner, rewarded-video and interstitial ads: host objects whose load, show
// and close the script follows with promises.
var hostObjects = require("./HostObjects");
var Emitter = require("./Emitter").Emitter;

// The game's handlers live apart from the ad's own, so that an off() without
// a function cannot silence the ad itself.
function addHandlerPairs(ad, events, names) {
    Object.keys(names).forEach(function (name) {
        var eventName = names[name];
        ad["on" + name] = function (fn) {
            events.on(eventName, fn);
        };
        ad["off" + name] = function (fn) {
            if (arguments.length === 0)
                events.off(eventName);
            else
                events.off(eventName, fn);
        };
    });
}

// Promises waiting for the host's "load" or "_error".
function Waiters() {
    this.list = [];
}
Waiters.prototype.add = function (resolve, reject) {
    this.list.push({ resolve: resolve, reject: reject });
};
Waiters.prototype.settle = function (ok, value) {
    var list = this.list;
    this.list = [];
    for (var i = 0; i < list.length; ++i)
        (ok ? list[i].resolve : list[i].reject)(value);
};

function createBannerAd(options) {
    var o = options !== null && typeof options === "object" ? options : {};
    var given = o.style !== null && typeof o.style === "object" ? o.style : {};
    var styleState = {};
    ["left", "top", "width", "height"].forEach(function (name) {
        styleState[name] = given[name] === undefined ? 0 : given[name];
    });
    var ad = {};
    var object = hostObjects.create("BannerAd", { adUnitId: o.adUnitId, style: styleState }, ad);
    var shown = false;
    var loaded = false;
    var showing = new Waiters();
    var events = new Emitter();

    var style = {};
    ["left", "top", "width", "height"].forEach(function (name) {
        Object.defineProperty(style, name, {
            get: function () {
                return styleState[name];
            },
            set: function (value) {
                styleState[name] = value;
                object.send("style", { prop: name, value: value });
            },
            enumerable: true
        });
    });
    style.realWidth = styleState.width;
    style.realHeight = styleState.height;

    object.on("load", function (data) {
        loaded = true;
        if (showing.list.length > 0) {
            shown = true;
            object.send("show");
            showing.settle(true);
        }
        events.emit("load", data);
    });
    object.on("_error", function (error) {
        showing.settle(false, error);
        events.emit("_error", error);
    });
    object.on("resize", function (size) {
        if (size !== null && typeof size === "object") {
            style.realWidth = size.width;
            style.realHeight = size.height;
        }
        events.emit("resize", size);
    });

    ad.style = style;
    ad.show = function () {
        return new Promise(function (resolve, reject) {
            if (shown) {
                resolve();
            } else if (loaded) {
                shown = true;
                object.send("show");
                resolve();
            } else {
                showing.add(resolve, reject);
            }
        });
    };
    ad.hide = function () {
        if (!shown)
            return;
        shown = false;
        object.send("hide");
    };
    ad.destroy = ad.destory = function () {
        object.destroy();
    };
    addHandlerPairs(ad, events, { Load: "load", Error: "_error", Resize: "resize" });
    return Object.freeze(ad);
}

// The common part of rewarded-video and interstitial ads: loading at once,
// reloading after each close.
function createLoadingAd(type, options, kindText) {
    var o = options !== null && typeof options === "object" ? options : {};
    var ad = {};
    var object = hostObjects.create(type, { adUnitId: o.adUnitId }, ad);
    var shown = false;
    var loaded = false;
    var loading = new Waiters();
    var pending = null;
    var events = new Emitter();

    // The creation asked the host to load; later loads ask with "load".
    function startLoad(ask) {
        pending = new Promise(function (resolve, reject) {
            loading.add(resolve, reject);
        });
        // A game that never awaits the load must not see it as unhandled.
        pending.catch(function () {});
        if (ask)
            object.send("load");
        return pending;
    }

    object.on("load", function (data) {
        loaded = true;
        pending = null;
        loading.settle(true);
        events.emit("load", data);
    });
    object.on("_error", function (error) {
        pending = null;
        loading.settle(false, error);
        events.emit("_error", error);
    });
    object.on("close", function (result) {
        shown = false;
        loaded = false;
        startLoad(true);
        events.emit("close_", result);
    });

    ad.load = function () {
        if (shown)
            return Promise.reject({ errMsg: "can't invoke load() while " + kindText + " is showed" });
        if (pending !== null)
            return pending;
        return startLoad(true);
    };
    ad.show = function () {
        if (shown)
            return Promise.resolve();
        if (loaded) {
            shown = true;
            object.send("show");
            return Promise.resolve();
        }
        return Promise.reject({ errMsg: "no advertisement data available, please invoke load()" });
    };
    ad.destroy = function () {
        object.destroy();
    };
    addHandlerPairs(ad, events, { Load: "load", Error: "_error", Close: "close_" });
    startLoad(false);
    function isLoaded() {
        return loaded;
    }
    return { ad: ad, isLoaded: isLoaded };
}

var rewardedVideoAd = null;

function createRewardedVideoAd(options) {
    if (rewardedVideoAd === null) {
        var made = createLoadingAd("RewardedVideoAd", options, "video-ad");
        made.ad.isReady = made.isLoaded;
        rewardedVideoAd = made.ad;
    }
    return rewardedVideoAd;
}

function createInterstitialAd(options) {
    var ad = createLoadingAd("InterstitialAd", options, "interstitial-ad").ad;
    ad.destory = ad.destroy;
    return ad;
}

exports.createBannerAd = createBannerAd;
exports.createRewardedVideoAd = createRewardedVideoAd;
exports.createInterstitialAd = createInterstitialAd;

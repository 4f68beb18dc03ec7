"use strict";
// The video element: a native video player behind the page, downloaded
// through the HTTP cache.
var native = require("../common/Native");
var download = require("./Download");
var style = require("./Style");

var players = new WeakMap();
var sources = new WeakMap();

function playerOf(element) {
    var player = players.get(element);
    return player === undefined ? null : player;
}

function nativeDomInit() {
    var s = style.styleOf(this);
    s.position = "absolute";
    s.top = "0px";
    s.left = "0px";
    s.zIndex = "-88888";
    if (typeof native.NativeVideo !== "function" && typeof native.NativeVideo !== "object") {
        console.error("HTMLVideoElement: this runtime plays no video");
        return;
    }
    players.set(this, new native.NativeVideo());
}

function passThrough(proto, name, playerName) {
    Object.defineProperty(proto, name, {
        get: function () {
            var player = playerOf(this);
            return player ? player[playerName] : undefined;
        },
        set: function (value) {
            var player = playerOf(this);
            if (player)
                player[playerName] = value;
        },
        configurable: true
    });
}

function toPlayer(name) {
    return function () {
        var player = playerOf(this);
        return player && typeof player[name] === "function" ? player[name].apply(player, arguments) : undefined;
    };
}

function install() {
    var video = native.HTMLVideoElement;
    if (!video)
        return;
    var proto = video.prototype;
    proto.nativeDomInit = nativeDomInit;
    ["currentTime", "duration", "width", "height", "volume"].forEach(function (name) {
        passThrough(proto, name, name);
    });
    passThrough(proto, "videoWidth", "width");
    passThrough(proto, "videoHeight", "height");
    Object.defineProperty(proto, "src", {
        get: function () {
            return sources.get(this);
        },
        set: function (value) {
            sources.set(this, value);
        },
        configurable: true
    });
    proto.load = function () {
        var element = this;
        var src = sources.get(this);
        if (src === undefined)
            return;
        download.download(String(src), function (status, requestUrl, localPath) {
            var player = playerOf(element);
            if (status !== 200 || !player)
                return;
            player.src = localPath;
            player.load();
        }, function () {});
    };
    proto.play = toPlayer("play");
    proto.pause = toPlayer("pause");
    proto.addEventListener = toPlayer("addEventListener");
    proto.removeEventListener = toPlayer("removeEventListener");
    proto.setAttribute = function (name, value) {
        this[name] = value;
    };
    proto.removeAttribute = function (name) {
        this[name] = undefined;
    };
    proto.canPlayType = function () {
        return false;
    };
    proto.cloneNode = function () {
        return global.document.createElement("video");
    };
}

exports.install = install;

"use strict";
// The page's Audio over vorel_native.NativeAudio: the source is downloaded
// through the HTTP cache and the native player loads the cached file; the
// player's callbacks become the element's events on a later timer turn.
var native = require("../common/Native");
var events = require("./EventTarget");
var download = require("./Download");
var timers = require("../common/Timers");

var loadStates = { IDLE: 0, DOWNLOADING: 1, LOADED: 2 };

var eventOfCallback = {
    onCanplay: "canplaythrough",
    onPlay: "play",
    onPause: "pause",
    onStop: "stop",
    onEnd: "ended",
    onTimeUpdate: "timeupdate",
    onError: "error",
    onWaiting: "waiting",
    onSeeking: "seeking",
    onSeeked: "seeked"
};

function makeCallbacks(audio) {
    var callbacks = {};
    Object.keys(eventOfCallback).forEach(function (method) {
        var type = eventOfCallback[method];
        callbacks[method] = function () {
            timers.setTimeout(function () {
                events.fire(audio, new events.Event(type));
            }, 0);
        };
    });
    return callbacks;
}

// A play asked for while the file was downloading starts once it is ready:
// the player forgets earlier requests when it loads.
function loadLocalFile(audio, localPath) {
    audio.$localPath = localPath;
    audio.$loadState = loadStates.LOADED;
    audio.$player.load(localPath);
    if (audio.$playOnLoad) {
        audio.$playOnLoad = false;
        audio.$player.play();
    }
}

function downloadFailed(audio) {
    audio.$loadState = loadStates.IDLE;
    audio.$playOnLoad = false;
    audio.$player.onLoadError();
}

function Audio(src) {
    this.$src = undefined;
    this.$loadState = loadStates.IDLE;
    this.$localPath = null;
    this.$playOnLoad = false;
    this.$player = new native.NativeAudio();
    this.$player.setCallbackObject(makeCallbacks(this));
    if (src !== undefined)
        this.src = src;
}
Audio.prototype = Object.create(events.prototype);
Audio.prototype.constructor = Audio;

Object.defineProperty(Audio.prototype, "src", {
    get: function () {
        return this.$src;
    },
    // Only the first source counts: a player loads one file.
    set: function (value) {
        if (this.$src !== undefined)
            return;
        var audio = this;
        var url = String(value);
        this.$src = url;
        this.$loadState = loadStates.DOWNLOADING;
        download.download(url, function (status, requestUrl, localPath) {
            if (status === 200) {
                loadLocalFile(audio, localPath);
                return;
            }
            downloadFailed(audio);
        }, function () {
            downloadFailed(audio);
        });
    },
    configurable: true
});

// The player's own fields; the read-only ones ignore what the page sets.
["currentTime", "volume", "loop", "autoplay", "duration", "paused"].forEach(function (name, index) {
    var writable = index < 4;
    Object.defineProperty(Audio.prototype, name, {
        get: function () {
            return this.$player[name];
        },
        set: function (value) {
            if (writable)
                this.$player[name] = value;
        },
        configurable: true
    });
});

Audio.prototype.play = function () {
    if (this.$loadState === loadStates.DOWNLOADING)
        this.$playOnLoad = true;
    else
        this.$player.play();
};

Audio.prototype.pause = function () {
    this.$playOnLoad = false;
    this.$player.pause();
};

Audio.prototype.load = function () {};

Audio.prototype.cloneNode = function () {
    var clone = new Audio();
    if (this.$loadState === loadStates.LOADED) {
        clone.$src = this.$src;
        loadLocalFile(clone, this.$localPath);
    } else if (this.$src !== undefined) {
        clone.src = this.$src;
    }
    return clone;
};

function install(window) {
    window.Audio = Audio;
}

exports.Audio = Audio;
exports.install = install;

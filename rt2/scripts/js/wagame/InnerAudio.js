"use strict";
// wx.createInnerAudioContext over vorel_native.NativeAudio: the source is
// made a local file first (downloaded or taken out of its package), the
// player's callbacks become the context's events, on a later tick.
var native = require("../common/Native");
var Emitter = require("./Emitter").Emitter;

// Native callback name → event name.
var playerEvents = {
    onCanplay: "canplay",
    onPlay: "play",
    onPause: "pause",
    onStop: "stop",
    onEnd: "end",
    onTimeUpdate: "timeupdate",
    onError: "error_",
    onWaiting: "waiting",
    onSeeking: "seeking",
    onSeeked: "seeked"
};

function InnerAudioContext() {
    var emitter = new Emitter();
    var player = new native.NativeAudio();
    var events = {};
    Object.keys(playerEvents).forEach(function (method) {
        var name = playerEvents[method];
        events[method] = function () {
            var detail = name === "error_" ? { errMsg: "未知错误", errCode: -1 } : undefined;
            setTimeout(function () {
                emitter.emit(name, detail);
            }, 0);
        };
    });
    player.setCallbackObject(events);
    this.emitter = emitter;
    this.player = player;
    this.source = "";
    this.loads = 0;
}

function passThrough(name, fallback) {
    return {
        get: function () {
            return this.player ? this.player[name] : fallback;
        },
        set: function (value) {
            if (this.player)
                this.player[name] = value;
        },
        enumerable: true
    };
}

function readOnly(name, fallback) {
    return {
        get: function () {
            return this.player ? this.player[name] : fallback;
        },
        enumerable: true
    };
}

Object.defineProperties(InnerAudioContext.prototype, {
    src: {
        get: function () {
            return this.source;
        },
        // A newer source makes the answer for an older one ignored.
        set: function (value) {
            var self = this;
            var load = ++this.loads;
            this.source = value;
            native.fs.loadFileWithSrc(String(value), {
                onSuccess: function (path) {
                    if (load === self.loads && self.player)
                        self.player.load(path);
                },
                onError: function () {
                    if (load !== self.loads)
                        return;
                    setTimeout(function () {
                        if (self.player)
                            self.player.onLoadError();
                    }, 0);
                }
            }, true);
        },
        enumerable: true
    },
    autoplay: passThrough("autoplay", false),
    loop: passThrough("loop", false),
    volume: passThrough("volume", 1),
    obeyMuteSwitch: {
        get: function () {
            return false;
        },
        set: function () {},
        enumerable: true
    },
    duration: readOnly("duration", 0),
    currentTime: readOnly("currentTime", 0),
    paused: readOnly("paused", false),
    buffered: readOnly("buffered", 0)
});

InnerAudioContext.prototype.play = function () {
    if (this.player)
        this.player.play();
};

InnerAudioContext.prototype.pause = function () {
    if (this.player)
        this.player.pause();
};

InnerAudioContext.prototype.stop = function () {
    if (this.player)
        this.player.stop();
};

InnerAudioContext.prototype.seek = function (time) {
    if (this.player)
        this.player.currentTime = time;
};

InnerAudioContext.prototype.destroy = function () {
    if (!this.player)
        return;
    this.player.destroy();
    this.player = null;
};

function handlerPair(eventName, whenOn, whenOff) {
    return {
        on: function (fn) {
            this.emitter.on(eventName, fn);
            if (whenOn)
                whenOn.call(this);
        },
        off: function (fn) {
            if (arguments.length === 0)
                this.emitter.off(eventName);
            else
                this.emitter.off(eventName, fn);
            if (whenOff)
                whenOff.call(this);
        }
    };
}

function askForTimeUpdates(on) {
    return function () {
        if (this.player)
            this.player.onSetTimeCallback(on);
    };
}

[["Canplay", "canplay"], ["Play", "play"], ["Pause", "pause"], ["Stop", "stop"], ["Ended", "end"],
    ["TimeUpdate", "timeupdate", askForTimeUpdates(true), askForTimeUpdates(false)], ["Error", "error_"],
    ["Waiting", "waiting"], ["Seeking", "seeking"], ["Seeked", "seeked"]].forEach(function (row) {
    var pair = handlerPair(row[1], row[2], row[3]);
    InnerAudioContext.prototype["on" + row[0]] = pair.on;
    InnerAudioContext.prototype["off" + row[0]] = pair.off;
});

function createInnerAudioContext() {
    return new InnerAudioContext();
}

exports.createInnerAudioContext = createInnerAudioContext;

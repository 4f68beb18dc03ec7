"use strict";
// wx.connectSocket over the runtime's vorel_native.WebSocket: the socket task
// with its ready state and events, and the wx socket functions that act on
// the current (last connected, not yet closed) socket.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var Emitter = require("./Emitter").Emitter;

var CONNECTING = 0;
var OPEN = 1;
var CLOSING = 2;
var CLOSED = 3;

var lastTaskId = 0;
var current = null;

function SocketTask(url, protocols) {
    var self = this;
    this.readyState = CONNECTING;
    this.socketTaskId = ++lastTaskId;
    this.emitter = new Emitter();
    this.closedByGame = false;
    this.closeCode = 1005;
    this.closeReason = "";
    this.socket = new native.WebSocket();
    this.socket.open(url, protocols, {
        onOpen: function () {
            self.readyState = OPEN;
            self.emitter.emit("open", {});
        },
        onMsg: function (data) {
            self.emitter.emit("message", { data: data });
        },
        onError: function () {
            self.ended();
            // An error without handlers is the game's choice, not ours to report.
            if (self.emitter.listeners("error").length > 0)
                self.emitter.emit("error", { errMsg: "" });
        },
        // The server's code and reason, or those the game closed with; a
        // connection that ended without a closing handshake gives 1006.
        onClose: function (code, reason, wasClean) {
            self.ended();
            if (!(wasClean && self.closedByGame)) {
                self.closeCode = typeof code === "number" ? code : 1006;
                self.closeReason = typeof reason === "string" ? reason : "";
            }
            self.emitter.emit("close", { code: self.closeCode, reason: self.closeReason });
        }
    });
}

SocketTask.prototype.ended = function () {
    this.readyState = CLOSED;
    if (current === this)
        current = null;
};

SocketTask.prototype.send = function (options) {
    if (this.readyState !== OPEN) {
        callbacks.fail(options, { errMsg: "SocketTask.send:fail SocketTask.readState is not OPEN" });
        return;
    }
    this.socket.send(options !== null && typeof options === "object" ? options.data : undefined);
    callbacks.success(options, "sendSocket");
};

SocketTask.prototype.close = function (options) {
    var o = options !== null && typeof options === "object" ? options : {};
    this.closedByGame = true;
    this.closeCode = o.code === undefined ? 1005 : o.code;
    this.closeReason = o.reason === undefined ? "" : o.reason;
    if (this.readyState !== CLOSED) {
        this.readyState = CLOSING;
        this.socket.close();
    }
    callbacks.success(options, "closeSocket");
};

[["Open", "open"], ["Close", "close"], ["Error", "error"], ["Message", "message"]].forEach(function (row) {
    SocketTask.prototype["on" + row[0]] = function (fn) {
        this.emitter.on(row[1], fn);
    };
});

function connectSocket(options) {
    if (!callbacks.checkString(options, "url", "connectSocket"))
        return undefined;
    var protocols = Array.isArray(options.protocols) ? options.protocols.join(",") : "";
    var task = new SocketTask(options.url, protocols);
    current = task;
    callbacks.success(options, { errMsg: "connectSocket:ok", socketTaskId: task.socketTaskId });
    return task;
}

function onCurrent(method) {
    return function (argument) {
        if (current !== null)
            current[method](argument);
    };
}

exports.connectSocket = connectSocket;
exports.closeSocket = onCurrent("close");
exports.sendSocketMessage = onCurrent("send");
exports.onSocketOpen = onCurrent("onOpen");
exports.onSocketError = onCurrent("onError");
exports.onSocketMessage = onCurrent("onMessage");
exports.onSocketClose = onCurrent("onClose");

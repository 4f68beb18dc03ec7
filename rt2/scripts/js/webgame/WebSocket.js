"use strict";
// The page's WebSocket over vorel_native.WebSocket: the native socket's
// "onOpen", "onMsg", "onError" and "onClose" become the page's "open",
// "message", "error" and "close" events.
var native = require("../common/Native");
var events = require("./EventTarget");

var states = { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 };

// The native socket's handler. It holds the page socket, and the native
// socket holds it until its close: like a browser's, a connected socket lives
// on while only its own handlers refer to it.
function makeHandler(socket) {
    return {
        onOpen: function () {
            socket.$state = states.OPEN;
            events.fire(socket, new events.Event("open"));
        },
        onMsg: function (data) {
            events.fire(socket, new events.Event("message", { data: data, origin: "local", ports: -1, source: socket }));
        },
        onError: function () {
            socket.$state = states.CLOSED;
            events.fire(socket, new events.Event("error"));
        },
        onClose: function () {
            socket.$native = null;
            socket.$state = states.CLOSED;
            var code = socket.$closeCode !== undefined ? socket.$closeCode : 1005;
            var reason = socket.$closeReason !== undefined ? socket.$closeReason : "";
            events.fire(socket, new events.Event("close", { code: code, reason: reason }));
            // Every listener has heard the close; the table goes with it.
            events.releaseListeners(socket);
        }
    };
}

function protocolText(protocols) {
    if (Array.isArray(protocols))
        return protocols.join(",");
    return protocols === undefined || protocols === null ? "" : String(protocols);
}

function WebSocket(url, protocols) {
    this.url = String(url);
    this.binaryType = "arraybuffer";
    this.$state = states.CONNECTING;
    this.$closeCode = undefined;
    this.$closeReason = undefined;
    this.$native = new native.WebSocket();
    this.$native.open(this.url, protocolText(protocols), makeHandler(this));
}
WebSocket.prototype = Object.create(events.prototype);
WebSocket.prototype.constructor = WebSocket;
Object.keys(states).forEach(function (name) {
    WebSocket[name] = states[name];
    WebSocket.prototype[name] = states[name];
});

Object.defineProperty(WebSocket.prototype, "readyState", {
    get: function () {
        return this.$native === null ? states.CLOSED : this.$state;
    },
    configurable: true
});

// Text goes as a text message, an ArrayBuffer or view as the bytes it covers.
WebSocket.prototype.send = function (data) {
    if (this.$native === null)
        return;
    if (data instanceof DataView)
        data = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    this.$native.send(data);
};

WebSocket.prototype.close = function (code, reason) {
    if (this.$native === null)
        return;
    this.$closeCode = code;
    this.$closeReason = reason;
    if (this.$state < states.CLOSING)
        this.$state = states.CLOSING;
    this.$native.close();
};

function install(window) {
    window.WebSocket = WebSocket;
}

exports.WebSocket = WebSocket;
exports.install = install;

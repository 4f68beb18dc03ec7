"use strict";
// The page's WebSocket over vorel_native.WebSocket: the native socket's
// "onOpen", "onMsg", "onError" and "onClose" become the page's "open",
// "message", "error" and "close" events. The close event carries the code and
// reason of the server's close frame (those the page gave when it closed the
// socket itself) and wasClean; a connection that ended without a closing
// handshake closes with 1006 and wasClean false.
var native = require("../common/Native");
var events = require("./EventTarget");

var states = { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 };

// The native socket's handler. The native socket keeps it until the close; it
// reaches the page's socket through a weak reference, made strong once the
// page listens to the socket (keepAlive): as in a browser, a connected socket
// with listeners lives on while only they refer to it, and one without any
// may be collected, which closes its connection.
function makeHandler(socket) {
    var weak = new WeakRef(socket);
    var handler = {
        socket: null,
        onOpen: function () {
            var s = weak.deref();
            if (s === undefined)
                return;
            s.$state = states.OPEN;
            events.fire(s, new events.Event("open"));
        },
        onMsg: function (data) {
            var s = weak.deref();
            if (s !== undefined)
                events.fire(s, new events.Event("message", { data: data, origin: "local", ports: -1, source: s }));
        },
        onError: function () {
            var s = weak.deref();
            if (s === undefined)
                return;
            s.$state = states.CLOSED;
            events.fire(s, new events.Event("error"));
        },
        onClose: function (code, reason, wasClean) {
            handler.socket = null;
            var s = weak.deref();
            if (s === undefined)
                return;
            s.$native = null;
            s.$state = states.CLOSED;
            if (wasClean && s.$closedByPage) {
                code = s.$closeCode !== undefined ? s.$closeCode : 1005;
                reason = s.$closeReason !== undefined ? String(s.$closeReason) : "";
            }
            events.fire(s, new events.Event("close", {
                code: typeof code === "number" ? code : 1006,
                reason: typeof reason === "string" ? reason : "",
                wasClean: wasClean === true
            }));
            // Every listener has heard the close; the table goes with it.
            events.releaseListeners(s);
        }
    };
    return handler;
}

function keepAlive(socket) {
    if (socket.$native !== null)
        socket.$handler.socket = socket;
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
    this.$closedByPage = false;
    this.$closeCode = undefined;
    this.$closeReason = undefined;
    this.$on = {};
    this.$handler = makeHandler(this);
    this.$native = new native.WebSocket();
    this.$native.open(this.url, protocolText(protocols), this.$handler);
}
WebSocket.prototype = Object.create(events.prototype);
WebSocket.prototype.constructor = WebSocket;
Object.keys(states).forEach(function (name) {
    WebSocket[name] = states[name];
    WebSocket.prototype[name] = states[name];
});

["open", "message", "error", "close"].forEach(function (type) {
    Object.defineProperty(WebSocket.prototype, "on" + type, {
        get: function () {
            var handler = this.$on[type];
            return handler === undefined ? null : handler;
        },
        set: function (handler) {
            this.$on[type] = handler;
            if (typeof handler === "function")
                keepAlive(this);
        },
        configurable: true
    });
});

WebSocket.prototype.addEventListener = function (type, listener) {
    events.addEventListener.call(this, type, listener);
    keepAlive(this);
};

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
    this.$closedByPage = true;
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

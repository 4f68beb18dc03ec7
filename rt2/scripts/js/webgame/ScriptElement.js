"use strict";
// A script element appended by the game loads and runs its source, or runs
// its text, and then fires "load" (or "error").
var native = require("../common/Native");
var events = require("./EventTarget");
var download = require("./Download");

function loadSource(element, src) {
    download.download(src, function (status, requestUrl) {
        if (status === 200) {
            native.require(requestUrl);
            events.fire(element, new events.Event("load"), false);
        } else {
            events.fire(element, new events.Event("error"), false);
        }
    }, function () {
        events.fire(element, new events.Event("error"), false);
    });
}

function runText(element, text) {
    native.requireSource(String(text), "index");
    events.fireDeferred(element, new events.Event("load"), false);
}

function present(value) {
    return value !== undefined && value !== null && value !== "";
}

function onAddToDocument() {
    var src = present(this.src) ? this.src : this.getAttribute("src");
    if (present(src)) {
        loadSource(this, String(src));
        return;
    }
    var text = present(this.text) ? this.text : this.getAttribute("text");
    if (present(text)) {
        runText(this, text);
        return;
    }
    // Neither yet: the first of them the game sets starts the load.
    var element = this;
    var stored = { src: undefined, innerHTML: undefined };
    Object.defineProperty(this, "src", {
        get: function () {
            return stored.src;
        },
        set: function (value) {
            stored.src = value;
            loadSource(element, String(value));
        },
        configurable: true
    });
    Object.defineProperty(this, "innerHTML", {
        get: function () {
            return stored.innerHTML;
        },
        set: function (value) {
            stored.innerHTML = value;
            runText(element, value);
        },
        configurable: true
    });
}

function install() {
    if (native.HTMLScriptElement)
        native.HTMLScriptElement.prototype.onAddToDocument = onAddToDocument;
}

exports.install = install;

"use strict";
// An anchor's synthetic click saves its target: a game's "download" link.
var native = require("../common/Native");
var events = require("./EventTarget");

function install() {
    var anchor = native.HTMLAnchorElement;
    if (!anchor)
        return;
    anchor.prototype.dispatchEvent = function (event) {
        if (event && event.type === "MouseEvents") {
            native.saveToFile(this.download, this.href);
            return true;
        }
        events.fire(this, event, false);
        return true;
    };
    Object.defineProperty(anchor.prototype, "pathname", { value: "", writable: true, configurable: true });
}

exports.install = install;

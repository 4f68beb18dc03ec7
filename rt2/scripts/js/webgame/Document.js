"use strict";
// window.document over the runtime's native document: every element it hands
// out gets a style object, new elements their browser set-up, and the page's
// load events come from vorel_native.onHtmlLoaded.
var native = require("../common/Native");
var events = require("./EventTarget");
var style = require("./Style");
var canvasElement = require("../common/CanvasElement");

function withStyle(element) {
    if (element !== null && typeof element === "object" && native.HTMLElement && element instanceof native.HTMLElement)
        style.styleOf(element);
    return element;
}

function item(index) {
    var element = this[index];
    return element === undefined ? null : element;
}

// The native answer as an array whose elements have styles and which also
// answers item(i).
function elementList(array) {
    var list = Array.isArray(array) ? array : [];
    // The native queries answer elements only.
    for (var i = 0; i < list.length; ++i)
        style.ensureStyle(list[i]);
    Object.defineProperty(list, "item", { value: item });
    return list;
}

// The page's <html> element as document.documentElement: it has a style, and
// its client size is the window's inner size, which is what scripts reading
// it for the viewport expect. The canvas shim assigns a parent's client size,
// so the setters take and drop the value instead of throwing.
function makeRootElement(element, window) {
    style.ensureStyle(element);
    ["clientWidth", "clientHeight"].forEach(function (name, index) {
        Object.defineProperty(element, name, {
            get: function () {
                return index === 0 ? window.innerWidth : window.innerHeight;
            },
            set: function () {},
            enumerable: true,
            configurable: true
        });
    });
    return element;
}

function Document(nativeDocument, window) {
    var readyState = "loading";
    var head = null, body = null, root = null;
    var self = this;
    this.visibilityState = "visible";
    this.hidden = false;
    this.style = new style.Style(null);
    this.cookie = "";
    Object.defineProperties(this, {
        readyState: {
            get: function () {
                return readyState;
            },
            set: function (value) {
                if (value === readyState)
                    return;
                readyState = value;
                events.fire(self, new events.Event("readystatechange"), false);
            },
            enumerable: true
        },
        // The parent of head (or body): the tree's root, which no query reaches.
        documentElement: {
            get: function () {
                if (root === null) {
                    var inside = self.head || self.body;
                    var parent = inside ? inside.parentNode : null;
                    if (parent !== null && parent !== undefined)
                        root = makeRootElement(parent, window);
                }
                return root;
            },
            enumerable: true
        },
        head: {
            get: function () {
                return head || (head = self.getElementsByTagName("head")[0] || null);
            },
            enumerable: true
        },
        body: {
            get: function () {
                return body || (body = self.getElementsByTagName("body")[0] || null);
            },
            enumerable: true
        },
        URL: {
            get: function () {
                return window.location ? window.location.href : "";
            },
            enumerable: true
        },
        // The game's location once launch has set it.
        location: {
            get: function () {
                return window.location;
            },
            enumerable: true
        },
        scripts: {
            get: function () {
                return self.getElementsByTagName("script");
            },
            enumerable: true
        }
    });
    ["getElementsByTagName", "getElementsByName", "getElementsByClassName", "querySelectorAll"].forEach(function (name) {
        self[name] = function (text) {
            return elementList(nativeDocument[name](String(text)));
        };
    });
    this.getElementById = function (id) {
        return withStyle(nativeDocument.getElementById(String(id)));
    };
    this.querySelector = function (selector) {
        var element = withStyle(nativeDocument.querySelector(String(selector)));
        if (element && native.HTMLCanvasElement && element instanceof native.HTMLCanvasElement
            && canvasElement.contextOf(element) === null && typeof element.nativeDomInit === "function")
            element.nativeDomInit();
        return element;
    };
    this.write = function (text) {
        if (text !== undefined && text !== null && String(text) !== "")
            nativeDocument.write(String(text));
    };
    this.createElement = function (name) {
        var element = withStyle(nativeDocument.createElement(String(name).toLowerCase()));
        if (element && typeof element.nativeDomInit === "function")
            element.nativeDomInit();
        return element;
    };
    this.createElementNS = function (namespace, name) {
        return self.createElement(name);
    };
    this.createEvent = function (kind) {
        return String(kind).toLowerCase() === "customevent" ? new events.CustomEvent("") : new events.Event("");
    };
}

function installNodeExtensions() {
    if (native.Node) {
        Object.setPrototypeOf(native.Node.prototype, events.prototype);
        native.Node.prototype.hasAttribute = function (name) {
            return this.getAttribute(name) !== null;
        };
    }
    if (native.HTMLElement) {
        native.HTMLElement.prototype.scrollIntoView = function () {};
        native.HTMLElement.prototype.scrollIntoViewIfNeeded = function () {};
    }
}

function install(window) {
    installNodeExtensions();
    if (!native.DomParser || typeof native.DomParser.getElementsByTagName !== "function")
        return;
    var proto = native.Node ? native.Node.prototype : events.prototype;
    Document.prototype = Object.create(proto);
    Document.prototype.constructor = Document;
    var document = new Document(native.DomParser, window);
    window.document = document;
    native.onHtmlLoaded = function () {
        console.log("onHtmlLoaded");
        document.readyState = "interactive";
        events.fire(document, new events.Event("DOMContentLoaded"), true);
        events.fire(window, new events.Event("DOMContentLoaded"), true);
        document.readyState = "complete";
        events.fire(window, new events.Event("load"), false);
    };
}

exports.install = install;

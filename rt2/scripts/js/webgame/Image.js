"use strict";
// The page's Image (also HTMLImageElement) over vorel_native.Image, and
// ImageData. A URL source is downloaded through the HTTP cache and the native
// image loads the cached file; a data URL is decoded from its text.
var native = require("../common/Native");
var events = require("./EventTarget");
var download = require("./Download");
var timers = require("../common/Timers");

// Images waiting on a download: {url -> [image, ...]}. A second image with
// the same source joins the list instead of downloading again.
var downloading = Object.create(null);

function fireError(image) {
    events.fire(image, new events.Event("error"));
}

function loadFromUrl(image, url) {
    var waiting = downloading[url];
    if (waiting !== undefined) {
        if (waiting.indexOf(image) < 0)
            waiting.push(image);
        return;
    }
    waiting = downloading[url] = [image];
    // An image whose source changed meanwhile waits for its new source only.
    var current = function (each) {
        return String(each.$src) === url;
    };
    download.download(url, function (status, requestUrl, localPath) {
        delete downloading[url];
        waiting.filter(current).forEach(function (each) {
            if (status === 200)
                each.nativeImage.loadByPath(localPath);
            else
                fireError(each);
        });
    }, function () {
        delete downloading[url];
        waiting.filter(current).forEach(fireError);
    });
}

// A Blob-like source ({data, type}) becomes a data URL through the game
// engine's encoder; without the engine there is none, and the load fails.
function loadFromBytes(image, source) {
    var engine = global.vorel;
    if (!engine || !engine.Base64Util || typeof engine.Base64Util.encode !== "function") {
        console.log("!!!load base64 unimplemented!!!");
        timers.setTimeout(function () {
            fireError(image);
        }, 0);
        return;
    }
    var type = source.type ? String(source.type) : "image/png";
    image.nativeImage.loadByBase64("data:" + type + ";base64," + engine.Base64Util.encode(source.data));
}

function HTMLImageElement() {
    var self = this;
    var nativeImage = new native.Image();
    nativeImage.onload = function () {
        self.complete = true;
        events.fire(self, new events.Event("load"));
    };
    nativeImage.onerror = function () {
        fireError(self);
    };
    this.complete = false;
    this.style = {};
    this.nativeImage = nativeImage;
    this.$nrImageId = nativeImage.imageId;
    this.$src = "";
}
HTMLImageElement.prototype = Object.create(events.prototype);
HTMLImageElement.prototype.constructor = HTMLImageElement;

Object.defineProperty(HTMLImageElement.prototype, "src", {
    get: function () {
        return this.$src;
    },
    set: function (value) {
        if (value === undefined || value === null || value === "")
            return;
        this.complete = false;
        this.$src = value;
        if (typeof value === "string" || value instanceof String) {
            var text = String(value);
            if (text.indexOf("base64,") >= 0)
                this.nativeImage.loadByBase64(text);
            else
                loadFromUrl(this, text);
        } else if (typeof value === "object" && value.data !== undefined && value.type !== undefined) {
            loadFromBytes(this, value);
        }
    },
    configurable: true
});

["width", "height"].forEach(function (name) {
    Object.defineProperty(HTMLImageElement.prototype, name, {
        get: function () {
            return this.nativeImage[name];
        },
        // The size is the picture's own; a page's display size changes nothing.
        set: function () {},
        configurable: true
    });
});

HTMLImageElement.prototype.setAttribute = function () {};

function ImageData(width, height) {
    this.width = width;
    this.height = height;
    this.data = new Uint8ClampedArray(width * height * 4);
}

function install(window) {
    window.HTMLImageElement = HTMLImageElement;
    window.Image = HTMLImageElement;
    window.ImageData = ImageData;
}

exports.HTMLImageElement = HTMLImageElement;
exports.ImageData = ImageData;
exports.install = install;

"use strict";
// Entry of the window/document shim: evaluated in runtime modes 0 and 2. The
// script global becomes the page's window.
var native = require("../common/Native");
var sharedServices = require("../common/SharedServices");
var events = require("./EventTarget");
var window_ = require("./Window");
var document_ = require("./Document");
var scriptElement = require("./ScriptElement");
var anchorElement = require("./AnchorElement");
var inputElement = require("./InputElement");
var videoElement = require("./VideoElement");
var pageCanvas = require("./PageCanvas");
var touchDispatcher = require("./TouchDispatcher");
var externalInterface = require("./ExternalInterface");
var location = require("./Location");
var audio = require("./Audio");
var blob = require("./Blob");
var storage = require("./Storage");
var xmlHttpRequest = require("./XMLHttpRequest");
var webSocket = require("./WebSocket");
var image = require("./Image");
var indexedDB = require("./IndexedDB");
var nativeRenderModule = require("./NativeRender");

var window = global;

["Node", "Text", "HTMLElement", "HTMLAnchorElement", "HTMLCanvasElement", "HTMLVideoElement", "HTMLInputElement",
    "HTMLTextAreaElement", "HTMLScriptElement"].forEach(function (name) {
    if (native[name] !== undefined)
        window[name] = native[name];
});

window_.install(window);
document_.install(window);
scriptElement.install();
anchorElement.install();
inputElement.install();
videoElement.install();
pageCanvas.install(window);
touchDispatcher.install();
audio.install(window);
blob.install(window);
storage.install(window);
xmlHttpRequest.install(window);
webSocket.install(window);
window.Event = events.Event;
window.CustomEvent = events.CustomEvent;
image.install(window);
indexedDB.install(window);
sharedServices.install(window);
externalInterface.install(window);
if (global.nativeRender)
    nativeRenderModule.install();
window.window = window;

native.launch = function (url) {
    window.location = new location.Location(url);
};

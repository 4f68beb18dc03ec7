"use strict";
// The installer of the canvas, 2D and WebGL script layer: the canvas element,
// the two context faces, the font mapping, and the GL command batch writer
// when vorel_native.nativeGLBatch is set.
var native = require("./Native");
var animationFrames = require("./AnimationFrames");
var canvasElement = require("./CanvasElement");
var canvas2D = require("./Canvas2D");
var canvasFont = require("./CanvasFont");
var webGLContext = require("./WebGLContext");
var writer = require("./GLBatchWriter");
var batchedWebGL = require("./GLBatchWebGL");
var batched2D = require("./GLBatch2D");

function install(target) {
    var batched = native.nativeGLBatch === true && native.GLBatch !== undefined;
    canvasFont.install(target);
    webGLContext.install(target, batched);
    if (!batched) {
        canvas2D.install(target);
        canvasElement.install(null, null);
        return;
    }
    writer.start();
    if (native.WebGLRenderingContext)
        batchedWebGL.install(native.WebGLRenderingContext.prototype);
    // The 2D face goes over the batched methods, so that its save and restore
    // wrap the batched ones.
    if (native.CanvasRenderingContext2D)
        batched2D.install(native.CanvasRenderingContext2D.prototype);
    canvas2D.install(target);
    canvasElement.install(function (context) {
        context.nid = writer.contextBatchId(context);
    }, writer.flush);
    animationFrames.setEndOfTick(writer.flush);
}

exports.install = install;

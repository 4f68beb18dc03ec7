"use strict";
// Touches and clicks of the screen go to the canvases that listen for them,
// through vorel_native.onTouch.
var native = require("../common/Native");
var events = require("./EventTarget");

var types = ["touchstart", "touchend", "touchmove", "touchcancel"];
// Per type, the canvases that listen for it, in registration order; each
// canvas once, so that every listener runs once per event.
var tables = { touchstart: [], touchend: [], touchmove: [], touchcancel: [], click: [] };
var activeCount = 0;
var recorded = new Map();

function isRecordedType(type) {
    return Object.prototype.hasOwnProperty.call(tables, type);
}

function register(canvas, type) {
    if (isRecordedType(type) && tables[type].indexOf(canvas) < 0)
        tables[type].push(canvas);
}

// Takes the canvas off once it has no listener of the type left.
function unregister(canvas, type) {
    if (!isRecordedType(type) || events.hasListener(canvas, type))
        return;
    var index = tables[type].indexOf(canvas);
    if (index >= 0)
        tables[type].splice(index, 1);
}

function dispatch(type, event) {
    var canvases = tables[type].slice();
    for (var i = 0; i < canvases.length; ++i)
        events.fire(canvases[i], event, false);
    return canvases.length;
}

function copyTouch(touch) {
    return Object.assign({}, touch);
}

function onTouch(kind, ids, xs, ys) {
    var x0 = xs.length > 0 ? xs[0] : 0;
    var y0 = ys.length > 0 ? ys[0] : 0;
    if (kind === 4) {
        return dispatch("click",
            new events.Event("click", { x: x0, clientX: x0, pageX: x0, y: y0, clientY: y0, pageY: y0 }));
    }
    var type = types[kind];
    if (type === undefined)
        return 0;
    var changed = [];
    for (var i = 0; i < ids.length; ++i) {
        var touch = {
            identifier: ids[i],
            screenX: xs[i],
            screenY: ys[i],
            clientX: xs[i],
            clientY: ys[i],
            pageX: xs[i],
            pageY: ys[i],
            radiusX: 2,
            radiusY: 2,
            rotationAngle: 0,
            force: 1
        };
        changed.push(touch);
        if (kind === 0) {
            activeCount += 1;
            recorded.set(touch.identifier, touch);
        } else if (kind === 2) {
            recorded.set(touch.identifier, touch);
        } else {
            // An end the runtime never started a touch for leaves the count at 0.
            activeCount = Math.max(0, activeCount - 1);
            recorded.delete(touch.identifier);
        }
    }
    var touches = [];
    if (activeCount === 0)
        recorded.clear();
    else
        recorded.forEach(function (touch) {
            touches.push(copyTouch(touch));
        });
    return dispatch(type, new events.Event(type, {
        touches: touches,
        targetTouches: touches,
        changedTouches: changed,
        pageX: x0,
        pageY: y0
    }));
}

function install() {
    native.onTouch = onTouch;
}

exports.install = install;
exports.register = register;
exports.unregister = unregister;

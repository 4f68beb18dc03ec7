"use strict";
// requestAnimationFrame over the runtime's tick: vorel_native.onTick runs the
// callbacks that were pending when the tick began; callbacks they request wait
// for the next tick.
var pending = [];
var lastId = 0;

function requestAnimationFrame(callback) {
    var id = ++lastId;
    pending.push({ id: id, callback: callback });
    return id;
}

function cancelAnimationFrame(id) {
    for (var i = 0; i < pending.length; ++i) {
        if (pending[i].id === id) {
            pending.splice(i, 1);
            return;
        }
    }
}

// A callback that throws does not cost the later ones their frame: they all
// run, and the first exception then goes on to the runtime's error report.
function runCallbacks(due, time) {
    var failed = false;
    var failure;
    for (var i = 0; i < due.length; ++i) {
        try {
            due[i].callback(time);
        } catch (error) {
            if (!failed) {
                failed = true;
                failure = error;
            }
        }
    }
    if (failed)
        throw failure;
}

// Runs at the end of every tick, also when a callback threw: the canvas
// layer's GL command batch flush.
var endOfTick = null;

function setEndOfTick(callback) {
    endOfTick = callback;
}

// vorel_native.onTick(time): true when any callback was due.
function onTick(time) {
    var due = pending;
    try {
        if (due.length === 0)
            return false;
        pending = [];
        runCallbacks(due, time);
        return true;
    } finally {
        if (endOfTick !== null)
            endOfTick();
    }
}

exports.requestAnimationFrame = requestAnimationFrame;
exports.cancelAnimationFrame = cancelAnimationFrame;
exports.onTick = onTick;
exports.setEndOfTick = setEndOfTick;

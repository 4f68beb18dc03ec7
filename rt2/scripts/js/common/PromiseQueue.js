"use strict";
// The queue through which promises run their settlement callbacks: the first
// entry in an empty queue schedules one flush with setTimeout(flush, 1), so
// that callbacks run inside the runtime's tick, and the flush runs every entry
// in order, those added while it runs included.
//
// A queue of 1,000 fixed slots would lose callbacks once more than 500 wait
// for one flush, leaving their promises pending for ever; this one grows.
// Pinned by PromiseShim.ManySettlementsInOneFlushAllRun.
var timers = require("./Timers");

var queue = [];
var length = 0;

function flush() {
    for (var i = 0; i < length; i += 2) {
        var callback = queue[i];
        var argument = queue[i + 1];
        queue[i] = undefined;
        queue[i + 1] = undefined;
        callback(argument);
    }
    length = 0;
    queue.length = 0;
}

// REQUIRES: callback never throws (the promise code catches what it calls).
function asap(callback, argument) {
    queue[length] = callback;
    queue[length + 1] = argument;
    length += 2;
    if (length === 2)
        timers.setTimeout(flush, 1);
}

exports.asap = asap;

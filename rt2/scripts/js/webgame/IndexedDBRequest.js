"use strict";
// Requests of the page's indexedDB: the object every operation returns, its
// outcome events, the error records, and the transactions' count of requests
// still waiting for an answer.
var events = require("./EventTarget");
var asap = require("../common/PromiseQueue").asap;
var timers = require("../common/Timers");

function IDBRequest(source, transaction) {
    this.onsuccess = null;
    this.onerror = null;
    this.error = null;
    this.result = undefined;
    this.source = source;
    this.readyState = "pending";
    this.transaction = transaction;
    if (transaction)
        transaction.$requestStarted();
}
IDBRequest.prototype = Object.create(events.prototype);
IDBRequest.prototype.constructor = IDBRequest;

// {code, message, name}; the native side answers false or a negative code,
// which the record gives as 0.
function errorRecord(code, name, message) {
    var number = Number(code);
    return { code: number > 0 ? number : 0, message: message, name: name };
}

function finish(request, type) {
    request.readyState = "done";
    events.fire(request, new events.Event(type));
    if (request.transaction)
        request.transaction.$requestFinished();
}

function succeed(request, result) {
    request.result = result;
    finish(request, "success");
}

function fail(request, error) {
    request.error = error;
    finish(request, "error");
}

// Runs `step` after the current script, before the next frame; a page
// handler's exception is reported as an uncaught one on a timer.
function soon(step) {
    asap(function () {
        try {
            step();
        } catch (e) {
            timers.setTimeout(function () {
                throw e;
            }, 0);
        }
    });
}

// The object the native store functions answer: "onSuccess" with the answer
// text (made into the result by `convert`), "onError" with false.
function nativeAnswer(request, operation, convert) {
    return {
        onSuccess: function (answer) {
            var result;
            try {
                result = convert(answer);
            } catch (e) {
                fail(request, errorRecord(0, "DataError", operation + ": unreadable answer"));
                return;
            }
            succeed(request, result);
        },
        onError: function (code) {
            fail(request, errorRecord(code, "UnknownError", operation + " failed"));
        }
    };
}

exports.IDBRequest = IDBRequest;
exports.errorRecord = errorRecord;
exports.succeed = succeed;
exports.fail = fail;
exports.soon = soon;
exports.nativeAnswer = nativeAnswer;

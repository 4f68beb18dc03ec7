"use strict";
// The calling conventions of the options-object functions: success, fail and
// complete with an errMsg, at once or deferred, and the argument checks that
// report through fail.
function withMessage(result, api, suffix) {
    if (typeof result === "string")
        return { errMsg: result + ":" + suffix };
    if (result === null || typeof result !== "object")
        result = {};
    if (result.errMsg === undefined)
        result.errMsg = api ? api + ":" + suffix : suffix;
    return result;
}

function call(options, name, result) {
    if (options !== null && typeof options === "object" && typeof options[name] === "function")
        options[name](result);
}

function success(options, result, api) {
    var answer = withMessage(result, api, "ok");
    call(options, "success", answer);
    call(options, "complete", answer);
}

function fail(options, result, api) {
    var answer = withMessage(result, api, "fail");
    call(options, "fail", answer);
    call(options, "complete", answer);
}

function hasCallbacks(options, first) {
    return options !== null && typeof options === "object"
        && (typeof options[first] === "function" || typeof options.complete === "function");
}

function deferredSuccess(options, result, api) {
    if (hasCallbacks(options, "success"))
        setTimeout(function () {
            success(options, result, api);
        }, 0);
}

function deferredFail(options, result, api) {
    if (hasCallbacks(options, "fail"))
        setTimeout(function () {
            fail(options, result, api);
        }, 0);
}

// A failure result whose errMsg names the API and the reason.
function failure(api, reason) {
    return { errMsg: (api ? api + ":fail " : "fail ") + reason };
}

function typeName(value) {
    if (value === null)
        return "Null";
    var type = typeof value;
    return type.charAt(0).toUpperCase() + type.slice(1);
}

// True when options[name] is a string; else fails `options` and gives false.
function checkString(options, name, api) {
    var value = options === null || typeof options !== "object" ? undefined : options[name];
    if (typeof value === "string")
        return true;
    fail(options, failure(api, "parameter." + name + " should be String instead of " + typeName(value)), api);
    return false;
}

// True when `value` is an object; else fails `options` and gives false.
function checkObject(options, value, name, api) {
    if (value !== null && typeof value === "object")
        return true;
    fail(options, failure(api, "parameter." + name + " should be Object instead of " + typeName(value)), api);
    return false;
}

exports.success = success;
exports.fail = fail;
exports.deferredSuccess = deferredSuccess;
exports.deferredFail = deferredFail;
exports.failure = failure;
exports.checkString = checkString;
exports.checkObject = checkObject;
exports.typeName = typeName;

"use strict";
// wx.request over vorel_native.httpRequest: the body and header encodings, the
// GET query, the JSON answer, and the request task with abort() and the
// header events.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var Emitter = require("./Emitter").Emitter;

// A long time-out: the game decides when it has waited long enough.
var requestTimeout = 1000000;

function formEncode(data) {
    return Object.keys(data).map(function (key) {
        return encodeURIComponent(key) + "=" + encodeURIComponent(data[key]);
    }).join("&");
}

function headerNamed(header, name) {
    if (header === null || typeof header !== "object")
        return undefined;
    for (var key in header) {
        if (key.toLowerCase() === name)
            return header[key];
    }
    return undefined;
}

// Each header value as its own text. Before: a value that was empty, zero or
// false went out as "[object undefined]". Now "", 0 and false go out as "",
// "0" and "false", and undefined or null values are left out.
// Pinned by MiniGameRequest.HeaderValuesGoOutAsTheirText.
function headerText(header) {
    var out = {};
    if (header !== null && typeof header === "object") {
        for (var key in header) {
            var value = header[key];
            if (value === undefined || value === null)
                continue;
            out[key] = String(value);
            if (key.toLowerCase() === "content-type")
                out["content-type"] = out[key];
        }
    }
    try {
        return JSON.stringify(out);
    } catch (e) {
        console.error("parse header failed");
        return "";
    }
}

function requestBody(data, method, header) {
    if (typeof data === "string" || data instanceof ArrayBuffer)
        return data;
    if (ArrayBuffer.isView(data))
        return data instanceof DataView ? new Uint8Array(data.buffer, data.byteOffset, data.byteLength) : data;
    if (data !== null && typeof data === "object") {
        var type = headerNamed(header, "content-type");
        if (method === "POST" && !(typeof type === "string" && type.toLowerCase() === "application/x-www-form-urlencoded"))
            return JSON.stringify(data);
        return formEncode(data);
    }
    return data === undefined || data === null ? "" : String(data);
}

function withQuery(url, query) {
    if (query === "")
        return url;
    return url + (url.indexOf("?") > 0 ? "&" : "?") + query;
}

function parseHeaders(json) {
    try {
        var parsed = JSON.parse(json);
        return parsed !== null && typeof parsed === "object" ? parsed : {};
    } catch (e) {
        return {};
    }
}

function RequestTask(emitter) {
    this.taskId = -1;
    this.emitter = emitter;
}

RequestTask.prototype.abort = function () {
    if (this.taskId >= 0)
        native.abortNetworkTask(this.taskId);
};

RequestTask.prototype.onHeadersReceived = function (fn) {
    this.emitter.on("header", fn);
};

RequestTask.prototype.offHeadersReceived = function (fn) {
    if (arguments.length === 0)
        this.emitter.off("header");
    else
        this.emitter.off("header", fn);
};

function request(options) {
    if (options === null || typeof options !== "object" || !options.url)
        return undefined;
    var url = String(options.url);
    var method = options.method === undefined ? "GET" : String(options.method).toUpperCase();
    var dataType = options.dataType === undefined ? "json" : options.dataType;
    var binary = options.responseType === "arraybuffer";
    var body = requestBody(options.data, method, options.header);
    if (method === "GET") {
        if (typeof body === "string")
            url = withQuery(url, body);
        body = "";
    }
    var emitter = new Emitter();
    var task = new RequestTask(emitter);
    var statusCode = 0;
    var header = {};
    // Unknown until a content type arrives: only a type other than JSON
    // keeps the answer from being parsed.
    var isJson;
    var listener = {
        onHeader: function (json, status) {
            statusCode = status;
            header = parseHeaders(json);
            var type = headerNamed(header, "content-type");
            if (type !== undefined)
                isJson = String(type).indexOf("application/json") >= 0;
            emitter.emit("header", { header: header, cookies: [] });
        },
        onSuccess: function (responseUrl, data) {
            // Before: an answer to parse as JSON that did not parse threw out of
            // this handler, and the request ended with neither success nor
            // fail. Now it succeeds with the text, as a non-JSON answer does.
            // Pinned by MiniGameRequest.AnswerThatIsNotJsonSucceedsWithItsText.
            if (!binary && dataType === "json" && typeof data === "string" && data !== "" && isJson !== false) {
                try {
                    data = JSON.parse(data);
                } catch (e) {
                    console.warn("request: the answer of " + url + " is not JSON");
                }
            }
            callbacks.success(options, { data: data, statusCode: statusCode, header: header }, "request");
        },
        onError: function (message) {
            callbacks.fail(options, { errMsg: message }, "request");
        },
        onTimeout: function () {
            callbacks.fail(options, {}, "request");
        },
        onAbort: function () {
            callbacks.fail(options, { errMsg: "request:fail abort" }, "request");
        }
    };
    task.taskId = native.httpRequest(url, method, headerText(options.header), body, binary, listener,
        requestTimeout);
    return task;
}

exports.request = request;
exports.headerText = headerText;

"use strict";
// The page's XMLHttpRequest over vorel_native.loadResource (asynchronous),
// loadResourceSync (synchronous) and readResource, which reads the answer from
// the HTTP cache's local file.
var native = require("../common/Native");
var events = require("./EventTarget");
var blob = require("./Blob");

// Asynchronous downloads in flight: {url -> [request, ...]}. A later GET of
// the same URL joins the list instead of downloading again.
var inFlight = Object.create(null);

var states = { UNSENT: 0, OPENED: 1, HEADERS_RECEIVED: 2, LOADING: 3, DONE: 4 };

// The reason phrases of the statuses a game server answers with; the
// transport does not keep the server's own.
var reasonPhrases = {
    200: "OK", 201: "Created", 202: "Accepted", 204: "No Content", 206: "Partial Content",
    301: "Moved Permanently", 302: "Found", 303: "See Other", 304: "Not Modified", 307: "Temporary Redirect",
    308: "Permanent Redirect", 400: "Bad Request", 401: "Unauthorized", 403: "Forbidden", 404: "Not Found",
    405: "Method Not Allowed", 408: "Request Timeout", 409: "Conflict", 410: "Gone", 413: "Payload Too Large",
    429: "Too Many Requests", 500: "Internal Server Error", 501: "Not Implemented", 502: "Bad Gateway",
    503: "Service Unavailable", 504: "Gateway Timeout"
};

function XMLHttpRequest() {
    this.response = null;
    this.responseText = "";
    this.status = 0;
    this.statusText = "";
    this.readyState = 0;
    this.timeout = 0;
    this.responseType = "";
    this.withCredentials = undefined;
    this.upload = {};
    this.$requestHeaders = null;
    this.$method = "get";
    this.$url = "";
    this.$async = true;
    this.$responseHeaders = {};
    this.$aborted = false;
}
XMLHttpRequest.prototype = Object.create(events.prototype);
XMLHttpRequest.prototype.constructor = XMLHttpRequest;
Object.keys(states).forEach(function (name) {
    XMLHttpRequest[name] = states[name];
    XMLHttpRequest.prototype[name] = states[name];
});

function setState(request, state) {
    request.readyState = state;
    events.fire(request, new events.Event("readystatechange"));
}

function setStatus(request, status) {
    request.status = status;
    var phrase = reasonPhrases[status];
    request.statusText = phrase === undefined ? "" : phrase;
}

function isSending(method) {
    return method === "post" || method === "put";
}

function reportFailure(url, code) {
    console.log("Downloading " + url + " FAILED. errorCode: " + code);
}

function errorRecord(url, code) {
    return { colno: 0, error: code, filename: url, lineno: 0, message: null };
}

function complete(request, data) {
    if (request.$aborted)
        return;
    request.response = data;
    request.responseText = data;
    setState(request, 3);
    events.fire(request, new events.Event("progress", { total: 1, loaded: 1 }));
    setState(request, 4);
    events.fire(request, new events.Event("load"));
}

function fail(request, record) {
    if (request.$aborted)
        return;
    request.status = record.error;
    request.statusText = "";
    setState(request, 4);
    events.fire(request, new events.Event("error", record));
}

// Hands the downloaded resource to `request`: blobs get the URL, uploads the
// answer's body, everything else the cached file read as text or bytes.
function deliver(request, requestUrl, result) {
    if (request.responseType === "blob") {
        complete(request, requestUrl);
        return;
    }
    if (isSending(request.$method)) {
        complete(request, result);
        return;
    }
    var binary = request.responseType === "arraybuffer";
    native.readResource(requestUrl, {
        onSuccess: function (data) {
            complete(request, data);
        },
        onError: function (error) {
            fail(request, errorRecord(requestUrl, error));
        }
    }, binary ? 1 : 0, request.$async);
}

function errorCode(json) {
    try {
        var error = JSON.parse(json);
        return error !== null && typeof error === "object" ? error.code : error;
    } catch (e) {
        return json;
    }
}

// The download's listener, shared by every request waiting on `url`.
function makeListener(url, waiting, shared) {
    var finish = function () {
        if (shared && inFlight[url] === waiting)
            delete inFlight[url];
    };
    return {
        onHeader: function (json, status) {
            if (status >= 400)
                reportFailure(url, status);
            var headers;
            try {
                headers = JSON.parse(json);
            } catch (e) {
                headers = null;
            }
            if (headers === null || typeof headers !== "object")
                headers = {};
            waiting.forEach(function (request) {
                if (request.$aborted)
                    return;
                setStatus(request, status);
                request.$responseHeaders = headers;
                setState(request, 2);
            });
        },
        onSuccess: function (requestUrl, result) {
            finish();
            waiting.forEach(function (request) {
                deliver(request, url, result);
            });
        },
        onError: function (json) {
            finish();
            var code = errorCode(json);
            reportFailure(url, code);
            waiting.forEach(function (request) {
                fail(request, errorRecord(url, code));
            });
        },
        onTimeout: function () {
            finish();
            waiting.forEach(function (request) {
                if (request.$aborted)
                    return;
                request.readyState = 4;
                events.fire(request, new events.Event("timeout"));
            });
        }
    };
}

function isBinary(body) {
    return body instanceof ArrayBuffer || ArrayBuffer.isView(body);
}

function bodyOf(request, body) {
    if (!isSending(request.$method) || body === undefined || body === null)
        return null;
    if (isBinary(body))
        return body;
    if (body instanceof blob.Blob)
        return body.data;
    return String(body);
}

function hasContentType(headers) {
    return headers !== null && Object.keys(headers).some(function (name) {
        return name.toLowerCase() === "content-type";
    });
}

// As in a browser, a request is synchronous only when the third argument is
// given and falsy: open(method, url) is asynchronous.
XMLHttpRequest.prototype.open = function (method, url, async) {
    this.$url = url;
    this.$method = String(method).toLowerCase();
    this.$async = arguments.length < 3 || !!async;
    this.status = 0;
    this.statusText = "";
    setState(this, 1);
};

XMLHttpRequest.prototype.setRequestHeader = function (name, value) {
    if (this.$requestHeaders === null)
        this.$requestHeaders = {};
    var headers = this.$requestHeaders;
    headers[name] = headers[name] !== undefined ? headers[name] + ", " + value : String(value);
};

XMLHttpRequest.prototype.send = function (body) {
    var url = this.$url;
    if (isSending(this.$method) && body instanceof blob.Blob && body.type !== "" && !hasContentType(this.$requestHeaders)) {
        this.$requestHeaders = this.$requestHeaders || {};
        this.$requestHeaders["Content-type"] = body.type;
    }
    var headersJson = this.$requestHeaders === null ? "" : JSON.stringify(this.$requestHeaders);
    this.$responseHeaders = {};
    this.$aborted = false;
    var binary = this.responseType === "arraybuffer";
    var shared = this.$async && this.$method !== "post";
    if (shared && inFlight[url] !== undefined) {
        inFlight[url].push(this);
        return;
    }
    var waiting = [this];
    if (shared)
        inFlight[url] = waiting;
    var listener = makeListener(url, waiting, shared);
    var send = this.$async ? native.loadResource : native.loadResourceSync;
    send(url, this.$method, headersJson, bodyOf(this, body), binary, listener, this.timeout);
};

// Detaches this request: the download goes on for any request sharing it,
// but none of its outcome reaches this one.
XMLHttpRequest.prototype.abort = function () {
    this.$aborted = true;
};

XMLHttpRequest.prototype.getResponseHeader = function (name) {
    var value = this.$responseHeaders[name];
    return value === undefined ? null : value;
};

XMLHttpRequest.prototype.getAllResponseHeaders = function () {
    var headers = this.$responseHeaders;
    return Object.keys(headers)
        .map(function (name) {
            return name + ":" + headers[name] + "\r\n";
        })
        .join("");
};

function install(window) {
    window.XMLHttpRequest = XMLHttpRequest;
}

exports.XMLHttpRequest = XMLHttpRequest;
exports.install = install;

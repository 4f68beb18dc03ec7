"use strict";
// wx.downloadFile and wx.uploadFile over the fs object's transfers: the
// options become the transfer's arguments, its events the task's progress and
// header events and the options' callbacks.
var native = require("../common/Native");
var callbacks = require("./Callbacks");
var Emitter = require("./Emitter").Emitter;
var headerText = require("./Request").headerText;

function parseHeaders(json) {
    try {
        var parsed = JSON.parse(json);
        return parsed !== null && typeof parsed === "object" ? parsed : {};
    } catch (e) {
        return {};
    }
}

function jsonText(value, what) {
    try {
        var text = JSON.stringify(value === undefined ? {} : value);
        return text === undefined ? "" : text;
    } catch (e) {
        console.error("parse " + what + " failed");
        return "";
    }
}

function progressOf(done, expected) {
    return expected > 0 ? 100 * done / expected : 0;
}

// The task of one transfer: abort() and the progress and header events.
function TransferTask(emitter) {
    this.taskId = -1;
    this.emitter = emitter;
}

TransferTask.prototype.abort = function () {
    if (this.taskId >= 0)
        native.abortNetworkTask(this.taskId);
};

function handlerPair(eventName) {
    return {
        on: function (fn) {
            this.emitter.on(eventName, fn);
        },
        off: function (fn) {
            if (arguments.length === 0)
                this.emitter.off(eventName);
            else
                this.emitter.off(eventName, fn);
        }
    };
}

var progressHandlers = handlerPair("progress");
var headerHandlers = handlerPair("header");
TransferTask.prototype.onProgressUpdate = progressHandlers.on;
TransferTask.prototype.offProgressUpdate = progressHandlers.off;
TransferTask.prototype.onHeadersReceived = headerHandlers.on;
TransferTask.prototype.offHeadersReceived = headerHandlers.off;

function downloadFile(options) {
    if (!callbacks.checkString(options, "url", "downloadFile"))
        return undefined;
    var url = options.url;
    if (url.indexOf("http://") !== 0 && url.indexOf("https://") !== 0) {
        callbacks.fail(options, "downloadFile: fail protocol must be http or https");
        return undefined;
    }
    var filePath = typeof options.filePath === "string" ? options.filePath : "";
    var emitter = new Emitter();
    var task = new TransferTask(emitter);
    var statusCode = 0;
    var header = {};
    var listener = {
        onHeader: function (json, status) {
            statusCode = status;
            header = parseHeaders(json);
            emitter.emit("header", { header: header, cookies: [] });
        },
        onProgress: function (written, expected) {
            emitter.emit("progress", {
                totalBytesWritten: written,
                totalBytesExpectedToWrite: expected,
                progress: progressOf(written, expected)
            });
        },
        onSuccess: function (diskPath, virtualPath) {
            var result = { cookies: [], header: header, statusCode: statusCode };
            if (filePath !== "")
                result.filePath = filePath;
            else
                result.tempFilePath = virtualPath;
            callbacks.deferredSuccess(options, result, "downloadFile");
        },
        onError: function (message) {
            callbacks.fail(options, { errMsg: message }, "downloadFile");
        },
        onAbort: function () {
            callbacks.fail(options, { errMsg: "downloadFile:fail abort" }, "downloadFile");
        }
    };
    task.taskId = native.fs.downloadFile(url, filePath, headerText(options.header), listener);
    return task;
}

function uploadFile(options) {
    if (options === null || typeof options !== "object" || !options.url || !options.filePath || !options.name)
        throw new Error("uploadFile param incomplete");
    var emitter = new Emitter();
    var task = new TransferTask(emitter);
    var header = {};
    var listener = {
        onHeader: function (json) {
            header = parseHeaders(json);
            emitter.emit("header", { header: header, cookies: [] });
        },
        onProgress: function (sent, expected) {
            emitter.emit("progress", {
                totalBytesSent: sent,
                totalBytesExpectedToSend: expected,
                progress: progressOf(sent, expected)
            });
        },
        onSuccess: function (data) {
            callbacks.success(options,
                { data: data, header: header, cookies: [], statusCode: 200, errMsg: "uploadFile:ok" });
        },
        onError: function () {
            callbacks.fail(options, { errMsg: "upload failed" });
        },
        onAbort: function () {
            callbacks.fail(options, { errMsg: "uploadFile:fail abort" });
        }
    };
    task.taskId = native.fs.uploadFile(String(options.url), String(options.filePath), String(options.name),
        headerText(options.header), jsonText(options.formData, "formData"), listener);
    return task;
}

exports.downloadFile = downloadFile;
exports.uploadFile = uploadFile;

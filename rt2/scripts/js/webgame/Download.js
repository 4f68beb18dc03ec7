"use strict";
// A cache-aware GET through vorel_native.loadResource for the page's script,
// video and archive downloads: `done(status, requestUrl, localPath)` on an
// answer, `failed(code)` on a failure; both log a download that did not give
// status 200.
var native = require("../common/Native");

function errorCode(json) {
    try {
        var error = JSON.parse(json);
        return error !== null && typeof error === "object" ? error.code : error;
    } catch (e) {
        return json;
    }
}

function reportFailure(url, code) {
    console.log("Downloading " + url + " FAILED. errorCode: " + code);
}

function download(url, done, failed) {
    // A file served from the package or a preload folder comes without headers.
    var status = 200;
    var fail = function (json) {
        var code = errorCode(json);
        reportFailure(url, code);
        failed(code);
    };
    native.loadResource(url, {
        onHeader: function (json, code) {
            status = code;
        },
        onSuccess: function (requestUrl, localPath) {
            if (status !== 200)
                reportFailure(url, status);
            done(status, requestUrl, localPath);
        },
        onError: fail,
        onTimeout: fail
    });
}

exports.download = download;

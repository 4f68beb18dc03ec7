"use strict";
// The game's CommonJS loader: modules are files of the mounted packages, read
// synchronously through vorel_native.fs, wrapped in a function and evaluated
// under their own "game:///" source name. Also the sub-package loader.
var native = require("../common/Native");
var callbacks = require("./Callbacks");

// Only the loader may evaluate game sources: the native functions leave the
// runtime object as soon as the shim starts.
var requireSource = native.requireSource;
Reflect.deleteProperty(native, "require");
Reflect.deleteProperty(native, "requireSource");

var NEW = 0;
var LOADING = 1;
var LOADED = 2;
var modules = {};

// The module id that `path` names from the module `fromId`.
function resolve(fromId, path) {
    path = String(path);
    if (path.length > 3 && path.slice(-3) === ".js")
        path = path.slice(0, -3);
    var segments;
    if (path.charAt(0) === "/") {
        segments = path.slice(1).split("/");
    } else {
        segments = fromId.split("/");
        segments.pop();
        segments = segments.concat(path.split("/"));
    }
    var resolved = [];
    for (var i = 0; i < segments.length; ++i) {
        var segment = segments[i];
        if (segment === "" || segment === ".")
            continue;
        if (segment === "..")
            resolved.pop();
        else
            resolved.push(segment);
    }
    return resolved.join("/");
}

function readText(filename) {
    var text = null;
    native.fs.readFile(filename, {
        onSuccess: function (value) {
            // An empty file arrives as null.
            text = typeof value === "string" ? value : "";
        },
        onError: function () {
            text = null;
        }
    }, 0, false);
    return text;
}

function Module(id) {
    this.id = id;
    this.filename = id + ".js";
    this.exports = {};
    this.state = NEW;
}

function requireFrom(fromId, path) {
    var id = resolve(fromId, path);
    var module = modules[id];
    if (module !== undefined && module.state !== NEW)
        return module.exports;
    module = new Module(id);
    modules[id] = module;
    var text = readText(module.filename);
    if (text === null) {
        delete modules[id];
        throw new Error("module \"" + module.filename + "\" is not defined");
    }
    module.state = LOADING;
    // A module that fails leaves the cache, so a later require tries again
    // instead of finding its partial exports.
    try {
        var factory = requireSource("(function (require, module, exports) { " + text + "\n});",
            "game:///" + module.filename);
        if (typeof factory !== "function")
            throw new Error("module \"" + module.filename + "\" could not be evaluated");
        factory.call(module.exports, boundRequire(id), module, module.exports);
    } catch (e) {
        delete modules[id];
        throw e;
    }
    module.state = LOADED;
    return module.exports;
}

function boundRequire(id) {
    return function (path) {
        return requireFrom(id, path);
    };
}

function option(key) {
    return typeof native.getOption === "function" ? native.getOption(key) : null;
}

function subpackageEntry(root) {
    root = String(root);
    if (root.length > 3 && root.slice(-3) === ".js")
        return root;
    if (root.charAt(root.length - 1) !== "/")
        root += "/";
    return root + "game.js";
}

function findSubpackage(gameJson, name) {
    var list = gameJson !== null && typeof gameJson === "object" ? gameJson.subpackages : undefined;
    if (!Array.isArray(list))
        return null;
    for (var i = 0; i < list.length; ++i) {
        if (list[i] !== null && typeof list[i] === "object" && list[i].name === name)
            return list[i];
    }
    return null;
}

function loadSubpackage(options) {
    if (options === null || typeof options !== "object" || options.name === undefined || options.name === null
        || options.name === "")
        throw new Error("param.name is un defined");
    var name = String(options.name);
    var progressHandlers = [];
    var task = {
        onProgressUpdate: function (fn) {
            if (typeof fn === "function")
                progressHandlers.push(fn);
        }
    };
    function failWith(reason) {
        callbacks.fail(options, callbacks.failure("loadSubpackage", reason));
    }
    function downloaded(path) {
        if (!native.loadArchive(path)) {
            failWith("download subpackage failed");
            return;
        }
        try {
            requireFrom("s_" + name, subpackageEntry(entry.root));
        } catch (e) {
            // The game hears of it through fail; the runtime reports the error.
            failWith(e && e.message !== undefined ? e.message : String(e));
            throw e;
        }
        callbacks.deferredSuccess(options, {}, "loadSubpackage");
    }
    var entry = null;
    native.fs.readFile("game.json", {
        onSuccess: function (text) {
            var gameJson = null;
            try {
                gameJson = JSON.parse(text);
            } catch (e) {
                failWith("game.json not found");
                return;
            }
            entry = findSubpackage(gameJson, name);
            if (entry === null) {
                failWith("subpackage(" + name + ") not found");
                return;
            }
            var host = option("wx.packHost");
            var ext = option("wx.packExt");
            var url = (host === null ? "" : host) + name + (ext ? ext : ".zip");
            native.fs.downloadSubpack(url, {
                onProgress: function (written, expected) {
                    var event = {
                        totalBytesWritten: written,
                        totalBytesExpectedToWrite: expected,
                        progress: expected > 0 ? 100 * written / expected : 0
                    };
                    for (var i = 0; i < progressHandlers.length; ++i)
                        progressHandlers[i](event);
                },
                onSuccess: downloaded,
                onError: function () {
                    failWith("download subpackage failed");
                }
            });
        },
        onError: function () {
            failWith("game.json not found");
        }
    }, 0, true);
    return task;
}

exports.requireFrom = requireFrom;
exports.resolve = resolve;
exports.loadSubpackage = loadSubpackage;

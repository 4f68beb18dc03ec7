"use strict";
// The file-system manager of wx over vorel_native.fs: each operation has an
// asynchronous form (options with callbacks; the file work runs on the
// runtime's workers) and most a synchronous one that returns its result or
// throws. The runtime's result codes become the texts games know.
var native = require("../common/Native");
var callbacks = require("./Callbacks");

var errorTexts = ["ok", "fail no such file or directory ", "fail file not exist ", "fail not a directory ",
    "fail directory not empty ", "fail illegal operation on a directory ", "fail permission denied ",
    "fail file already exists ", "fail operation not permitted "];

function errorText(code) {
    var text = errorTexts[code];
    return text === undefined ? "fail " : text;
}

// A stats object of a record {mode, size, lastAccessedTime, lastModifiedTime}.
function Stats(record) {
    this.mode = record.mode;
    this.size = record.size;
    this.lastAccessedTime = record.lastAccessedTime;
    this.lastModifiedTime = record.lastModifiedTime;
}

Stats.prototype.isDirectory = function () {
    return (this.mode & 61440) === 16384;
};

Stats.prototype.isFile = function () {
    return (this.mode & 61440) === 32768;
};

// One stats object, or for a recursive stat the list of {path, stats}: the
// runtime answers names and records in turn, the directory itself as "/".
function statsOf(text, isList) {
    var parsed = JSON.parse(text);
    if (!isList)
        return new Stats(parsed);
    var list = [];
    for (var i = 0; i + 1 < parsed.length; i += 2) {
        var name = String(parsed[i]);
        list.push({ path: name === "/" ? "/" : "/" + name, stats: new Stats(parsed[i + 1]) });
    }
    return list;
}

function textOrEmpty(value) {
    return typeof value === "string" ? value : "";
}

function writeData(fs, write, o, callback, async) {
    if (typeof o.data === "string")
        fs[write + "String"](o.filePath, o.data, callback, async);
    else
        fs[write + "Bin"](o.filePath, o.data, callback, async);
}

// Each operation: the text parameters it checks, the native call, what a
// failure names after the code's text, and the results of its asynchronous
// and synchronous forms from the native success arguments.
var operations = {
    access: {
        params: ["path"],
        run: function (fs, o, callback, async) {
            fs.access(o.path, callback, async);
        },
        where: function (o) {
            return o.path;
        },
        syncResult: function () {
            return true;
        }
    },
    getFileInfo: {
        params: ["filePath"],
        run: function (fs, o, callback, async) {
            fs.statFile(o.filePath, false, callback, async);
        },
        where: function (o) {
            return o.filePath;
        },
        result: function (text) {
            return { size: JSON.parse(text).size };
        }
    },
    mkdir: {
        params: ["dirPath"],
        run: function (fs, o, callback, async) {
            fs.mkdir(o.dirPath, !!o.recursive, callback, async);
        },
        where: function (o) {
            return o.dirPath;
        }
    },
    readdir: {
        params: ["dirPath"],
        run: function (fs, o, callback, async) {
            fs.readDir(o.dirPath, callback, async);
        },
        where: function (o) {
            return o.dirPath;
        },
        result: function (text) {
            return { files: text ? JSON.parse(text) : [] };
        },
        syncResult: function (text) {
            return text ? JSON.parse(text) : [];
        }
    },
    readFile: {
        params: ["filePath"],
        run: function (fs, o, callback, async) {
            fs.readFile(o.filePath, callback, o.asText ? 0 : 1, async);
        },
        where: function (o) {
            return o.filePath;
        },
        result: function (data, o) {
            return { data: o.asText ? textOrEmpty(data) : data };
        },
        syncResult: function (data, o) {
            return o.asText ? textOrEmpty(data) : data;
        }
    },
    removeSavedFile: {
        params: ["filePath"],
        run: function (fs, o, callback) {
            fs.removeSavedFile(o.filePath, callback);
        },
        where: function (o) {
            return o.filePath;
        }
    },
    rmdir: {
        params: ["dirPath"],
        run: function (fs, o, callback, async) {
            fs.rmdir(o.dirPath, !!o.recursive, callback, async);
        },
        where: function (o) {
            return o.dirPath;
        }
    },
    saveFile: {
        params: ["tempFilePath"],
        run: function (fs, o, callback, async) {
            fs.saveFile(o.tempFilePath, textOrEmpty(o.filePath), callback, async);
        },
        where: function (o) {
            return o.tempFilePath;
        },
        result: function (path) {
            return { savedFilePath: path };
        },
        syncResult: function (path) {
            return path;
        }
    },
    stat: {
        params: ["path"],
        run: function (fs, o, callback, async) {
            fs.statFile(o.path, !!o.recursive, callback, async);
        },
        where: function (o) {
            return o.path;
        },
        result: function (text, o, isList) {
            return { stats: statsOf(text, isList) };
        },
        syncResult: function (text, o, isList) {
            return statsOf(text, isList);
        }
    },
    unlink: {
        params: ["filePath"],
        run: function (fs, o, callback, async) {
            fs.unlink(o.filePath, callback, async);
        },
        where: function (o) {
            return o.filePath;
        }
    },
    writeFile: {
        params: ["filePath"],
        run: function (fs, o, callback, async) {
            writeData(fs, "writeFile", o, callback, async);
        },
        where: function (o) {
            return o.filePath;
        }
    },
    appendFile: {
        params: ["filePath"],
        run: function (fs, o, callback, async) {
            writeData(fs, "appendFile", o, callback, async);
        },
        where: function (o) {
            return o.filePath;
        }
    },
    copyFile: {
        params: ["srcPath", "destPath"],
        run: function (fs, o, callback, async) {
            fs.copyFile(o.srcPath, o.destPath, callback, async);
        },
        where: function (o) {
            return o.srcPath + " -> " + o.destPath;
        }
    },
    rename: {
        params: ["oldPath", "newPath"],
        run: function (fs, o, callback, async) {
            fs.renameFile(o.oldPath, o.newPath, callback, async);
        },
        where: function (o) {
            return ", rename " + o.oldPath + " -> " + o.newPath;
        }
    },
    unzip: {
        params: ["zipFilePath", "targetPath"],
        run: function (fs, o, callback) {
            fs.unzipFile(o.zipFilePath, o.targetPath, callback);
        },
        where: function (o) {
            return ", unzip " + o.zipFilePath + " -> " + o.targetPath;
        }
    }
};

// Checks the options and the operation's text parameters; a failed check is
// logged and fails the call.
function checkParameters(options, api, names) {
    var problem = null;
    if (options === null || typeof options !== "object") {
        problem = "parameter should be Object instead of " + callbacks.typeName(options);
    } else {
        for (var i = 0; i < names.length && problem === null; ++i) {
            if (typeof options[names[i]] !== "string")
                problem = "parameter." + names[i] + " should be String instead of " + callbacks.typeName(options[names[i]]);
        }
    }
    if (problem === null)
        return true;
    var message = api + ":fail parameter error: " + problem + ";";
    console.error(message);
    callbacks.fail(options, { errMsg: message });
    return false;
}

function asyncForm(api) {
    var operation = operations[api];
    return function (options) {
        if (!checkParameters(options, api, operation.params))
            return;
        var o = Object.create(options);
        o.asText = api === "readFile" && options.encoding !== undefined && options.encoding !== "binary";
        operation.run(native.fs, o, {
            onSuccess: function (value, isList) {
                var result;
                try {
                    result = operation.result ? operation.result(value, o, isList) : {};
                } catch (e) {
                    callbacks.fail(options, { errMsg: errorText(-1) + operation.where(o) });
                    return;
                }
                result.errMsg = "ok";
                callbacks.success(options, result);
            },
            onError: function (code) {
                callbacks.fail(options, { errMsg: errorText(code) + operation.where(o) });
            }
        }, true);
    };
}

// `names` are the positional arguments; the operation's text parameters among
// them must be texts.
function syncForm(api, names) {
    var operation = operations[api];
    return function () {
        var o = {};
        for (var i = 0; i < names.length; ++i)
            o[names[i]] = arguments[i];
        operation.params.forEach(function (name) {
            if (typeof o[name] !== "string")
                throw new Error(name + " must be a string");
        });
        if (api === "readFile") {
            var encoding = o.encoding;
            if (encoding !== undefined && encoding !== "binary" && encoding !== "utf-8" && encoding !== "utf8")
                throw new Error("readFileSync with encoding(" + encoding + ") not support");
            o.asText = encoding === "utf-8" || encoding === "utf8";
        }
        var outcome = null;
        operation.run(native.fs, o, {
            onSuccess: function () {
                outcome = { ok: true, values: arguments };
            },
            onError: function (code) {
                outcome = { ok: false, code: code };
            }
        }, false);
        if (outcome === null || !outcome.ok)
            throw new Error(errorText(outcome === null ? -1 : outcome.code) + operation.where(o));
        return operation.syncResult ? operation.syncResult(outcome.values[0], o, outcome.values[1]) : undefined;
    };
}

function getSavedFileList(options) {
    native.fs.getSavedFileList({
        onSuccess: function (text) {
            var list;
            try {
                list = JSON.parse(text);
            } catch (e) {
                callbacks.fail(options, { errMsg: "" });
                return;
            }
            callbacks.success(options, { errMsg: "getSavedFileList:ok", fileList: list });
        },
        onError: function () {
            callbacks.fail(options, { errMsg: "" });
        }
    });
}

function getSavedFileInfo() {
    console.log("getSavedFileInfo");
}

var manager = {
    access: asyncForm("access"),
    accessSync: syncForm("access", ["path"]),
    appendFile: asyncForm("appendFile"),
    appendFileSync: syncForm("appendFile", ["filePath", "data", "encoding"]),
    copyFile: asyncForm("copyFile"),
    copyFileSync: syncForm("copyFile", ["srcPath", "destPath"]),
    getFileInfo: asyncForm("getFileInfo"),
    getSavedFileInfo: getSavedFileInfo,
    getSavedFileList: getSavedFileList,
    mkdir: asyncForm("mkdir"),
    mkdirSync: syncForm("mkdir", ["dirPath", "recursive"]),
    readdir: asyncForm("readdir"),
    readdirSync: syncForm("readdir", ["dirPath"]),
    readFile: asyncForm("readFile"),
    readFileSync: syncForm("readFile", ["filePath", "encoding"]),
    removeSavedFile: asyncForm("removeSavedFile"),
    rename: asyncForm("rename"),
    renameSync: syncForm("rename", ["oldPath", "newPath"]),
    rmdir: asyncForm("rmdir"),
    rmdirSync: syncForm("rmdir", ["dirPath", "recursive"]),
    saveFile: asyncForm("saveFile"),
    saveFileSync: syncForm("saveFile", ["tempFilePath", "filePath"]),
    stat: asyncForm("stat"),
    statSync: syncForm("stat", ["path", "recursive"]),
    unlink: asyncForm("unlink"),
    unlinkSync: syncForm("unlink", ["filePath"]),
    unzip: asyncForm("unzip"),
    writeFile: asyncForm("writeFile"),
    writeFileSync: syncForm("writeFile", ["filePath", "data", "encoding"])
};

function getFileSystemManager() {
    return manager;
}

exports.getFileSystemManager = getFileSystemManager;
exports.manager = manager;

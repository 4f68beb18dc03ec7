"use strict";
// The host's native buttons (user info, feedback, settings, game club): a
// "Button" host object whose properties and style follow the script object,
// and whose "click" becomes a one-shot call ending in the button's "tap".
var native = require("../common/Native");
var hostObjects = require("./HostObjects");

var styleFields = ["left", "top", "width", "height", "color", "backgroundColor", "borderColor", "borderWidth",
    "borderRadius", "textAlign", "fontSize", "lineHeight"];

function diskPath(image) {
    if (typeof image !== "string" || image === "" || !native.fs || typeof native.fs.toDiskPath !== "function")
        return "";
    return native.fs.toDiskPath(image);
}

// Calls `done` with the disk path of `image`, downloading it first when it
// is not a local file.
function withImagePath(image, done) {
    var path = diskPath(image);
    if (path !== "" || typeof image !== "string" || image === "") {
        done(path);
        return;
    }
    native.fs.downloadFile(image, "", "{}", {
        onSuccess: function (localPath) {
            done(typeof localPath === "string" ? localPath : "");
        },
        onError: function (error) {
            console.error("button image " + image + " could not be downloaded: " + error);
        },
        onAbort: function () {}
    });
}

function createButton(options, tapType, tapData) {
    var o = options !== null && typeof options === "object" ? options : {};
    var givenStyle = o.style !== null && typeof o.style === "object" ? o.style : {};
    var state = { type: o.type, text: o.text, image: o.image };
    var styleState = {};
    for (var i = 0; i < styleFields.length; ++i)
        styleState[styleFields[i]] = givenStyle[styleFields[i]];

    var imagePath = diskPath(o.image);
    var button = {};
    var object = hostObjects.create("Button", {
        type: state.type,
        text: state.text,
        image: imagePath,
        style: styleState
    }, button);
    if (imagePath === "" && typeof o.image === "string" && o.image !== "") {
        withImagePath(o.image, function (path) {
            if (state.image === o.image)
                object.send("prop", { prop: "image", value: path });
        });
    }

    ["type", "text"].forEach(function (name) {
        Object.defineProperty(button, name, {
            get: function () {
                return state[name];
            },
            set: function (value) {
                state[name] = value;
                object.send("prop", { prop: name, value: value });
            },
            enumerable: true
        });
    });
    Object.defineProperty(button, "image", {
        get: function () {
            return state.image;
        },
        set: function (value) {
            if (value === state.image)
                return;
            state.image = value;
            withImagePath(value, function (path) {
                if (state.image === value)
                    object.send("prop", { prop: "image", value: path });
            });
        },
        enumerable: true
    });
    var style = {};
    styleFields.forEach(function (name) {
        Object.defineProperty(style, name, {
            get: function () {
                return styleState[name];
            },
            set: function (value) {
                styleState[name] = value;
                object.send("style", { prop: name, value: value });
            },
            enumerable: true
        });
    });
    Object.defineProperty(button, "style", { value: style, enumerable: true });

    var taps = [];
    object.on("click", function () {
        hostObjects.oneShot(tapType, tapData(o), function (outcome, result) {
            var list = taps.slice();
            for (var i = 0; i < list.length; ++i)
                list[i](result);
        });
    });
    button.show = function () {
        object.send("show");
    };
    button.hide = function () {
        object.send("hide");
    };
    button.destroy = function () {
        object.destroy();
    };
    button.onTap = function (fn) {
        if (typeof fn === "function")
            taps.push(fn);
    };
    button.offTap = function (fn) {
        if (fn === undefined) {
            taps = [];
            return;
        }
        var at = taps.indexOf(fn);
        if (at >= 0)
            taps.splice(at, 1);
    };
    return button;
}

function noData() {
    return {};
}

function createUserInfoButton(options) {
    return createButton(options, "UserInfoButtonTap@", function (o) {
        return { withCredentials: o.withCredentials, lang: o.lang === undefined ? "zh_CN" : o.lang };
    });
}

function createFeedbackButton(options) {
    return createButton(options, "FeedbackButtonTap@", noData);
}

function createOpenSettingButton(options) {
    return createButton(options, "OpenSettingButtonTap@", noData);
}

function createGameClubButton(options) {
    return createButton(options, "GameClubButtonTap@", noData);
}

exports.createUserInfoButton = createUserInfoButton;
exports.createFeedbackButton = createFeedbackButton;
exports.createOpenSettingButton = createOpenSettingButton;
exports.createGameClubButton = createGameClubButton;

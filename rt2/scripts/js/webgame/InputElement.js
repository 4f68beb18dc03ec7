"use strict";
// Input and textarea elements: focus() opens a native text field over the
// element's place on the screen; the field's edits come back through
// vorel_native.textInput.notify.
var native = require("../common/Native");
var events = require("./EventTarget");
var style = require("./Style");

var focused = null;
var lastId = 0;
// Of the focused element: the y before alignment and the vertical scale.
var keptY = 0;
var keptScaleY = 1;

// A state per element, out of the game's sight.
var states = new WeakMap();
function stateOf(element) {
    var state = states.get(element);
    if (state === undefined) {
        state = { value: "", type: "text" };
        states.set(element, state);
    }
    return state;
}

// Calls the runtime's text input; a runtime without native fields has none
// of its methods, and the element then keeps its state alone.
function textInput(method) {
    var input = native.textInput;
    if (input === null || typeof input !== "object" || typeof input[method] !== "function")
        return;
    input[method].apply(input, Array.prototype.slice.call(arguments, 1));
}

function number(text) {
    var n = parseFloat(String(text === undefined || text === null ? "" : text).replace("px", ""));
    return isNaN(n) ? 0 : n;
}

// The third part of the padding text when it has three or more, else the first.
function padding(styleObject) {
    var text = styleObject.padding;
    if (typeof text !== "string" || text === "")
        return 0;
    var parts = text.split(" ");
    return number(parts.length >= 3 ? parts[2] : parts[0]);
}

function parentHeight(element) {
    var parent = element.parentNode;
    var parentStyle = parent && native.HTMLElement && parent instanceof native.HTMLElement ? style.styleOf(parent)
                                                                                          : style.styleOf(element);
    return parentStyle.heightValue();
}

function alignedY(element, y, scaleY, height) {
    var align = style.styleOf(element).getVerticalAlignType();
    if (align === 2)
        return y + (parentHeight(element) * scaleY - height) / 2;
    if (align === 1)
        return y + parentHeight(element) * scaleY - height;
    return y;
}

function isTextArea(element) {
    return native.HTMLTextAreaElement && element instanceof native.HTMLTextAreaElement;
}

function focus() {
    if (focused !== null)
        focused.blur();
    var s = style.styleOf(this);
    var position = style.screenPosition(this);
    var width = s.widthValue() * position.scaleX;
    var height = (s.heightValue() + padding(s)) * position.scaleY;
    keptY = position.y;
    keptScaleY = position.scaleY;
    var y = alignedY(this, position.y, position.scaleY, height);
    lastId += 1;
    focused = this;
    var json = {
        inputType: stateOf(this).type,
        text: stateOf(this).value,
        maxLength: this.maxLength,
        x: position.x,
        y: y,
        w: width,
        h: height,
        font_size: number(s.fontSize) * position.scaleX,
        font_color: s.rgb(),
        textAlign: s.textAlign,
        verticalAlign: s.verticalAlign
    };
    textInput("show", isTextArea(this) ? 2 : 1, lastId, JSON.stringify(json));
    events.fire(this, new events.Event("focus"), false);
}

function blur() {
    if (focused !== this)
        return;
    focused = null;
    textInput("hide");
    events.fire(this, new events.Event("blur"), false);
}

function nativeDomInit() {
    var state = stateOf(this);
    state.value = "";
    state.type = "text";
    var s = style.styleOf(this);
    s.textAlign = "left";
    s.verticalAlign = isTextArea(this) ? "top" : "middle";
}

function onHeightChanged(height) {
    if (focused !== this)
        return;
    var boundHeight = height * keptScaleY;
    var y = alignedY(this, keptY, keptScaleY, boundHeight);
    textInput("setBound", JSON.stringify({ y: y, height: boundHeight }));
}

function extend(proto, textArea) {
    Object.defineProperties(proto, {
        value: {
            get: function () {
                return stateOf(this).value;
            },
            set: function (value) {
                stateOf(this).value = value;
                if (focused === this)
                    textInput("setText", String(value), style.styleOf(this).rgb());
            },
            configurable: true
        },
        type: {
            get: function () {
                return stateOf(this).type;
            },
            set: function (value) {
                stateOf(this).type = String(value);
            },
            configurable: true
        },
        maxLength: {
            get: function () {
                var n = parseInt(this.getAttribute("maxlength"), 10);
                return isNaN(n) ? -1 : n;
            },
            set: function (value) {
                var n = parseInt(value, 10);
                if (n >= 0)
                    this.setAttribute("maxlength", String(n));
            },
            configurable: true
        }
    });
    proto.nativeDomInit = nativeDomInit;
    proto.focus = focus;
    proto.blur = blur;
    if (textArea)
        proto.onHeightChanged = onHeightChanged;
}

function install() {
    if (native.HTMLInputElement)
        extend(native.HTMLInputElement.prototype, false);
    if (native.HTMLTextAreaElement)
        extend(native.HTMLTextAreaElement.prototype, true);
    var input = native.textInput;
    if (input === null || typeof input !== "object")
        return;
    input.notify = function (code, value) {
        if (code === 1 && focused !== null) {
            var element = focused;
            stateOf(element).value = value;
            events.fire(element, new events.Event("input"), false);
        } else if (code === 2 && focused !== null && Number(value) === lastId) {
            focused.blur();
        }
    };
}

exports.install = install;

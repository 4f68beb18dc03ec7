"use strict";
// The style object of an element: sizes and offsets as integers, the
// transform's scales and translation, the colour, the vertical alignment, and
// the element's position on the screen that native input fields are put at.
var native = require("../common/Native");
var colorParser = require("../common/ColorParser");

function toInteger(value) {
    var n = parseInt(value, 10);
    return isNaN(n) ? 0 : n;
}

function callOwner(style, method, value) {
    var owner = style.owner;
    if (owner && typeof owner[method] === "function")
        owner[method](value);
}

function Style(owner) {
    Object.defineProperty(this, "owner", { value: owner, writable: true });
    Object.defineProperty(this, "values", {
        value: {
            width: 0,
            height: 0,
            left: undefined,
            right: undefined,
            top: undefined,
            bottom: undefined,
            paddingLeft: 0,
            paddingBottom: 0,
            transform: "",
            color: "",
            colorValue: 0,
            verticalAlign: "top",
            scaleX: 1,
            scaleY: 1,
            translateX: 0,
            translateY: 0
        }
    });
    this["transform-origin"] = "";
}

// The numeric value of width or height: the owner's own (the main canvas)
// when it has one.
Style.prototype.widthValue = function () {
    var owner = this.owner;
    return owner && typeof owner.getStyleWidth === "function" ? Number(owner.getStyleWidth()) : this.values.width;
};
Style.prototype.heightValue = function () {
    var owner = this.owner;
    return owner && typeof owner.getStyleHeight === "function" ? Number(owner.getStyleHeight()) : this.values.height;
};
Style.prototype.getVerticalAlignType = function () {
    var align = this.values.verticalAlign;
    return align === "middle" ? 2 : align === "bottom" ? 1 : 0;
};

function sizeProperty(name, read, notify) {
    Object.defineProperty(Style.prototype, name, {
        get: function () {
            return String(this[read]());
        },
        set: function (value) {
            var n = toInteger(value);
            if (n === this.values[name])
                return;
            this.values[name] = n;
            callOwner(this, notify, n);
        },
        enumerable: true
    });
}
sizeProperty("width", "widthValue", "onWidthChanged");
sizeProperty("height", "heightValue", "onHeightChanged");

// Offsets read "" until set.
function offsetProperty(name, notify) {
    Object.defineProperty(Style.prototype, name, {
        get: function () {
            var n = this.values[name];
            return n === undefined ? "" : String(n);
        },
        set: function (value) {
            var n = toInteger(value);
            this.values[name] = n;
            if (notify)
                callOwner(this, notify, n);
        },
        enumerable: true
    });
}
offsetProperty("left", "onLeftChanged");
offsetProperty("top", "onTopChanged");
offsetProperty("right", null);
offsetProperty("bottom", null);
offsetProperty("paddingLeft", null);
offsetProperty("paddingBottom", null);

function parseTransform(values, text) {
    values.scaleX = 1;
    values.scaleY = 1;
    values.translateX = 0;
    values.translateY = 0;
    var open = text.indexOf("(");
    var close = text.lastIndexOf(")");
    var numbers = open >= 0 && close > open
        ? text.substring(open + 1, close).split(",").map(function (part) {
              return parseFloat(part);
          })
        : [];
    if (text.indexOf("matrix") === 0 && numbers.length >= 6) {
        values.scaleX = numbers[0];
        values.scaleY = numbers[3];
        values.translateX = numbers[4];
        values.translateY = numbers[5];
    } else if (text.indexOf("scale") === 0 && numbers.length >= 1) {
        values.scaleX = numbers[0];
        values.scaleY = numbers.length >= 2 ? numbers[1] : numbers[0];
    }
    for (var key of ["scaleX", "scaleY", "translateX", "translateY"]) {
        if (!isFinite(values[key]))
            values[key] = key.indexOf("scale") === 0 ? 1 : 0;
    }
}

Object.defineProperties(Style.prototype, {
    transform: {
        get: function () {
            return this.values.transform;
        },
        set: function (value) {
            var text = String(value);
            if (text === this.values.transform)
                return;
            this.values.transform = text;
            parseTransform(this.values, text);
            callOwner(this, "onTransformChanged", text);
        },
        enumerable: true
    },
    color: {
        get: function () {
            return this.values.color;
        },
        set: function (value) {
            this.values.color = String(value);
            this.values.colorValue = colorParser.parseColorString(this.values.color) >>> 0;
        },
        enumerable: true
    },
    verticalAlign: {
        get: function () {
            return this.values.verticalAlign;
        },
        set: function (value) {
            this.values.verticalAlign = String(value);
        },
        enumerable: true
    }
});

// The colour as 0xRRGGBB.
Style.prototype.rgb = function () {
    return this.values.color === "" ? 0 : this.values.colorValue >>> 8;
};

// The elements given a style, so that a query over many elements asks no
// native object for its properties.
var styled = new WeakMap();

// The style of `element`, made on first use (and again if the game replaced it).
function styleOf(element) {
    if (element === null || typeof element !== "object")
        return null;
    var made = styled.get(element);
    if (made !== undefined && element.style === made)
        return made;
    made = new Style(element);
    element.style = made;
    styled.set(element, made);
    return made;
}

// Gives `element` its style unless it has had one.
function ensureStyle(element) {
    if (!styled.has(element))
        styleOf(element);
}

function isElement(node) {
    var elementClass = native.HTMLElement;
    return node !== null && typeof node === "object" && elementClass && node instanceof elementClass;
}

// x, y and the scales of `element` on the screen: its own offsets and
// transform, then each ancestor's the same way up to the root.
function screenPosition(element) {
    var x = 0, y = 0, scaleX = 1, scaleY = 1;
    for (var node = element; isElement(node); node = node.parentNode) {
        var style = styleOf(node);
        var v = style.values;
        x *= v.scaleX;
        y *= v.scaleY;
        scaleX *= v.scaleX;
        scaleY *= v.scaleY;
        var parent = node.parentNode;
        var parentStyle = isElement(parent) ? styleOf(parent) : null;
        var offsetX = 0, offsetY = 0;
        if (v.left !== undefined)
            offsetX = v.left;
        else if (v.right !== undefined)
            offsetX = (parentStyle ? parentStyle.widthValue() : 0) - style.widthValue() * v.scaleX - v.right;
        if (v.top !== undefined)
            offsetY = v.top;
        else if (v.bottom !== undefined)
            offsetY = (parentStyle ? parentStyle.heightValue() : 0) - style.heightValue() * v.scaleY - v.bottom;
        x += offsetX + v.translateX;
        y += offsetY + v.translateY;
    }
    return { x: x, y: y, scaleX: scaleX, scaleY: scaleY };
}

exports.Style = Style;
exports.styleOf = styleOf;
exports.ensureStyle = ensureStyle;
exports.screenPosition = screenPosition;

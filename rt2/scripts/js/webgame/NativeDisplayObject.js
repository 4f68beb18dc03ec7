"use strict";
// The script side of one native display-list node: the engine mirrors each of
// its display objects into a NativeDisplayObject, and every setter writes one
// command (two or three for the few that say so) into the shared command
// buffer. The node itself lives in the runtime; this object keeps its NrNode
// handle alive and knows its id.
var native = require("../common/Native");
var utf8 = require("../common/Utf8");
var writer = require("./DisplayListWriter");
var filters = require("./NativeFilters");

var views = writer.views;
var command0 = writer.command0;
var commandI = writer.commandI;
var commandII = writer.commandII;
var commandF = writer.commandF;
var commandF2 = writer.commandF2;
var commandF3 = writer.commandF3;
var commandF4 = writer.commandF4;
var commandF6 = writer.commandF6;
var commandFloats = writer.commandFloats;

var particleLibraryTooOld = "粒子库版本过低，在原生渲染加速中不能播放，请升级粒子库版本";

function NativeDisplayObject(type) {
    this.$nrNode = new native.NrNode(type);
    this.id = this.$nrNode.nativeId;
}

var proto = NativeDisplayObject.prototype;

function flag(value) {
    return value ? 1 : 0;
}

// The id of a node given as a NativeDisplayObject or as its id.
function nodeIdOf(node) {
    if (typeof node === "number")
        return node;
    return node && typeof node.id === "number" ? node.id : -1;
}

// The NativeBitmapData behind a texture (its $bitmapData's) or behind a
// bitmap data itself; null when there is none.
function nativeBitmapOf(texture) {
    if (!texture)
        return null;
    var bitmapData = texture.$bitmapData !== undefined ? texture.$bitmapData : texture;
    return (bitmapData && bitmapData.$nativeBitmapData) || null;
}

function bitmapIdOf(texture) {
    var bitmap = nativeBitmapOf(texture);
    return bitmap ? bitmap.$id | 0 : 0;
}

// The four numbers of a rectangle given as an object (null: all zero) or as
// four numbers.
function rectangleCommand(command, target, x, y, width, height) {
    if (x === null || x === undefined)
        commandF4(command, target, 0, 0, 0, 0);
    else if (typeof x === "object")
        commandF4(command, target, x.x, x.y, x.width, x.height);
    else
        commandF4(command, target, x, y, width, height);
}

// Children.
proto.addChildAt = function (childId, index) {
    commandII(3, this.id, childId, index);
};
proto.removeChild = function (childId) {
    commandI(2, this.id, childId);
};
proto.swapChild = function (index1, index2) {
    commandII(4, this.id, index1, index2);
};
proto.setChildrenSortMode = function (mode) {
    commandI(5, this.id, mode === "increaseY" ? 1 : mode === "decreaseY" ? 2 : 0);
};
proto.sortChildren = function () {
    command0(177, this.id);
};
proto.setSortableChildren = function (value) {
    commandI(178, this.id, flag(value));
};
proto.setZIndex = function (value) {
    commandF(176, this.id, value);
};

// Transform and display.
proto.setX = function (value) {
    commandF(101, this.id, value);
};
proto.setY = function (value) {
    commandF(102, this.id, value);
};
proto.setRotation = function (value) {
    commandF(103, this.id, value);
};
proto.setScaleX = function (value) {
    commandF(104, this.id, value);
};
proto.setScaleY = function (value) {
    commandF(105, this.id, value);
};
proto.setSkewX = function (value) {
    commandF(106, this.id, value);
};
proto.setSkewY = function (value) {
    commandF(107, this.id, value);
};
proto.setAlpha = function (value) {
    commandF(108, this.id, value);
};
proto.setAnchorOffsetX = function (value) {
    commandF(116, this.id, value);
};
proto.setAnchorOffsetY = function (value) {
    commandF(117, this.id, value);
};
proto.setVisible = function (value) {
    commandI(118, this.id, flag(value));
};
proto.setBlendMode = function (mode) {
    commandI(126, this.id, mode);
};
proto.setMaskRect = function (x, y, width, height) {
    rectangleCommand(127, this.id, x, y, width, height);
};
proto.setScrollRect = function (x, y, width, height) {
    rectangleCommand(128, this.id, x, y, width, height);
};
proto.setMask = function (mask) {
    commandI(131, this.id, mask === null || mask === undefined ? -1 : nodeIdOf(mask));
};
proto.setFilters = function (list) {
    filters.writeFilterList(this.id, list);
};
proto.setTint = function (color) {
    commandI(179, this.id, color);
};
proto.setWidth = function (value) {
    commandF(114, this.id, value);
};
proto.setHeight = function (value) {
    commandF(115, this.id, value);
};
proto.setCacheAsBitmap = function (value) {
    commandI(135, this.id, flag(value));
};
proto.setMatrix = function (a, b, c, d, tx, ty) {
    if (a !== null && typeof a === "object")
        commandF6(125, this.id, a.a, a.b, a.c, a.d, a.tx, a.ty);
    else
        commandF6(125, this.id, a, b, c, d, tx, ty);
};
proto.setSmoothing = function (value) {
    commandI(180, this.id, flag(value));
};
proto.setIsTyping = function (value) {
    commandI(137, this.id, flag(value));
};
// The engine registers callbacks here that native rendering never calls.
proto.addCallBack = function () { };

// Bitmaps.
function setValuesToNativeBitmapData(texture, nodeId) {
    var bitmapData = texture && texture.$bitmapData;
    if (!bitmapData || !bitmapData.source)
        return;
    var at = writer.begin(13, 167);
    if (at < 0)
        return;
    var i32 = views.i32;
    var f32 = views.f32;
    i32[at] = 167;
    i32[at + 1] = nodeId;
    f32[at + 2] = texture.$bitmapX;
    f32[at + 3] = texture.$bitmapY;
    f32[at + 4] = texture.$bitmapWidth;
    f32[at + 5] = texture.$bitmapHeight;
    f32[at + 6] = texture.$offsetX;
    f32[at + 7] = texture.$offsetY;
    f32[at + 8] = texture.$textureWidth;
    f32[at + 9] = texture.$textureHeight;
    f32[at + 10] = texture.$sourceWidth;
    f32[at + 11] = texture.$sourceHeight;
    i32[at + 12] = flag(texture.$rotated);
    writer.end(13);
}

proto.setTexture = function (texture) {
    setValuesToNativeBitmapData(texture, this.id);
    commandI(168, this.id, bitmapIdOf(texture));
    var grid = texture && texture.scale9Grid;
    if (grid)
        commandF4(124, this.id, grid.x, grid.y, grid.width, grid.height);
};
proto.setBitmapDataToMesh = function (texture) {
    setValuesToNativeBitmapData(texture, this.id);
    commandI(169, this.id, bitmapIdOf(texture));
};
proto.setBitmapDataToParticle = function (texture) {
    setValuesToNativeBitmapData(texture, this.id);
    commandI(170, this.id, bitmapIdOf(texture));
};
proto.setBitmapFillMode = function (mode) {
    commandI(150, this.id, mode === "repeat" ? 1 : mode === "clip" ? 2 : 0);
};
proto.setScale9Grid = function (x, y, width, height) {
    rectangleCommand(124, this.id, x, y, width, height);
};
// Entries of a bitmap batch: `values` in groups of 10 (a partial group is not sent).
proto.setDataToBitmapNode = function (texture, values) {
    var groups = values ? Math.floor((values.length >>> 0) / 10) : 0;
    var words = 4 + groups * 10;
    var at = writer.begin(words, 171);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = 171;
    i32[at + 1] = this.id;
    i32[at + 2] = bitmapIdOf(texture);
    i32[at + 3] = groups;
    writer.writeFloats(at + 4, values, groups * 10);
    writer.end(words);
};
proto.setDataToMesh = function (vertices, indices, uvs) {
    commandFloats(144, this.id, vertices);
    commandFloats(146, this.id, indices);
    commandFloats(145, this.id, uvs);
};

// Particles.
proto.setParticleConfig = function (values) {
    commandFloats(901, this.id, values);
};
proto.setStartToParticle = function (values) {
    commandFloats(904, this.id, values);
};
proto.setStopToParticle = function (clear) {
    commandI(903, this.id, flag(clear));
};
proto.setCustomData = function () {
    console.warn(particleLibraryTooOld);
};

// Text fields: command 151 with the payload's word count and the property id.
function textInt(nodeId, property, value) {
    var at = writer.begin(5, 151);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = 151;
    i32[at + 1] = nodeId;
    i32[at + 2] = 1;
    i32[at + 3] = property;
    i32[at + 4] = value;
    writer.end(5);
}

function textFloat(nodeId, property, value) {
    var at = writer.begin(5, 151);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = 151;
    i32[at + 1] = nodeId;
    i32[at + 2] = 1;
    i32[at + 3] = property;
    views.f32[at + 4] = value;
    writer.end(5);
}

function textString(nodeId, property, text) {
    var byteLength = utf8.byteLength(text);
    var size = writer.textWords(byteLength);
    var at = writer.begin(4 + size, 151);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = 151;
    i32[at + 1] = nodeId;
    i32[at + 2] = size;
    i32[at + 3] = property;
    writer.writeText(at + 4, text, byteLength);
    writer.end(4 + size);
}

function stringOf(value) {
    return value === null || value === undefined ? "" : String(value);
}

// A size sent as -1 when it is not a number.
function sizeOrNone(value) {
    return value !== value ? -1 : value;
}

var textAligns = { left: 0, right: 1, center: 2, justify: 3, contentJustify: 4 };
var verticalAligns = { top: 0, bottom: 1, middle: 2, justify: 3, contentJustify: 4 };
var inputTypes = { tel: 1, password: 2 };

function codeOf(table, name) {
    return Object.prototype.hasOwnProperty.call(table, name) ? table[name] : 0;
}

proto.setFontSize = function (value) {
    textFloat(this.id, 0, value);
};
proto.setLineSpacing = function (value) {
    textInt(this.id, 1, value);
};
proto.setTextColor = function (value) {
    textInt(this.id, 2, value);
};
proto.setTextFieldWidth = function (value) {
    textFloat(this.id, 3, sizeOrNone(value));
};
proto.setTextFieldHeight = function (value) {
    textFloat(this.id, 4, sizeOrNone(value));
};
proto.setFontFamily = function (value) {
    var family = stringOf(value);
    if (family !== "")
        textString(this.id, 7, family);
};
proto.setTextAlign = function (value) {
    textInt(this.id, 8, codeOf(textAligns, value));
};
proto.setVerticalAlign = function (value) {
    textInt(this.id, 9, codeOf(verticalAligns, value));
};
proto.setText = function (value) {
    textString(this.id, 10, stringOf(value));
};
proto.setBold = function (value) {
    textInt(this.id, 11, flag(value));
};
proto.setItalic = function (value) {
    textInt(this.id, 12, flag(value));
};
proto.setWordWrap = function (value) {
    textInt(this.id, 13, flag(value));
};
proto.setMaxChars = function (value) {
    textInt(this.id, 15, value);
};
proto.setType = function (value) {
    textInt(this.id, 16, value === "input" ? 1 : 0);
};
proto.setStrokeColor = function (value) {
    textInt(this.id, 17, value);
};
proto.setStroke = function (value) {
    textFloat(this.id, 18, value);
};
proto.setScrollV = function (value) {
    textInt(this.id, 19, value);
};
proto.setMultiline = function (value) {
    textInt(this.id, 21, flag(value));
};
proto.setBorder = function (value) {
    textInt(this.id, 22, flag(value));
};
proto.setBorderColor = function (value) {
    textInt(this.id, 23, value);
};
proto.setBackground = function (value) {
    textInt(this.id, 24, flag(value));
};
proto.setBackgroundColor = function (value) {
    textInt(this.id, 25, value);
};
proto.setInputType = function (value) {
    textInt(this.id, 26, codeOf(inputTypes, value));
};

function isSet(value) {
    return value !== undefined && value !== null;
}

// A style's value, or -1 when the style leaves it unset.
function orNone(value) {
    return isSet(value) ? value : -1;
}

function tristate(value) {
    return isSet(value) ? flag(value) : -1;
}

// Runs of styled text: per element either 0 and its text, or 1, seven style
// words, the font family and the text.
proto.setTextFlow = function (elements) {
    var count = elements ? elements.length >>> 0 : 0;
    var size = 1;
    for (var k = 0; k < count; ++k) {
        var element = elements[k] || {};
        size += 1 + writer.textWords(utf8.byteLength(stringOf(element.text)));
        if (element.style)
            size += 7 + writer.textWords(utf8.byteLength(stringOf(element.style.fontFamily)));
    }
    var at = writer.begin(4 + size, 151);
    if (at < 0)
        return;
    var i32 = views.i32;
    var f32 = views.f32;
    i32[at] = 151;
    i32[at + 1] = this.id;
    i32[at + 2] = size;
    i32[at + 3] = 27;
    i32[at + 4] = count;
    var p = at + 5;
    for (var e = 0; e < count; ++e) {
        var run = elements[e] || {};
        var text = stringOf(run.text);
        var style = run.style;
        if (!style) {
            i32[p++] = 0;
        } else {
            i32[p++] = 1;
            i32[p++] = orNone(style.textColor);
            i32[p++] = orNone(style.strokeColor);
            f32[p++] = orNone(style.size);
            f32[p++] = orNone(style.stroke);
            i32[p++] = tristate(style.bold);
            i32[p++] = tristate(style.italic);
            i32[p++] = flag(style.underline);
            var family = stringOf(style.fontFamily);
            p = writer.writeText(p, family, utf8.byteLength(family));
        }
        p = writer.writeText(p, text, utf8.byteLength(text));
    }
    writer.end(4 + size);
};

// Graphics.
proto.setBeginFill = function (color, alpha) {
    var at = writer.begin(4, 152);
    if (at < 0)
        return;
    views.i32[at] = 152;
    views.i32[at + 1] = this.id;
    views.i32[at + 2] = color;
    views.f32[at + 3] = alpha === undefined ? 1 : alpha;
    writer.end(4);
};

// 0xRRGGBBAA from a 0xRRGGBB colour and an alpha of 0 to 1.
function colorWithAlpha(color, alpha) {
    var a = Math.round(Math.min(Math.max(+alpha, 0), 1) * 255) || 0;
    return ((color & 0xffffff) << 8) | a;
}

proto.setBeginGradientFill = function (type, colors, alphas, ratios, matrix) {
    var stops = colors ? colors.length >>> 0 : 0;
    var words = 10 + 2 * stops;
    var at = writer.begin(words, 153);
    if (at < 0)
        return;
    var i32 = views.i32;
    var f32 = views.f32;
    var m = matrix || { a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0 };
    i32[at] = 153;
    i32[at + 1] = this.id;
    i32[at + 2] = type === "linear" ? 0 : 1;
    i32[at + 3] = stops;
    f32[at + 4] = m.a * 819.2;
    f32[at + 5] = m.b * 819.2;
    f32[at + 6] = m.c * 819.2;
    f32[at + 7] = m.d * 819.2;
    f32[at + 8] = m.tx;
    f32[at + 9] = m.ty;
    for (var k = 0; k < stops; ++k) {
        f32[at + 10 + 2 * k] = (ratios ? ratios[k] : 0) / 255;
        i32[at + 11 + 2 * k] = colorWithAlpha(colors[k], alphas ? alphas[k] : 1);
    }
    writer.end(words);
};
proto.setEndFill = function () {
    command0(154, this.id);
};
proto.setLineStyle = function (thickness, color, alpha) {
    var at = writer.begin(5, 155);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = 155;
    i32[at + 1] = this.id;
    i32[at + 2] = thickness > 0 ? Math.min(Math.floor(thickness), 0x7fffffff) : 0;
    i32[at + 3] = color;
    views.f32[at + 4] = alpha === undefined ? 1 : alpha;
    writer.end(5);
};
proto.setDrawRect = function (x, y, width, height) {
    commandF4(156, this.id, x, y, width, height);
};
proto.setDrawRoundRect = function (x, y, width, height, ellipseWidth, ellipseHeight) {
    commandF6(157, this.id, x, y, width, height, ellipseWidth, ellipseHeight);
};
proto.setDrawCircle = function (x, y, radius) {
    commandF3(158, this.id, x, y, radius);
};
proto.setDrawEllipse = function (x, y, width, height) {
    commandF4(159, this.id, x, y, width, height);
};
proto.setMoveTo = function (x, y) {
    commandF2(160, this.id, x, y);
};
proto.setLineTo = function (x, y) {
    commandF2(161, this.id, x, y);
};
proto.setCurveTo = function (controlX, controlY, anchorX, anchorY) {
    commandF4(162, this.id, controlX, controlY, anchorX, anchorY);
};
proto.setCubicCurveTo = function (controlX1, controlY1, controlX2, controlY2, anchorX, anchorY) {
    commandF6(163, this.id, controlX1, controlY1, controlX2, controlY2, anchorX, anchorY);
};
proto.setDrawArc = function (x, y, radius, startAngle, endAngle, anticlockwise) {
    var at = writer.begin(8, 164);
    if (at < 0)
        return;
    var f32 = views.f32;
    views.i32[at] = 164;
    views.i32[at + 1] = this.id;
    f32[at + 2] = x;
    f32[at + 3] = y;
    f32[at + 4] = radius;
    f32[at + 5] = startAngle;
    f32[at + 6] = endAngle;
    views.i32[at + 7] = flag(anticlockwise);
    writer.end(8);
};
proto.setGraphicsClear = function () {
    command0(165, this.id);
};

// Static helpers.

// The source of a native bitmap: none, a loaded image, a render texture, a
// compressed texture (its levels go straight to the native bitmap, after the
// pending commands) or another native bitmap.
function setSourceToNativeBitmapData(bitmap, source) {
    var bitmapId = bitmap ? bitmap.$id | 0 : 0;
    if (source === null || source === undefined) {
        commandI(166, bitmapId, -1);
        return;
    }
    if (source.$nrImageId !== undefined) {
        commandII(166, bitmapId, 0, source.$nrImageId);
        return;
    }
    if (source.$nrRenderTextureId !== undefined) {
        commandII(166, bitmapId, 1, source.$nrRenderTextureId);
        return;
    }
    if (source.compressedTextureData && bitmap && typeof bitmap.addCompressTextureData === "function") {
        writer.flush();
        uploadCompressedLevels(bitmap, source.compressedTextureData);
        return;
    }
    if (isNativeBitmapData(source)) {
        commandII(166, bitmapId, 3, source.$id);
        return;
    }
    reportEngineError("-----bitmapData source error-----");
}

// The runtime's classes are constructor objects (typeof "object") that
// answer instanceof (pinned by NativeRenderSceneTest.SceneBuiltThroughTheWriterDrawsFrameAfterFrame).
function isNativeBitmapData(value) {
    var bitmapClass = native.NativeBitmapData;
    return Boolean(bitmapClass && bitmapClass.prototype) && value instanceof bitmapClass;
}

// Levels are {byteArray, width, height, level, glInternalFormat}, possibly
// grouped in arrays (one per face).
function uploadCompressedLevels(bitmap, levels) {
    for (var k = 0; k < levels.length; ++k) {
        var level = levels[k];
        if (Array.isArray(level))
            uploadCompressedLevels(bitmap, level);
        else if (level)
            bitmap.addCompressTextureData(level.byteArray, level.width, level.height, level.level,
                level.glInternalFormat);
    }
}

function reportEngineError(text) {
    var engine = global.vorel;
    if (engine && typeof engine.error === "function")
        engine.error(text);
    else
        console.error(text);
}

function disposeNativeBitmapData(bitmap) {
    if (bitmap)
        command0(172, bitmap.$id | 0);
}

function disposeTextData(node) {
    command0(149, nodeIdOf(node));
}

function disposeGraphicData(node) {
    command0(148, nodeIdOf(node));
}

NativeDisplayObject.setSourceToNativeBitmapData = setSourceToNativeBitmapData;
NativeDisplayObject.setValuesToNativeBitmapData = setValuesToNativeBitmapData;
NativeDisplayObject.disposeNativeBitmapData = disposeNativeBitmapData;
NativeDisplayObject.disposeTextData = disposeTextData;
NativeDisplayObject.disposeGraphicData = disposeGraphicData;
NativeDisplayObject.setFilterPadding = filters.setFilterPadding;
NativeDisplayObject.createFilter = filters.createFilter;
NativeDisplayObject.setDataToFilter = filters.setDataToFilter;

module.exports = NativeDisplayObject;

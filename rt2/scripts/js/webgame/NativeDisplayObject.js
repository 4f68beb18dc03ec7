"use strict";
// The script side of one native display-list node: the engine mirrors each of
// its display objects into a NativeDisplayObject, and every setter writes one
// command (two or three for the few that say so) into the shared command
// buffer. The node itself lives in the runtime; this object keeps its NrNode
// handle alive and knows its id.
var native = require("../common/Native");
var utf8 = require("../common/Utf8");
var commandTable = require("./DisplayListCommands");
var writer = require("./DisplayListWriter");
var filters = require("./NativeFilters");

var ids = commandTable.ids;
var lengths = commandTable.lengths;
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
    commandII(ids.addChildAt, this.id, childId, index);
};
proto.removeChild = function (childId) {
    commandI(ids.removeChild, this.id, childId);
};
proto.swapChild = function (index1, index2) {
    commandII(ids.swapChild, this.id, index1, index2);
};
proto.setChildrenSortMode = function (mode) {
    commandI(ids.setChildrenSortMode, this.id, mode === "increaseY" ? 1 : mode === "decreaseY" ? 2 : 0);
};
proto.sortChildren = function () {
    command0(ids.sortChildren, this.id);
};
proto.setSortableChildren = function (value) {
    commandI(ids.setSortableChildren, this.id, flag(value));
};
proto.setZIndex = function (value) {
    commandF(ids.setZIndex, this.id, value);
};

// Transform and display.
proto.setX = function (value) {
    commandF(ids.setX, this.id, value);
};
proto.setY = function (value) {
    commandF(ids.setY, this.id, value);
};
proto.setRotation = function (value) {
    commandF(ids.setRotation, this.id, value);
};
proto.setScaleX = function (value) {
    commandF(ids.setScaleX, this.id, value);
};
proto.setScaleY = function (value) {
    commandF(ids.setScaleY, this.id, value);
};
proto.setSkewX = function (value) {
    commandF(ids.setSkewX, this.id, value);
};
proto.setSkewY = function (value) {
    commandF(ids.setSkewY, this.id, value);
};
proto.setAlpha = function (value) {
    commandF(ids.setAlpha, this.id, value);
};
proto.setAnchorOffsetX = function (value) {
    commandF(ids.setAnchorOffsetX, this.id, value);
};
proto.setAnchorOffsetY = function (value) {
    commandF(ids.setAnchorOffsetY, this.id, value);
};
proto.setVisible = function (value) {
    commandI(ids.setVisible, this.id, flag(value));
};
proto.setBlendMode = function (mode) {
    commandI(ids.setBlendMode, this.id, mode);
};
proto.setMaskRect = function (x, y, width, height) {
    rectangleCommand(ids.setMaskRect, this.id, x, y, width, height);
};
proto.setScrollRect = function (x, y, width, height) {
    rectangleCommand(ids.setScrollRect, this.id, x, y, width, height);
};
proto.setMask = function (mask) {
    commandI(ids.setMask, this.id, mask === null || mask === undefined ? -1 : nodeIdOf(mask));
};
proto.setFilters = function (list) {
    filters.writeFilterList(this.id, list);
};
proto.setTint = function (color) {
    commandI(ids.setTint, this.id, color);
};
proto.setWidth = function (value) {
    commandF(ids.setWidth, this.id, value);
};
proto.setHeight = function (value) {
    commandF(ids.setHeight, this.id, value);
};
proto.setCacheAsBitmap = function (value) {
    commandI(ids.setCacheAsBitmap, this.id, flag(value));
};
proto.setMatrix = function (a, b, c, d, tx, ty) {
    if (a !== null && typeof a === "object")
        commandF6(ids.setMatrix, this.id, a.a, a.b, a.c, a.d, a.tx, a.ty);
    else
        commandF6(ids.setMatrix, this.id, a, b, c, d, tx, ty);
};
proto.setSmoothing = function (value) {
    commandI(ids.setSmoothing, this.id, flag(value));
};
proto.setIsTyping = function (value) {
    commandI(ids.setIsTyping, this.id, flag(value));
};
// The engine registers callbacks here that native rendering never calls.
proto.addCallBack = function () { };

// Bitmaps.
function setValuesToNativeBitmapData(texture, nodeId) {
    var bitmapData = texture && texture.$bitmapData;
    if (!bitmapData || !bitmapData.source)
        return;
    var at = writer.begin(lengths.setTextureRegion, ids.setTextureRegion);
    if (at < 0)
        return;
    var i32 = views.i32;
    var f32 = views.f32;
    i32[at] = ids.setTextureRegion;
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
    writer.end(lengths.setTextureRegion);
}

proto.setTexture = function (texture) {
    setValuesToNativeBitmapData(texture, this.id);
    commandI(ids.setTexture, this.id, bitmapIdOf(texture));
    var grid = texture && texture.scale9Grid;
    if (grid)
        commandF4(ids.setScale9Grid, this.id, grid.x, grid.y, grid.width, grid.height);
};
proto.setBitmapDataToMesh = function (texture) {
    setValuesToNativeBitmapData(texture, this.id);
    commandI(ids.setBitmapDataToMesh, this.id, bitmapIdOf(texture));
};
proto.setBitmapDataToParticle = function (texture) {
    setValuesToNativeBitmapData(texture, this.id);
    commandI(ids.setBitmapDataToParticle, this.id, bitmapIdOf(texture));
};
proto.setBitmapFillMode = function (mode) {
    commandI(ids.setBitmapFillMode, this.id, mode === "repeat" ? 1 : mode === "clip" ? 2 : 0);
};
proto.setScale9Grid = function (x, y, width, height) {
    rectangleCommand(ids.setScale9Grid, this.id, x, y, width, height);
};
// Entries of a bitmap batch: `values` in groups of 10 (a partial group is not sent).
proto.setDataToBitmapNode = function (texture, values) {
    var groups = values ? Math.floor((values.length >>> 0) / 10) : 0;
    var words = lengths.setDataToBitmapNode + groups * 10;
    var at = writer.begin(words, ids.setDataToBitmapNode);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.setDataToBitmapNode;
    i32[at + 1] = this.id;
    i32[at + 2] = bitmapIdOf(texture);
    i32[at + 3] = groups;
    writer.writeFloats(at + 4, values, groups * 10);
    writer.end(words);
};
proto.setDataToMesh = function (vertices, indices, uvs) {
    commandFloats(ids.setVertices, this.id, vertices);
    commandFloats(ids.setIndices, this.id, indices);
    commandFloats(ids.setUVs, this.id, uvs);
};

// Particles.
proto.setParticleConfig = function (values) {
    commandFloats(ids.setParticleConfig, this.id, values);
};
proto.setStartToParticle = function (values) {
    commandFloats(ids.setStartToParticle, this.id, values);
};
proto.setStopToParticle = function (clear) {
    commandI(ids.setStopToParticle, this.id, flag(clear));
};
proto.setCustomData = function () {
    console.warn(particleLibraryTooOld);
};

// Text fields: setTextFieldProperty with the payload's word count and the property id.
function textInt(nodeId, property, value) {
    var at = writer.begin(lengths.setTextFieldProperty + 1, ids.setTextFieldProperty);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.setTextFieldProperty;
    i32[at + 1] = nodeId;
    i32[at + 2] = 1;
    i32[at + 3] = property;
    i32[at + 4] = value;
    writer.end(lengths.setTextFieldProperty + 1);
}

function textFloat(nodeId, property, value) {
    var at = writer.begin(lengths.setTextFieldProperty + 1, ids.setTextFieldProperty);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.setTextFieldProperty;
    i32[at + 1] = nodeId;
    i32[at + 2] = 1;
    i32[at + 3] = property;
    views.f32[at + 4] = value;
    writer.end(lengths.setTextFieldProperty + 1);
}

function textString(nodeId, property, text) {
    var byteLength = utf8.byteLength(text);
    var size = writer.textWords(byteLength);
    var at = writer.begin(lengths.setTextFieldProperty + size, ids.setTextFieldProperty);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.setTextFieldProperty;
    i32[at + 1] = nodeId;
    i32[at + 2] = size;
    i32[at + 3] = property;
    writer.writeText(at + 4, text, byteLength);
    writer.end(lengths.setTextFieldProperty + size);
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
    var at = writer.begin(lengths.setTextFieldProperty + size, ids.setTextFieldProperty);
    if (at < 0)
        return;
    var i32 = views.i32;
    var f32 = views.f32;
    i32[at] = ids.setTextFieldProperty;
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
    writer.end(lengths.setTextFieldProperty + size);
};

// Graphics.
proto.setBeginFill = function (color, alpha) {
    var at = writer.begin(lengths.beginFill, ids.beginFill);
    if (at < 0)
        return;
    views.i32[at] = ids.beginFill;
    views.i32[at + 1] = this.id;
    views.i32[at + 2] = color;
    views.f32[at + 3] = alpha === undefined ? 1 : alpha;
    writer.end(lengths.beginFill);
};

// 0xRRGGBBAA from a 0xRRGGBB colour and an alpha of 0 to 1.
function colorWithAlpha(color, alpha) {
    var a = Math.round(Math.min(Math.max(+alpha, 0), 1) * 255) || 0;
    return ((color & 0xffffff) << 8) | a;
}

proto.setBeginGradientFill = function (type, colors, alphas, ratios, matrix) {
    var stops = colors ? colors.length >>> 0 : 0;
    var words = lengths.beginGradientFill + 2 * stops;
    var at = writer.begin(words, ids.beginGradientFill);
    if (at < 0)
        return;
    var i32 = views.i32;
    var f32 = views.f32;
    var m = matrix || { a: 1, b: 0, c: 0, d: 1, tx: 0, ty: 0 };
    i32[at] = ids.beginGradientFill;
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
    command0(ids.endFill, this.id);
};
proto.setLineStyle = function (thickness, color, alpha) {
    var at = writer.begin(lengths.lineStyle, ids.lineStyle);
    if (at < 0)
        return;
    var i32 = views.i32;
    i32[at] = ids.lineStyle;
    i32[at + 1] = this.id;
    i32[at + 2] = thickness > 0 ? Math.min(Math.floor(thickness), 0x7fffffff) : 0;
    i32[at + 3] = color;
    views.f32[at + 4] = alpha === undefined ? 1 : alpha;
    writer.end(lengths.lineStyle);
};
proto.setDrawRect = function (x, y, width, height) {
    commandF4(ids.drawRect, this.id, x, y, width, height);
};
proto.setDrawRoundRect = function (x, y, width, height, ellipseWidth, ellipseHeight) {
    commandF6(ids.drawRoundRect, this.id, x, y, width, height, ellipseWidth, ellipseHeight);
};
proto.setDrawCircle = function (x, y, radius) {
    commandF3(ids.drawCircle, this.id, x, y, radius);
};
proto.setDrawEllipse = function (x, y, width, height) {
    commandF4(ids.drawEllipse, this.id, x, y, width, height);
};
proto.setMoveTo = function (x, y) {
    commandF2(ids.moveTo, this.id, x, y);
};
proto.setLineTo = function (x, y) {
    commandF2(ids.lineTo, this.id, x, y);
};
proto.setCurveTo = function (controlX, controlY, anchorX, anchorY) {
    commandF4(ids.curveTo, this.id, controlX, controlY, anchorX, anchorY);
};
proto.setCubicCurveTo = function (controlX1, controlY1, controlX2, controlY2, anchorX, anchorY) {
    commandF6(ids.cubicCurveTo, this.id, controlX1, controlY1, controlX2, controlY2, anchorX, anchorY);
};
proto.setDrawArc = function (x, y, radius, startAngle, endAngle, anticlockwise) {
    var at = writer.begin(lengths.drawArc, ids.drawArc);
    if (at < 0)
        return;
    var f32 = views.f32;
    views.i32[at] = ids.drawArc;
    views.i32[at + 1] = this.id;
    f32[at + 2] = x;
    f32[at + 3] = y;
    f32[at + 4] = radius;
    f32[at + 5] = startAngle;
    f32[at + 6] = endAngle;
    views.i32[at + 7] = flag(anticlockwise);
    writer.end(lengths.drawArc);
};
proto.setGraphicsClear = function () {
    command0(ids.clear, this.id);
};

// Static helpers.

// The source of a native bitmap: none, a loaded image, a render texture, a
// compressed texture (its levels go straight to the native bitmap, after the
// pending commands) or another native bitmap.
function setSourceToNativeBitmapData(bitmap, source) {
    var bitmapId = bitmap ? bitmap.$id | 0 : 0;
    if (source === null || source === undefined) {
        commandI(ids.setSourceToNativeBitmapData, bitmapId, -1);
        return;
    }
    if (source.$nrImageId !== undefined) {
        commandII(ids.setSourceToNativeBitmapData, bitmapId, 0, source.$nrImageId);
        return;
    }
    if (source.$nrRenderTextureId !== undefined) {
        commandII(ids.setSourceToNativeBitmapData, bitmapId, 1, source.$nrRenderTextureId);
        return;
    }
    if (source.compressedTextureData && bitmap && typeof bitmap.addCompressTextureData === "function") {
        writer.flush();
        uploadCompressedLevels(bitmap, source.compressedTextureData);
        return;
    }
    if (isNativeBitmapData(source)) {
        commandII(ids.setSourceToNativeBitmapData, bitmapId, 3, source.$id);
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
        command0(ids.disposeNativeBitmapData, bitmap.$id | 0);
}

function disposeTextData(node) {
    command0(ids.disposeTextData, nodeIdOf(node));
}

function disposeGraphicData(node) {
    command0(ids.disposeGraphicData, nodeIdOf(node));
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

"use strict";
// The display-list command buffer as the writer sees it: each command's id
// and operand shape (the letters of the native command table: o the target
// id, n another node's id, m a bitmap data id, i i32, u u32, f f32, t flag,
// c the count of the tail's items, ? an operand left out after a -1, s a
// string, * the shape of one tail item, d an f64 on an even word; a number
// repeats the next letter). The native table is the source: a test compares
// these rows with it.

var commands = {
    removeChild: [2, "on"],
    addChildAt: [3, "oni"],
    swapChild: [4, "oii"],
    setChildrenSortMode: [5, "oi"],
    setX: [101, "of"],
    setY: [102, "of"],
    setRotation: [103, "of"],
    setScaleX: [104, "of"],
    setScaleY: [105, "of"],
    setSkewX: [106, "of"],
    setSkewY: [107, "of"],
    setAlpha: [108, "of"],
    setWidth: [114, "of"],
    setHeight: [115, "of"],
    setAnchorOffsetX: [116, "of"],
    setAnchorOffsetY: [117, "of"],
    setVisible: [118, "ot"],
    setScale9Grid: [124, "o4f"],
    setMatrix: [125, "o6f"],
    setBlendMode: [126, "oi"],
    setMaskRect: [127, "o4f"],
    setScrollRect: [128, "o4f"],
    setMask: [131, "on"],
    setFilters: [134, "oc*u"],
    setCacheAsBitmap: [135, "ot"],
    setFilterPadding: [136, "o4f"],
    setIsTyping: [137, "ot"],
    deleteNode: [140, "o"],
    deleteFilter: [142, "o"],
    setVertices: [144, "oc*f"],
    setUVs: [145, "oc*f"],
    setIndices: [146, "oc*f"],
    disposeGraphicData: [148, "o"],
    disposeTextData: [149, "o"],
    setBitmapFillMode: [150, "oi"],
    setTextFieldProperty: [151, "oci*u"],
    beginFill: [152, "ouf"],
    beginGradientFill: [153, "oic6f*fu"],
    endFill: [154, "o"],
    lineStyle: [155, "oiuf"],
    drawRect: [156, "o4f"],
    drawRoundRect: [157, "o6f"],
    drawCircle: [158, "o3f"],
    drawEllipse: [159, "o4f"],
    moveTo: [160, "o2f"],
    lineTo: [161, "o2f"],
    curveTo: [162, "o4f"],
    cubicCurveTo: [163, "o6f"],
    drawArc: [164, "o5ft"],
    clear: [165, "o"],
    setSourceToNativeBitmapData: [166, "oi?i"],
    setTextureRegion: [167, "o10fi"],
    setTexture: [168, "om"],
    setBitmapDataToMesh: [169, "om"],
    setBitmapDataToParticle: [170, "om"],
    setDataToBitmapNode: [171, "omc*10f"],
    disposeNativeBitmapData: [172, "o"],
    setFilterUniform: [173, "oic*d"],
    setDataToFilter: [174, "oisss"],
    setFilterUniformValues: [175, "oc*d"],
    setZIndex: [176, "of"],
    sortChildren: [177, "o"],
    setSortableChildren: [178, "ot"],
    setTint: [179, "ou"],
    setSmoothing: [180, "ot"],
    setParticleConfig: [901, "oc*f"],
    setStopToParticle: [903, "ot"],
    setStartToParticle: [904, "oc*f"]
};

var index = require("../common/CommandShapes").index(commands);

exports.commands = commands;
// Name to id, and name to the words before any optional operand, string or
// tail.
exports.ids = index.ids;
exports.lengths = index.lengths;

"use strict";
// The GL batch command stream as the writer sees it: each command's id and
// operand shape (the letters of the native command table: u u32, i signed,
// f f32, b bool, t exactly-1 flag, o batch object, m image id, s string,
// n count of the words that follow; a number repeats the next letter). The
// native table is the source: a test compares these rows with it.

var commands = {
    activeTexture: [1, "u"],
    attachShader: [2, "oo"],
    bindBuffer: [3, "uo"],
    bindFramebuffer: [4, "uo"],
    bindRenderbuffer: [5, "uo"],
    bindTexture: [6, "uo"],
    blendColor: [7, "4f"],
    blendEquation: [8, "u"],
    blendEquationSeparate: [9, "uu"],
    blendFunc: [10, "uu"],
    blendFuncSeparate: [11, "4u"],
    clear: [12, "u"],
    clearColor: [13, "4f"],
    clearDepth: [14, "f"],
    clearStencil: [15, "i"],
    colorMask: [16, "4u"],
    compileShader: [17, "o"],
    copyTexImage2D: [18, "uiu5i"],
    copyTexSubImage2D: [19, "u7i"],
    cullFace: [20, "u"],
    deleteBuffer: [21, "o"],
    deleteFramebuffer: [22, "o"],
    deleteProgram: [23, "o"],
    deleteRenderbuffer: [24, "o"],
    deleteShader: [25, "o"],
    deleteTexture: [26, "o"],
    depthFunc: [27, "u"],
    depthMask: [28, "b"],
    depthRange: [29, "ff"],
    detachShader: [30, "oo"],
    disable: [31, "u"],
    disableVertexAttribArray: [32, "u"],
    drawArrays: [33, "uii"],
    drawElements: [34, "uiui"],
    enable: [35, "u"],
    enableVertexAttribArray: [36, "u"],
    framebufferRenderbuffer: [39, "uuuo"],
    framebufferTexture2D: [40, "uuuoi"],
    frontFace: [41, "u"],
    generateMipmap: [42, "u"],
    hint: [43, "uu"],
    lineWidth: [44, "f"],
    linkProgram: [45, "o"],
    pixelStorei: [46, "ui"],
    polygonOffset: [47, "ff"],
    renderbufferStorage: [48, "uuii"],
    sampleCoverage: [49, "fb"],
    scissor: [50, "4i"],
    stencilFunc: [51, "uiu"],
    stencilFuncSeparate: [52, "uuiu"],
    stencilMask: [53, "u"],
    stencilMaskSeparate: [54, "uu"],
    stencilOp: [55, "3u"],
    stencilOpSeparate: [56, "4u"],
    texParameterf: [57, "uuf"],
    texParameteri: [58, "uui"],
    uniform1f: [59, "if"],
    uniform1fv: [60, "if"],
    uniform1i: [61, "ii"],
    uniform1iv: [62, "ii"],
    uniform2f: [63, "iff"],
    uniform2fv: [64, "i2f"],
    uniform2i: [65, "iii"],
    uniform2iv: [66, "i2i"],
    uniform3f: [67, "i3f"],
    uniform3fv: [68, "i3f"],
    uniform3i: [69, "i3i"],
    uniform3iv: [70, "i3i"],
    uniform4f: [71, "i4f"],
    uniform4fv: [72, "i4f"],
    uniform4i: [73, "i4i"],
    uniform4iv: [74, "i4i"],
    uniformMatrix2fv: [75, "ib4f"],
    uniformMatrix3fv: [76, "ib9f"],
    uniformMatrix4fv: [77, "ib16f"],
    useProgram: [78, "o"],
    validateProgram: [79, "o"],
    vertexAttrib1f: [80, "uf"],
    vertexAttrib1fv: [81, "uf"],
    vertexAttrib2f: [82, "uff"],
    vertexAttrib2fv: [83, "u2f"],
    vertexAttrib3f: [84, "u3f"],
    vertexAttrib3fv: [85, "u3f"],
    vertexAttrib4f: [86, "u4f"],
    vertexAttrib4fv: [87, "u4f"],
    vertexAttribPointer: [88, "uiubii"],
    viewport: [89, "4i"],
    createBuffer: [90, "o"],
    createFramebuffer: [91, "o"],
    createProgram: [92, "o"],
    createRenderbuffer: [93, "o"],
    createShader: [94, "ou"],
    createTexture: [95, "o"],
    texImage2DImage: [96, "uiiuum"],
    texSubImage2DImage: [97, "uiiiuum"],
    bindAttribLocation: [98, "ous"],
    rotate: [3001, "f"],
    scale: [3002, "ff"],
    translate: [3003, "ff"],
    transform: [3004, "6f"],
    setTransform: [3005, "6f"],
    save: [3006, ""],
    restore: [3007, ""],
    copyToCurrentTexture: [3009, "3u"],
    copyToPartOfCurrentTexture: [3010, "4u"],
    beginPath: [3011, ""],
    closePath: [3012, ""],
    moveTo: [3013, "ff"],
    lineTo: [3014, "ff"],
    fill: [3015, ""],
    stroke: [3017, ""],
    bezierCurveTo: [3018, "6f"],
    quadraticCurveTo: [3019, "4f"],
    arc: [3020, "5ft"],
    setFontPath: [3022, "s"],
    setTextBaseline: [3024, "s"],
    setTextAlign: [3025, "s"],
    drawImage: [3027, "n"],
    setGlobalAlpha: [3028, "f"],
    setFillColor: [3029, "u"],
    setLineWidth: [3030, "u"],
    setLineCap: [3031, "u"],
    setStrokeColor: [3032, "u"],
    setFontInfo: [3033, "ftt"],
    clearRect: [3034, "4i"],
    clip: [3035, ""],
    fillRect: [3036, "4f"],
    rect: [3037, "4f"],
    strokeText: [3038, "ffs"],
    fillText: [3039, "ffs"],
    setWidth: [3041, "u"],
    setHeight: [3042, "u"],
    selectContext: [4001, "u"],
    copyTexImage2DToCurrentTexture: [4002, "3u"],
    drawToDrawingBuffer: [4003, ""],
    setCanvasWidth: [4004, "u"],
    setCanvasHeight: [4005, "u"]
};

// The words of a command before its string or its counted words: the id and
// the fixed operands.
function fixedWords(shape) {
    var words = 1;
    var repeat = 0;
    for (var i = 0; i < shape.length; ++i) {
        var c = shape.charAt(i);
        if (c >= "0" && c <= "9") {
            repeat = repeat * 10 + (c.charCodeAt(0) - 48);
            continue;
        }
        if (c !== "s")
            words += repeat || 1;
        repeat = 0;
    }
    return words;
}

var ids = {};
var lengths = {};
for (var name in commands) {
    ids[name] = commands[name][0];
    lengths[name] = fixedWords(commands[name][1]);
}

exports.commands = commands;
// Name to id, and name to the words before any string or counted tail.
exports.ids = ids;
exports.lengths = lengths;

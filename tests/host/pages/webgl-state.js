// A page written for a browser that checks what its WebGL context reads back,
// as conformance pages do: it clears, draws a triangle and logs the pixels it
// reads (unless said otherwise, a green triangle that covers the canvas over a
// red clear). "?case=" chooses the scene:
// - screen: the page's only canvas, 4 x 4, shown; no viewport call
//   ("&full": the canvas is the window's size instead).
// - small: the only canvas, 50 x 50, shown; no viewport call. A red triangle
//   in the middle of clip space over a blue clear, read at its inside
//   (20, 15) and at two corners of the canvas outside it.
// - grow: the only canvas, 4 x 4, shown; no viewport call. A red cover over
//   a blue clear, then the canvas becomes 8 x 8 and the same draw ("grown"),
//   then the same after viewport(0, 0, 8, 8) ("viewport").
// - offscreen: a screen-sized 2D canvas shown, then a 64 x 64 WebGL canvas;
//   no viewport call ("&scissor": the scissor test on, with no scissor call).
// - beside2d: as offscreen, with the one attribute set once at load and the
//   viewport set on every frame, while the 2D canvas draws every frame
//   ("&late": the WebGL canvas draws before the 2D canvas is added).
// - besidewebgl: the same beside a shown WebGL canvas that draws blue on every
//   frame, made after the other one drew.
// - resized: a 16 x 16 WebGL canvas (antialias off) beside the shown 2D
//   canvas, made 32 x 32 between getContext and its first call ("&alone":
//   with no canvas shown and not in the document; "&called": one call comes
//   before the resize). With the scissor test on and no scissor call, a green
//   clear, read at (1, 1) and (20, 20), with the boxes.
// The scenes that draw on every frame log frames 1 to 6; the others log "load"
// and "frame 1".
var query = location.search;
var scene = (/case=([a-z0-9]+)/.exec(query) || [])[1];
var frames = 0;

function log(text) {
    console.log('webgl-state: ' + text);
}

// Sets up a program that draws the triangle of `corners` (clip space) in the
// colour `rgb` ("r, g, b").
function triangle(gl, rgb, corners) {
    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(' + rgb + ', 1.0); }'));
    gl.bindAttribLocation(program, 0, 'p');
    gl.linkProgram(program);
    gl.useProgram(program);
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(corners), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
}

// All of clip space.
var cover = [-1, -1, 3, -1, -1, 3];

function greenCover(gl) {
    triangle(gl, '0.0, 1.0, 0.0', cover);
}

function pixel(gl, x, y) {
    var rgba = new Uint8Array(4);
    gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    return Array.prototype.join.call(rgba, ',');
}

function box(gl, name) {
    return Array.prototype.join.call(gl.getParameter(name), ',');
}

function boxes(gl) {
    return 'viewport ' + box(gl, gl.VIEWPORT) + ' scissor ' + box(gl, gl.SCISSOR_BOX);
}

// Clears red, draws the green cover and logs two pixels (near the lower-left
// and the upper-right corner) with the viewport and the scissor box.
function drawAndRead(gl, width, height, when) {
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    log(when + ' ' + pixel(gl, 1, 1) + ' ' + pixel(gl, width - 2, height - 2) + ' ' + boxes(gl));
}

// Clears blue, draws the red triangle and logs the pixels at `points` with
// the boxes.
function drawRedAndRead(gl, points, when) {
    gl.clearColor(0, 0, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    log(when + ' ' + points.map(function (p) {
        return pixel(gl, p[0], p[1]);
    }).join(' ') + ' ' + boxes(gl));
}

function canvasOf(width, height, shown) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    if (shown)
        document.body.appendChild(canvas);
    return canvas;
}

function shown2D() {
    var context = canvasOf(window.innerWidth, window.innerHeight, true).getContext('2d');
    return function () {
        context.fillStyle = frames % 2 ? '#0000ff' : '#000080';
        context.fillRect(0, 0, window.innerWidth, window.innerHeight);
    };
}

function webgl(size, shown) {
    var gl = canvasOf(size, size, shown).getContext('webgl');
    greenCover(gl);
    return gl;
}

function firstDraw(draw) {
    draw('load');
    requestAnimationFrame(function () {
        draw('frame 1');
    });
}

function everyFrame(gl, other) {
    function frame() {
        ++frames;
        if (other)
            other();
        gl.viewport(0, 0, 64, 64);
        drawAndRead(gl, 64, 64, 'frame ' + frames);
        if (frames < 6)
            requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
}

if (scene === 'screen') {
    var full = query.indexOf('full') >= 0;
    var width = full ? window.innerWidth : 4;
    var height = full ? window.innerHeight : 4;
    var gl = canvasOf(width, height, true).getContext('webgl');
    greenCover(gl);
    firstDraw(function (when) {
        drawAndRead(gl, width, height, when);
    });
} else if (scene === 'offscreen') {
    var draw2D = shown2D();
    draw2D();
    var gl = webgl(64, false);
    if (query.indexOf('scissor') >= 0)
        gl.enable(gl.SCISSOR_TEST);
    firstDraw(function (when) {
        drawAndRead(gl, 64, 64, when);
    });
} else if (scene === 'small') {
    var gl = canvasOf(50, 50, true).getContext('webgl');
    triangle(gl, '1.0, 0.0, 0.0', [-0.5, -0.5, 0.5, -0.5, 0, 0.5]);
    firstDraw(function (when) {
        drawRedAndRead(gl, [[20, 15], [0, 0], [0, 49]], when);
    });
} else if (scene === 'grow') {
    var canvas = canvasOf(4, 4, true);
    var gl = canvas.getContext('webgl');
    triangle(gl, '1.0, 0.0, 0.0', cover);
    drawRedAndRead(gl, [[1, 1], [3, 3]], 'load');
    canvas.width = canvas.height = 8;
    var points = [[1, 1], [3, 3], [6, 6]];
    drawRedAndRead(gl, points, 'grown');
    gl.viewport(0, 0, 8, 8);
    drawRedAndRead(gl, points, 'viewport');
} else if (scene === 'resized') {
    if (query.indexOf('alone') < 0)
        shown2D()();
    var canvas = canvasOf(16, 16, false);
    var gl = canvas.getContext('webgl', { antialias: false });
    if (query.indexOf('called') >= 0)
        gl.clearColor(0, 1, 0, 1);
    canvas.width = canvas.height = 32;
    gl.enable(gl.SCISSOR_TEST);
    gl.clearColor(0, 1, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    log('load ' + pixel(gl, 1, 1) + ' ' + pixel(gl, 20, 20) + ' ' + boxes(gl));
} else if (scene === 'beside2d') {
    var late = query.indexOf('late') >= 0;
    var draw2D = late ? null : shown2D();
    var gl = webgl(64, false);
    drawAndRead(gl, 64, 64, 'load');
    if (late)
        draw2D = shown2D();
    everyFrame(gl, draw2D);
} else if (scene === 'besidewebgl') {
    var gl = webgl(64, false);
    drawAndRead(gl, 64, 64, 'load');
    var shownCanvas = canvasOf(window.innerWidth, window.innerHeight, false);
    var main = shownCanvas.getContext('webgl');
    main.clearColor(0, 0, 1, 1);
    document.body.appendChild(shownCanvas);
    everyFrame(gl, function () {
        main.clear(main.COLOR_BUFFER_BIT);
    });
}
// Whether the runtime batches the calls (a browser has no such option).
var batch = typeof vorel_native === 'object' ? vorel_native.getOption('nativeGLBatch') : 'none';
log('scene ' + scene + ' batch ' + batch);

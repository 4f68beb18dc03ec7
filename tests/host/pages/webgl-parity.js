// A page written for a browser that logs what its WebGL contexts answer and
// read back, one "parity: " line per answer, in the order it asks, and
// "parity: done" when it has asked everything. "?case=" chooses the scene:
// - scissor (webgl-parity-scissor.html): two 16 x 16 markup canvases, one
//   without and one with antialiasing; 1 x 1 scissor boxes down the diagonal,
//   each cleared green or drawn green, and every row read back.
// - viewport (webgl-parity-viewport.html): two 64 x 128 markup canvases; a
//   blue quad of half the viewport's size drawn for several viewports, some
//   off the canvas or larger than it; rows and columns through it read back.
// - rgbfbo: a framebuffer on an RGB texture cleared green, drawn onto the
//   canvas under alpha blending.
// - elements: an element buffer deleted and made again, then drawn.
// - stencil: a stencil buffer never cleared passes an EQUAL 0 test, in a
//   framebuffer and in the drawing buffer.
// - attrib0: 60,000 vertices drawn with attribute 0 enabled and disabled.
// - indices65536: more than 65,536 byte indices in one draw.
// - answers: line widths refused and taken, uniform locations, framebuffer
//   targets, object names, active uniforms and attributes across two
//   contexts, and the bindings answered.
// - uploads: an attribute pointer and a canvas upload right after binds.
// - reads: reads of zero width or height, at load and in the middle of a frame.
// The colours of the drawing helpers are set as test utilities set them: from
// the current program that getParameter answers.
var query = location.search;
var scene = (/case=([a-z0-9]+)/.exec(query) || [])[1];

function log(text) {
    console.log('parity: ' + text);
}

// A canvas made by script, in the document with "&shown" in the query.
function canvasOf(width, height) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    if (query.indexOf('shown') >= 0)
        document.body.appendChild(canvas);
    return canvas;
}

function shader(gl, type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}

// A linked program, its attributes bound at the given locations ({name: location}).
function programOf(gl, vertexSource, fragmentSource, locations) {
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl, gl.VERTEX_SHADER, vertexSource));
    gl.attachShader(program, shader(gl, gl.FRAGMENT_SHADER, fragmentSource));
    for (var name in locations || {})
        gl.bindAttribLocation(program, locations[name], name);
    gl.linkProgram(program);
    return program;
}

var colorVertex = 'attribute vec4 vPosition; void main() { gl_Position = vPosition; }';
var colorFragment = 'precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }';

// Makes a colour program current and a quad (two triangles, `scale` of the
// viewport) attribute 0's data. Returns nothing, as test helpers often do.
function setupColorQuad(gl, scale) {
    gl.useProgram(programOf(gl, colorVertex, colorFragment, { vPosition: 0 }));
    var s = scale;
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([s, s, -s, s, -s, -s, s, s, -s, -s, s, -s]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
}

// Sets u_color of the current program.
function setColor(gl, color) {
    var program = gl.getParameter(gl.CURRENT_PROGRAM);
    var loc = gl.getUniformLocation(program, 'u_color');
    gl.uniform4fv(loc, color);
}

function drawColorQuad(gl, color) {
    setColor(gl, color);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
}

// The pixels of a box as runs: "R,G,B,A*N ..."; "-" for no pixel.
function read(gl, x, y, width, height) {
    var count = Math.max(width, 0) * Math.max(height, 0);
    var pixels = new Uint8Array(count * 4);
    gl.readPixels(x, y, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    var runs = [];
    var last = '';
    var repeat = 0;
    for (var i = 0; i < count; ++i) {
        var pixel = Array.prototype.join.call(pixels.subarray(i * 4, i * 4 + 4), ',');
        if (pixel === last) {
            ++repeat;
            continue;
        }
        if (repeat)
            runs.push(last + '*' + repeat);
        last = pixel;
        repeat = 1;
    }
    if (repeat)
        runs.push(last + '*' + repeat);
    return runs.length ? runs.join(' ') : '-';
}

function errorOf(gl) {
    return '0x' + gl.getError().toString(16);
}

function scissorScene() {
    ['first', 'second'].forEach(function (id, n) {
        var gl = document.getElementById(id).getContext('webgl', { antialias: n === 1 });
        setupColorQuad(gl, 1);
        ['clear', 'draw'].forEach(function (how) {
            gl.disable(gl.SCISSOR_TEST);
            gl.clearColor(0, 0, 0, 0);
            gl.clear(gl.COLOR_BUFFER_BIT);
            gl.enable(gl.SCISSOR_TEST);
            gl.clearColor(0, 1, 0, 1);
            for (var i = 0; i < 16; ++i) {
                gl.scissor(i, i, 1, 1);
                if (how === 'clear')
                    gl.clear(gl.COLOR_BUFFER_BIT);
                else
                    drawColorQuad(gl, [0, 1, 0, 1]);
            }
            for (var row = 0; row < 16; ++row) {
                log('scissor ' + id + ' ' + how + ' row ' + row + ': box ' + read(gl, row, row, 1, 1) + ' left '
                    + read(gl, 0, row, row, 1) + ' right ' + read(gl, row + 1, row, 15 - row, 1));
            }
            log('scissor ' + id + ' ' + how + ' error ' + errorOf(gl));
        });
    });
}

function viewportScene() {
    var viewports = [[0, 0, 64, 128], [16, 32, 32, 64], [-16, -32, 64, 128], [40, 100, 64, 64], [-32, -64, 128, 256],
        [8, 8, 200, 300], [0, 0, 1, 1]];
    ['first', 'second'].forEach(function (id) {
        var gl = document.getElementById(id).getContext('webgl');
        setupColorQuad(gl, 0.5);
        viewports.forEach(function (v) {
            gl.viewport(v[0], v[1], v[2], v[3]);
            gl.clearColor(0, 0, 0, 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
            drawColorQuad(gl, [0, 0, 1, 1]);
            // The row and the column through the quad's middle, kept on the canvas.
            var x = Math.min(Math.max(v[0] + (v[2] >> 1), 0), 63);
            var y = Math.min(Math.max(v[1] + (v[3] >> 1), 0), 127);
            var name = 'viewport ' + id + ' ' + v.join(',');
            log(name + ' row ' + y + ': ' + read(gl, 0, y, 64, 1));
            log(name + ' column ' + x + ': ' + read(gl, x, 0, 1, 128));
            log(name + ' answers ' + Array.prototype.join.call(gl.getParameter(gl.VIEWPORT), ',') + ' error '
                + errorOf(gl));
        });
    });
}

var textureVertex = 'attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }';
var textureFragment = 'precision mediump float; uniform sampler2D s; varying vec2 t; '
    + 'void main() { gl_FragColor = texture2D(s, t); }';

// A canvas-covering quad at attribute location 0 drawing the texture of unit 0.
function setupTextureQuad(gl) {
    gl.useProgram(programOf(gl, textureVertex, textureFragment, { p: 0 }));
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
}

function nearestTexture(gl, format, width, height, pixels) {
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, format, width, height, 0, format, gl.UNSIGNED_BYTE, pixels);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return texture;
}

function rgbFramebufferScene() {
    var gl = canvasOf(16, 16).getContext('webgl');
    setupTextureQuad(gl);
    [0, 1].forEach(function (alpha) {
        var texture = nearestTexture(gl, gl.RGB, 16, 16, null);
        var framebuffer = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
        log('rgbfbo alpha ' + alpha + ' status 0x' + gl.checkFramebufferStatus(gl.FRAMEBUFFER).toString(16));
        gl.viewport(0, 0, 16, 16);
        gl.clearColor(0, 1, 0, alpha);
        gl.clear(gl.COLOR_BUFFER_BIT);
        log('rgbfbo alpha ' + alpha + ' framebuffer ' + read(gl, 0, 0, 16, 16));
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
        gl.drawArrays(gl.TRIANGLES, 0, 6);
        gl.disable(gl.BLEND);
        log('rgbfbo alpha ' + alpha + ' canvas ' + read(gl, 0, 0, 16, 16) + ' error ' + errorOf(gl));
    });
}

function elementsScene() {
    var gl = canvasOf(16, 16).getContext('webgl');
    gl.useProgram(programOf(gl, colorVertex, colorFragment, { vPosition: 0 }));
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    var elements = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, elements);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 2, 3]), gl.STATIC_DRAW);
    gl.deleteBuffer(elements);
    elements = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, elements);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint8Array([0, 1, 2, 3]), gl.STATIC_DRAW);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    setColor(gl, [0, 1, 0, 1]);
    gl.drawElements(gl.TRIANGLE_STRIP, 4, gl.UNSIGNED_BYTE, 0);
    log('elements drawn ' + read(gl, 0, 0, 16, 16) + ' error ' + errorOf(gl));
}

// Draws blue where the stencil value is 0, over red; the stencil is never cleared.
function drawWhereStencilIsZero(gl) {
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.STENCIL_TEST);
    gl.stencilFunc(gl.EQUAL, 0, 0xff);
    drawColorQuad(gl, [0, 0, 1, 1]);
    gl.disable(gl.STENCIL_TEST);
}

function stencilScene() {
    var gl = canvasOf(16, 16).getContext('webgl');
    setupColorQuad(gl, 1);
    var texture = nearestTexture(gl, gl.RGBA, 16, 16, null);
    var stencil = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, stencil);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.STENCIL_INDEX8, 16, 16);
    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.STENCIL_ATTACHMENT, gl.RENDERBUFFER, stencil);
    log('stencil framebuffer status 0x' + gl.checkFramebufferStatus(gl.FRAMEBUFFER).toString(16));
    gl.viewport(0, 0, 16, 16);
    drawWhereStencilIsZero(gl);
    log('stencil framebuffer ' + read(gl, 0, 0, 16, 16) + ' error ' + errorOf(gl));

    var withStencil = canvasOf(16, 16).getContext('webgl', { stencil: true });
    log('stencil drawing buffer has stencil ' + withStencil.getContextAttributes().stencil + ' bits '
        + withStencil.getParameter(withStencil.STENCIL_BITS));
    setupColorQuad(withStencil, 1);
    withStencil.viewport(0, 0, 16, 16);
    drawWhereStencilIsZero(withStencil);
    log('stencil drawing buffer ' + read(withStencil, 0, 0, 16, 16) + ' error ' + errorOf(withStencil));
}

function attrib0Scene() {
    var gl = canvasOf(50, 50).getContext('webgl');
    gl.viewport(0, 0, 50, 50);
    var green = 'precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }';
    var at0 = programOf(gl, colorVertex, green, { vPosition: 0 });
    var at3 = programOf(gl, colorVertex, green, { vPosition: 3 });
    var vertexCount = 60000;
    var quad = [1, 1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1];
    var vertices = new Float32Array(vertexCount * 2);
    for (var i = 0; i < vertices.length; ++i)
        vertices[i] = quad[i % quad.length];
    var indices = new Uint16Array(vertexCount);
    for (i = 0; i < vertexCount; ++i)
        indices[i] = i;
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STATIC_DRAW);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    function check(what) {
        log('attrib0 ' + what + ' ' + read(gl, 0, 0, 50, 50) + ' error ' + errorOf(gl));
        gl.clearColor(1, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
    }
    check('cleared');
    for (var round = 0; round < 3; ++round) {
        gl.useProgram(at0);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
        gl.drawElements(gl.TRIANGLES, vertexCount, gl.UNSIGNED_SHORT, 0);
        check('round ' + round + ' attrib 0 drawElements');
        gl.useProgram(at3);
        gl.disableVertexAttribArray(0);
        gl.enableVertexAttribArray(3);
        gl.vertexAttribPointer(3, 2, gl.FLOAT, false, 0, 0);
        gl.drawArrays(gl.TRIANGLES, 0, vertexCount);
        check('round ' + round + ' attrib 3 drawArrays');
        gl.drawElements(gl.TRIANGLES, vertexCount, gl.UNSIGNED_SHORT, 0);
        check('round ' + round + ' attrib 3 drawElements');
        gl.disableVertexAttribArray(3);
    }
}

function indices65536Scene() {
    var gl = canvasOf(16, 16).getContext('webgl');
    gl.viewport(0, 0, 16, 16);
    var program = programOf(gl, 'attribute vec2 p; attribute vec4 c; varying vec4 v; '
        + 'void main() { v = c; gl_Position = vec4(p, 0.0, 1.0); }',
    'precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }', { p: 0, c: 1 });
    gl.useProgram(program);
    // Vertices 0 to 3 are a red quad, 4 to 7 the same quad green.
    var positions = [-1, -1, 1, -1, -1, 1, 1, 1];
    var vertices = [];
    for (var v = 0; v < 8; ++v)
        vertices.push(positions[(v % 4) * 2], positions[(v % 4) * 2 + 1], v < 4 ? 1 : 0, v < 4 ? 0 : 1, 0, 1);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(vertices), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 24, 0);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 24, 8);
    var quads = Math.floor(65536 / 6) + 2;
    var indices = new Uint8Array(quads * 6);
    for (var q = 0; q < quads; ++q) {
        var first = q === quads - 1 ? 4 : 0;
        indices.set([first, first + 1, first + 2, first + 2, first + 1, first + 3], q * 6);
    }
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.drawElements(gl.TRIANGLES, indices.length, gl.UNSIGNED_BYTE, 0);
    log('indices65536 ' + indices.length + ' indices ' + read(gl, 0, 0, 16, 16) + ' error ' + errorOf(gl));
}

function infoOf(info) {
    return info ? info.name + ' size ' + info.size + ' type 0x' + info.type.toString(16) : String(info);
}

function answersScene() {
    var gl = canvasOf(8, 8).getContext('webgl');
    var arrayProgram = programOf(gl, 'attribute vec4 a; void main() { gl_Position = a; }',
        'precision mediump float; uniform vec4 color[5]; void main() { gl_FragColor = color[0] + color[4]; }',
        { a: 0 });
    ['color', 'color[0]', 'color[4]', 'color[5]', 'color[4294967296]', 'color[-1]'].forEach(function (name) {
        log('answers uniform ' + name + ' null ' + (gl.getUniformLocation(arrayProgram, name) === null) + ' error '
            + errorOf(gl));
    });

    // A width that is no number or not above 0 is refused, and the width stays.
    [NaN, 0, -1, 2, Infinity].forEach(function (width) {
        gl.lineWidth(1);
        gl.lineWidth(width);
        var error = errorOf(gl);
        log('answers lineWidth ' + width + ' error ' + error + ' width ' + gl.getParameter(gl.LINE_WIDTH));
    });

    var framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    log('answers framebuffer bound ' + (gl.getParameter(gl.FRAMEBUFFER_BINDING) === framebuffer) + ' error '
        + errorOf(gl));
    [0x8CA8, 0x8CA9, gl.RENDERBUFFER, gl.TEXTURE_2D].forEach(function (target) {
        gl.bindFramebuffer(target, framebuffer);
        var error = errorOf(gl);
        log('answers bindFramebuffer 0x' + target.toString(16) + ' error ' + error + ' still bound '
            + (gl.getParameter(gl.FRAMEBUFFER_BINDING) === framebuffer));
    });
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);

    var objects = {
        buffer: gl.createBuffer(),
        framebuffer: framebuffer,
        program: arrayProgram,
        renderbuffer: gl.createRenderbuffer(),
        shader: gl.createShader(gl.VERTEX_SHADER),
        texture: gl.createTexture(),
    };
    Object.keys(objects).forEach(function (kind) {
        log('answers name ' + kind + ' ' + String(objects[kind]) + ' ' + Object.prototype.toString.call(objects[kind]));
    });

    var contexts = [canvasOf(8, 8).getContext('webgl'), canvasOf(8, 8).getContext('webgl')];
    var programs = contexts.map(function (c, n) {
        return programOf(c, 'attribute vec4 a' + n + '; attribute vec4 b' + n + '; uniform vec4 u' + n
            + '; void main() { gl_Position = a' + n + ' + b' + n + ' + u' + n + '; }',
        'precision mediump float; uniform vec4 f' + n + '; void main() { gl_FragColor = f' + n + '; }');
    });
    function errors() {
        return errorOf(contexts[0]) + ' ' + errorOf(contexts[1]);
    }
    log('answers two contexts, errors ' + errors());
    contexts.forEach(function (c, n) {
        [0, 1, 2, 99, -1].forEach(function (index) {
            log('answers context ' + n + ' active uniform ' + index + ' ' + infoOf(c.getActiveUniform(programs[n], index))
                + ' errors ' + errors());
            log('answers context ' + n + ' active attrib ' + index + ' ' + infoOf(c.getActiveAttrib(programs[n], index))
                + ' errors ' + errors());
        });
        log('answers context ' + n + ' active uniform of null ' + infoOf(c.getActiveUniform(null, 0)) + ' errors '
            + errors());
        log('answers context ' + n + ' active attrib of null ' + infoOf(c.getActiveAttrib(null, 0)) + ' errors '
            + errors());
    });
    // One context asked about the other's program.
    var other = programs[1];
    var c0 = contexts[0];
    log('answers other link status ' + c0.getProgramParameter(other, c0.LINK_STATUS) + ' errors ' + errors());
    log('answers other uniform ' + c0.getUniformLocation(other, 'u1') + ' errors ' + errors());
    log('answers other attrib ' + c0.getAttribLocation(other, 'a1') + ' errors ' + errors());
    log('answers other active uniform ' + infoOf(c0.getActiveUniform(other, 0)) + ' errors ' + errors());
    log('answers other info log ' + JSON.stringify(c0.getProgramInfoLog(other)) + ' errors ' + errors());
    log('answers other is program ' + c0.isProgram(other) + ' errors ' + errors());
    c0.useProgram(other);
    log('answers other used, errors ' + errors() + ' current null ' + (c0.getParameter(c0.CURRENT_PROGRAM) === null));

    // Every object binding answers the object bound, and null once it is gone.
    var program = programOf(gl, 'attribute vec4 a; void main() { gl_Position = a; }',
        'precision mediump float; void main() { gl_FragColor = vec4(1.0); }', { a: 0 });
    var bindings = [
        ['CURRENT_PROGRAM', program, function (o) { gl.useProgram(o); }, function (o) { gl.deleteProgram(o); }],
        ['ARRAY_BUFFER_BINDING', gl.createBuffer(), function (o) { gl.bindBuffer(gl.ARRAY_BUFFER, o); },
            function (o) { gl.deleteBuffer(o); }],
        ['ELEMENT_ARRAY_BUFFER_BINDING', gl.createBuffer(), function (o) { gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, o); },
            function (o) { gl.deleteBuffer(o); }],
        ['FRAMEBUFFER_BINDING', gl.createFramebuffer(), function (o) { gl.bindFramebuffer(gl.FRAMEBUFFER, o); },
            function (o) { gl.deleteFramebuffer(o); }],
        ['RENDERBUFFER_BINDING', gl.createRenderbuffer(), function (o) { gl.bindRenderbuffer(gl.RENDERBUFFER, o); },
            function (o) { gl.deleteRenderbuffer(o); }],
        ['TEXTURE_BINDING_2D', gl.createTexture(), function (o) { gl.bindTexture(gl.TEXTURE_2D, o); },
            function (o) { gl.deleteTexture(o); }],
        ['TEXTURE_BINDING_CUBE_MAP', gl.createTexture(), function (o) { gl.bindTexture(gl.TEXTURE_CUBE_MAP, o); },
            function (o) { gl.deleteTexture(o); }],
    ];
    bindings.forEach(function (b) {
        var pname = gl[b[0]];
        b[2](b[1]);
        var bound = gl.getParameter(pname);
        log('answers binding ' + b[0] + ' same ' + (bound === b[1]) + ' error ' + errorOf(gl));
        b[2](null);
        log('answers binding ' + b[0] + ' unbound ' + gl.getParameter(pname) + ' error ' + errorOf(gl));
        b[2](b[1]);
        b[3](b[1]);
        log('answers binding ' + b[0] + ' deleted ' + gl.getParameter(pname) + ' error ' + errorOf(gl));
    });
}

function uploadsScene() {
    var gl = canvasOf(8, 8).getContext('webgl');
    gl.viewport(0, 0, 8, 8);
    gl.useProgram(programOf(gl, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }',
        'precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }', { p: 0 }));
    var a = gl.createBuffer();
    var b = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, a);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([1, 1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1]), gl.STATIC_DRAW);
    log('uploads buffer a filled, error ' + errorOf(gl));
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    gl.bindBuffer(gl.ARRAY_BUFFER, b);
    // A quad of no area: drawn from this buffer, nothing would show.
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(12), gl.STATIC_DRAW);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    log('uploads attribute from a ' + read(gl, 0, 0, 8, 8) + ' error ' + errorOf(gl));

    // Two red 2 x 2 textures; a green canvas uploaded into the one bound last.
    var source = canvasOf(2, 2);
    var context2d = source.getContext('2d');
    context2d.fillStyle = '#00ff00';
    context2d.fillRect(0, 0, 2, 2);
    var red = new Uint8Array([255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255]);
    var first = nearestTexture(gl, gl.RGBA, 2, 2, red);
    var second = nearestTexture(gl, gl.RGBA, 2, 2, red);
    setupTextureQuad(gl);
    gl.bindTexture(gl.TEXTURE_2D, first);
    log('uploads textures made, error ' + errorOf(gl));
    gl.bindTexture(gl.TEXTURE_2D, second);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, source);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    log('uploads canvas into the second ' + read(gl, 0, 0, 8, 8) + ' error ' + errorOf(gl));
    gl.bindTexture(gl.TEXTURE_2D, first);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    log('uploads first unchanged ' + read(gl, 0, 0, 8, 8) + ' error ' + errorOf(gl));
}

// Reads of no pixels, after draws that are still to run.
function readsOfNothing(gl, when) {
    [[0, 0, 0, 0], [0, 0, 4, 0], [0, 0, 0, 4], [2, 2, 0, 1]].forEach(function (box) {
        var pixels = new Uint8Array(0);
        gl.readPixels(box[0], box[1], box[2], box[3], gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        log('reads ' + when + ' box ' + box.join(',') + ' length ' + pixels.length + ' error ' + errorOf(gl));
    });
    var spare = new Uint8Array([7, 7, 7, 7]);
    gl.readPixels(0, 0, 0, 1, gl.RGBA, gl.UNSIGNED_BYTE, spare);
    log('reads ' + when + ' width 0 into 4 bytes ' + Array.prototype.join.call(spare, ',') + ' error ' + errorOf(gl));
}

function readsScene() {
    var gl = canvasOf(8, 8).getContext('webgl');
    gl.viewport(0, 0, 8, 8);
    setupColorQuad(gl, 0.5);
    gl.clearColor(1, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    drawColorQuad(gl, [0, 1, 0, 1]);
    readsOfNothing(gl, 'load');
    log('reads load ' + read(gl, 0, 0, 8, 8));
    var frame = 0;
    function tick() {
        ++frame;
        gl.clearColor(0, 0, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        log('reads frame ' + frame + ' cleared ' + read(gl, 0, 0, 8, 8));
        drawColorQuad(gl, [0, 1, 0, 1]);
        readsOfNothing(gl, 'frame ' + frame);
        log('reads frame ' + frame + ' drawn ' + read(gl, 0, 0, 8, 8));
        gl.clearColor(1, 1, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        drawColorQuad(gl, [1, 0, 1, 1]);
        log('reads frame ' + frame + ' drawn again ' + read(gl, 2, 0, 1, 8) + ' error ' + errorOf(gl));
        if (frame < 2)
            requestAnimationFrame(tick);
        else
            log('done');
    }
    requestAnimationFrame(tick);
}

var scenes = {
    scissor: scissorScene,
    viewport: viewportScene,
    rgbfbo: rgbFramebufferScene,
    elements: elementsScene,
    stencil: stencilScene,
    attrib0: attrib0Scene,
    indices65536: indices65536Scene,
    answers: answersScene,
    uploads: uploadsScene,
    reads: readsScene,
};
log('case ' + scene);
scenes[scene]();
// The reads scene finishes in its second frame; the others here.
if (scene !== 'reads')
    log('done');

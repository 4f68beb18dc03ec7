// The WebGL layer of the gem catcher: round particles (the ship's exhaust and
// the bursts of a catch or a crash) drawn as points on a canvas of their own,
// which the game lays over its 2D scene each frame. The particles move one
// step per frame, never by the clock.
(function () {
    'use strict';

    var FLOATS = 7; // x, y, red, green, blue, alpha, size
    var MAXIMUM = 1024;

    var vertexSource = [
        'attribute vec2 position;',
        'attribute vec4 colour;',
        'attribute float size;',
        'uniform vec2 screen;',
        'varying vec4 tint;',
        'void main() {',
        '    vec2 clip = position / screen * 2.0 - 1.0;',
        '    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);',
        '    gl_PointSize = size;',
        '    tint = colour;',
        '}'
    ].join('\n');

    // A disc whose inner half is the particle's colour and whose rim fades,
    // written premultiplied, as the canvas's alpha is.
    var fragmentSource = [
        'precision mediump float;',
        'varying vec4 tint;',
        'void main() {',
        '    float r = length(gl_PointCoord - 0.5) * 2.0;',
        '    if (r > 1.0)',
        '        discard;',
        '    float a = tint.a * (r < 0.5 ? 1.0 : 2.0 * (1.0 - r));',
        '    gl_FragColor = vec4(tint.rgb * a, a);',
        '}'
    ].join('\n');

    function ParticleLayer(canvas) {
        var gl = canvas.getContext('webgl', { alpha: true, antialias: false, depth: false, premultipliedAlpha: true });
        this.canvas = canvas;
        this.gl = gl;
        this.particles = [];
        this.vertices = new Float32Array(MAXIMUM * FLOATS);
        if (!gl) {
            console.error('gem catcher: no WebGL, no particles');
            return;
        }
        var program = gl.createProgram();
        [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentSource]].forEach(function (stage) {
            var shader = gl.createShader(stage[0]);
            gl.shaderSource(shader, stage[1]);
            gl.compileShader(shader);
            if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS))
                console.error('gem catcher: ' + gl.getShaderInfoLog(shader));
            gl.attachShader(program, shader);
        });
        gl.linkProgram(program);
        if (!gl.getProgramParameter(program, gl.LINK_STATUS))
            console.error('gem catcher: ' + gl.getProgramInfoLog(program));
        this.program = program;
        this.buffer = gl.createBuffer();
        this.position = gl.getAttribLocation(program, 'position');
        this.colour = gl.getAttribLocation(program, 'colour');
        this.size = gl.getAttribLocation(program, 'size');
        this.screen = gl.getUniformLocation(program, 'screen');
    }

    // One particle at (x, y) moving by (vx, vy) a frame, pulled down by
    // `fall`, living `life` frames and fading over the last `fade` of them;
    // colour is [red, green, blue] in 0..255.
    ParticleLayer.prototype.add = function (x, y, vx, vy, fall, life, fade, colour, size) {
        if (this.particles.length >= MAXIMUM)
            this.particles.shift();
        this.particles.push({ x: x, y: y, vx: vx, vy: vy, fall: fall, life: life, fade: fade, colour: colour,
            size: size });
    };

    // `count` particles flying out of (x, y) in every direction, speeds and
    // angles from the game's seeded `random`.
    ParticleLayer.prototype.burst = function (x, y, count, colours, random) {
        for (var i = 0; i < count; ++i) {
            var angle = random() * Math.PI * 2;
            var speed = 1 + random() * 4;
            this.add(x, y, Math.cos(angle) * speed, Math.sin(angle) * speed, 0.06, 30 + Math.floor(random() * 20), 20,
                colours[i % colours.length], 6 + Math.floor(random() * 6));
        }
    };

    ParticleLayer.prototype.step = function () {
        this.particles = this.particles.filter(function (p) {
            p.x += p.vx;
            p.y += p.vy;
            p.vy += p.fall;
            p.life -= 1;
            return p.life > 0;
        });
    };

    ParticleLayer.prototype.count = function () {
        return this.particles.length;
    };

    // Draws the particles on the layer's canvas, cleared to transparent.
    ParticleLayer.prototype.render = function () {
        var gl = this.gl;
        if (!gl)
            return;
        var width = this.canvas.width;
        var height = this.canvas.height;
        var v = this.vertices;
        var n = this.particles.length;
        for (var i = 0; i < n; ++i) {
            var p = this.particles[i];
            var at = i * FLOATS;
            v[at] = p.x;
            v[at + 1] = p.y;
            v[at + 2] = p.colour[0] / 255;
            v[at + 3] = p.colour[1] / 255;
            v[at + 4] = p.colour[2] / 255;
            v[at + 5] = Math.min(1, p.life / p.fade);
            v[at + 6] = p.size;
        }
        gl.viewport(0, 0, width, height);
        gl.clearColor(0, 0, 0, 0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        if (n === 0)
            return;
        gl.useProgram(this.program);
        gl.uniform2f(this.screen, width, height);
        gl.bindBuffer(gl.ARRAY_BUFFER, this.buffer);
        gl.bufferData(gl.ARRAY_BUFFER, v.subarray(0, n * FLOATS), gl.DYNAMIC_DRAW);
        var stride = FLOATS * 4;
        gl.enableVertexAttribArray(this.position);
        gl.vertexAttribPointer(this.position, 2, gl.FLOAT, false, stride, 0);
        gl.enableVertexAttribArray(this.colour);
        gl.vertexAttribPointer(this.colour, 4, gl.FLOAT, false, stride, 8);
        gl.enableVertexAttribArray(this.size);
        gl.vertexAttribPointer(this.size, 1, gl.FLOAT, false, stride, 24);
        gl.enable(gl.BLEND);
        gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
        gl.drawArrays(gl.POINTS, 0, n);
    };

    window.ParticleLayer = ParticleLayer;
})();

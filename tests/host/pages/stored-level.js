// A page written for a browser, with no line for any other runtime: the first
// time it fetches its level with XMLHttpRequest and keeps it in localStorage;
// later it reads the kept copy. Either way it loads the level's tile picture
// and draws it with WebGL in the box the level names.
window.addEventListener('load', function () {
    console.log('browser objects: ' + [typeof XMLHttpRequest, typeof localStorage, typeof Image, typeof ImageData,
        typeof Audio, typeof WebSocket, typeof indexedDB, typeof Blob].join(' '));
    var canvas = document.createElement('canvas');
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    document.body.appendChild(canvas);
    var gl = canvas.getContext('webgl');

    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS))
            console.error(gl.getShaderInfoLog(s));
        return s;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec2 p; attribute vec2 t; varying vec2 uv;' +
        'void main() { uv = t; gl_Position = vec4(p, 0.0, 1.0); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        'precision mediump float; uniform sampler2D tile; varying vec2 uv;' +
        'void main() { gl_FragColor = texture2D(tile, uv); }'));
    gl.linkProgram(program);

    function draw(level, image) {
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
        // The picture's first row at the top of the box.
        var b = level.box;
        var buffer = gl.createBuffer();
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([
            b[0], b[1], 0, 1, b[2], b[1], 1, 1, b[0], b[3], 0, 0, b[2], b[3], 1, 0]), gl.STATIC_DRAW);
        function frame() {
            gl.viewport(0, 0, canvas.width, canvas.height);
            gl.clearColor(0, 0, 0, 1);
            gl.clear(gl.COLOR_BUFFER_BIT);
            gl.useProgram(program);
            var p = gl.getAttribLocation(program, 'p');
            var t = gl.getAttribLocation(program, 't');
            gl.enableVertexAttribArray(p);
            gl.enableVertexAttribArray(t);
            gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 16, 0);
            gl.vertexAttribPointer(t, 2, gl.FLOAT, false, 16, 8);
            gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
            requestAnimationFrame(frame);
        }
        requestAnimationFrame(frame);
    }

    function start(level) {
        var image = new Image();
        image.onload = function () {
            console.log('tile ' + image.width + 'x' + image.height + ' loaded');
            draw(level, image);
        };
        image.onerror = function () {
            console.error('tile ' + level.tile + ' failed');
        };
        image.src = level.tile;
    }

    var kept = localStorage.getItem('level');
    if (kept !== null) {
        console.log('level from storage: ' + kept);
        start(JSON.parse(kept));
        return;
    }
    var request = new XMLHttpRequest();
    request.open('GET', 'level.json', true);
    request.onload = function () {
        localStorage.setItem('level', request.responseText);
        console.log('level from the server: ' + request.responseText);
        start(JSON.parse(request.responseText));
    };
    request.onerror = function () {
        console.error('level.json failed');
    };
    request.send();
});

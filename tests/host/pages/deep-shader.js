// A page written for a browser: before it draws, it builds a vertex shader
// whose one expression sums the 16,385 uniforms of an array, compiles and
// links it, and logs what WebGL answers (a driver that recursed that deep on
// the page's thread used to end the process in linkProgram; a browser fails
// the link and goes on). Then, on every animation frame, it tries to draw
// with that program, which must draw nothing, and draws a red triangle on
// blue with an ordinary one.
window.addEventListener('load', function () {
    var canvas = document.createElement('canvas');
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    document.body.appendChild(canvas);
    var gl = canvas.getContext('webgl');
    function shader(type, source) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    function program(vertexSource, fragmentSource) {
        var p = gl.createProgram();
        var vs = shader(gl.VERTEX_SHADER, vertexSource);
        gl.attachShader(p, vs);
        gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragmentSource));
        gl.linkProgram(p);
        return { program: p, vertexShader: vs };
    }
    var red = 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }';

    var terms = 16385;
    var sum = [];
    for (var i = 0; i < terms; ++i)
        sum.push('u[' + i + ']');
    console.log('deep shader: linking ' + terms + ' terms');
    var deep = program('uniform float u[' + terms + '];\nattribute vec2 p;\n'
        + 'void main() { gl_Position = vec4(p, 0.0, 1.0) + vec4(' + sum.join(' + ') + '); }\n', red);
    console.log('deep shader: compiled ' + !!gl.getShaderParameter(deep.vertexShader, gl.COMPILE_STATUS)
        + ', linked ' + !!gl.getProgramParameter(deep.program, gl.LINK_STATUS));
    console.log('deep shader: shader log ' + JSON.stringify(gl.getShaderInfoLog(deep.vertexShader)));
    console.log('deep shader: program log ' + JSON.stringify(gl.getProgramInfoLog(deep.program)));

    var triangle = program('attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }', red).program;
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, 0.0, 0.5]), gl.STATIC_DRAW);
    var frames = 0;
    function frame() {
        gl.viewport(0, 0, canvas.width, canvas.height);
        gl.clearColor(0.0, 0.0, 1.0, 1.0);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.enableVertexAttribArray(0);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
        // The failed program draws nothing, as in a browser.
        gl.useProgram(deep.program);
        gl.drawArrays(gl.TRIANGLES, 0, 3);
        gl.useProgram(triangle);
        var p = gl.getAttribLocation(triangle, 'p');
        gl.enableVertexAttribArray(p);
        gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
        gl.drawArrays(gl.TRIANGLES, 0, 3);
        if (++frames === 2)
            console.log('deep shader: drew frame 2');
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
});

// The WebGL side-by-side pages' context and program: attribute 0 is the
// position, 1 the texture coordinate.
'use strict';

function webglProgram(gl, vertex, fragment) {
    function shader(type, source) {
        const s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    const p = gl.createProgram();
    gl.attachShader(p, shader(gl.VERTEX_SHADER, vertex));
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fragment));
    gl.bindAttribLocation(p, 0, 'position');
    gl.bindAttribLocation(p, 1, 'uv');
    gl.linkProgram(p);
    gl.useProgram(p);
    return p;
}

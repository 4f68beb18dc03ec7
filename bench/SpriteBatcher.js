// The plain WebGL sprite batcher of the browser benchmark pages: textured,
// coloured quads from one atlas of `atlasSize` x `atlasSize` (filled with the
// same bytes as the native benchmarks' atlas), in canvas pixels with y down,
// premultiplied (ONE, ONE_MINUS_SRC_ALPHA). Vertices are 20 bytes: aPos and
// aUv as two floats each, aColor as four normalised bytes; the indices of
// `maxQuadsPerDraw` quads sit in the element buffer and the vertex buffer is
// bound, left for the page to point the attributes at and fill.
'use strict';

function makeSpriteBatcher(canvas, atlasSize, maxQuadsPerDraw) {
    const gl = canvas.getContext('webgl', { premultipliedAlpha: true, antialias: false });

    function shader(type, source) {
        const s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
    }
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec2 aPos; attribute vec2 aUv; attribute vec4 aColor; uniform vec2 projection;'
        + 'varying vec2 vUv; varying vec4 vColor;'
        + 'void main() { gl_Position = vec4(aPos / projection + vec2(-1.0, 1.0), 0.0, 1.0); vUv = aUv; vColor = aColor; }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        'precision lowp float; varying vec2 vUv; varying vec4 vColor; uniform sampler2D uSampler;'
        + 'void main() { gl_FragColor = texture2D(uSampler, vUv) * vColor; }'));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, 'projection'), canvas.width / 2, -canvas.height / 2);

    const atlas = new Uint8Array(atlasSize * atlasSize * 4);
    for (let i = 0; i < atlas.length; i++) atlas[i] = (i * 7 + 3) & 255;
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, atlasSize, atlasSize, 0, gl.RGBA, gl.UNSIGNED_BYTE, atlas);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);

    const indices = new Uint16Array(maxQuadsPerDraw * 6);
    for (let q = 0; q < maxQuadsPerDraw; q++)
        indices.set([4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3], q * 6);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STATIC_DRAW);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    return { gl, program };
}

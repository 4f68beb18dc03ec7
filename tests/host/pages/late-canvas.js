// A page in the pattern of a WebGL engine's application object (PixiJS 7):
// it first probes for WebGL on a canvas of its own, then makes its view
// canvas by script, sizes it and its style, asks for a context with
// preserveDrawingBuffer false, renders on every animation frame (green with
// a red square in the middle) and lets the page attach the view only after
// the first frame has been rendered.
var probe = document.createElement('canvas');
var probeContext = probe.getContext('webgl', { stencil: true, failIfMajorPerformanceCaveat: true });
// The probe's first call takes the screen's GL context, as the first context
// to draw does, so the view's context draws in a context of its own.
console.log('webgl probe: ' + !!(probeContext && probeContext.getContextAttributes().stencil));
var lose = probeContext.getExtension('WEBGL_lose_context');
if (lose)
    lose.loseContext();
probeContext = null;
probe = null;

var width = window.innerWidth, height = window.innerHeight;
var view = document.createElement('canvas');
view.width = width;
view.height = height;
view.style.width = width + 'px';
view.style.height = height + 'px';
var gl = view.getContext('webgl', { alpha: true, antialias: false, premultipliedAlpha: true, stencil: true,
    preserveDrawingBuffer: false, powerPreference: 'default' });

function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
}
var program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }'));
gl.linkProgram(program);
var square = gl.createBuffer();
gl.bindBuffer(gl.ARRAY_BUFFER, square);
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.25, -0.25, 0.25, -0.25, -0.25, 0.25, 0.25, 0.25]), gl.STATIC_DRAW);

var frames = 0;
function render() {
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, view.width, view.height);
    gl.clearColor(0, 0.5, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, square);
    var p = gl.getAttribLocation(program, 'p');
    gl.enableVertexAttribArray(p);
    gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    if (++frames === 1) {
        var pixel = new Uint8Array(4);
        gl.readPixels(width >> 1, height >> 1, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
        console.log('late canvas first frame: centre ' + Array.from(pixel).join());
        document.body.appendChild(view);
    }
    requestAnimationFrame(render);
}
requestAnimationFrame(render);

// Every class of the runtime's native objects, as engines look at them: the
// prototype leads back to the constructor (not enumerable), the constructor
// has the class's name, and an object of the class answers `constructor` and
// `instanceof` with it. One line per class: prototype, name, not enumerable,
// then the object's constructor and instanceof ("none" where the page makes
// no object of the class).
var native = vorel_native;
var canvas = document.createElement('canvas');
var gl = document.createElement('canvas').getContext('webgl');
var batch = new native.GLBatch();
var textNode = document.getElementById('link').childNodes[0];
var rows = [
    ['Node', native.Node, null],
    ['Text', native.Text, textNode],
    ['HTMLElement', native.HTMLElement, document.body],
    ['HTMLAnchorElement', native.HTMLAnchorElement, document.getElementById('link')],
    ['HTMLCanvasElement', native.HTMLCanvasElement, canvas],
    ['HTMLVideoElement', native.HTMLVideoElement, document.createElement('video')],
    ['HTMLInputElement', native.HTMLInputElement, document.createElement('input')],
    ['HTMLTextAreaElement', native.HTMLTextAreaElement, document.createElement('textarea')],
    ['HTMLScriptElement', native.HTMLScriptElement, document.createElement('script')],
    ['DomParser', native.DomParser.constructor, native.DomParser],
    ['CanvasRenderingContext2D', native.CanvasRenderingContext2D, canvas.getContext('2d')],
    ['WebGLRenderingContext', native.WebGLRenderingContext, gl],
    ['WebGLObject', native.WebGLObject, null],
    ['WebGLBuffer', native.WebGLBuffer, gl.createBuffer()],
    ['WebGLFramebuffer', native.WebGLFramebuffer, gl.createFramebuffer()],
    ['WebGLProgram', native.WebGLProgram, gl.createProgram()],
    ['WebGLRenderbuffer', native.WebGLRenderbuffer, gl.createRenderbuffer()],
    ['WebGLShader', native.WebGLShader, gl.createShader(gl.VERTEX_SHADER)],
    ['WebGLTexture', native.WebGLTexture, gl.createTexture()],
    ['WebGLExtension', native.WebGLExtension, null],
    ['WebGLCompressedTextureETC1', native.WebGLCompressedTextureETC1, null],
    ['WebGLCompressedTexturePVRTC', native.WebGLCompressedTexturePVRTC, null],
    ['OES_texture_float', native.OES_texture_float, gl.getExtension('OES_texture_float')],
    ['OES_standard_derivatives', native.OES_standard_derivatives, gl.getExtension('OES_standard_derivatives')],
    ['GLBatch', native.GLBatch, batch],
    ['BatchObject', native.BatchObject, batch.nativeCreateBatchObj(1)[0]],
    ['Image', native.Image, new native.Image()],
    ['NativeAudio', native.NativeAudio, new native.NativeAudio()],
    ['NativeVideo', native.NativeVideo, new native.NativeVideo()],
    ['WebSocket', native.WebSocket, new native.WebSocket()],
    ['TextInput', native.TextInput, native.textInput],
    ['indexedDB', native.indexedDB, null],
    ['NrNode', native.NrNode, new native.NrNode(1)],
    ['NativeBitmapData', native.NativeBitmapData, new native.NativeBitmapData()],
    ['NativeFilter', native.NativeFilter, new native.NativeFilter()],
    ['NativeRenderBuffer', native.NativeRenderBuffer, new native.NativeRenderBuffer()]
];
rows.forEach(function (row) {
    var name = row[0], constructor = row[1], object = row[2];
    var facts = [constructor.prototype.constructor === constructor, constructor.name === name,
        !constructor.prototype.propertyIsEnumerable('constructor')];
    if (object)
        facts.push(object.constructor === constructor, object instanceof constructor);
    else
        facts.push('none');
    console.log('class ' + name + ': ' + facts.join());
});
// The names the page sees on the window are the same classes.
console.log('window classes: ' + [HTMLCanvasElement === native.HTMLCanvasElement,
    CanvasRenderingContext2D === native.CanvasRenderingContext2D,
    WebGLRenderingContext === native.WebGLRenderingContext, document.body.constructor.name,
    canvas.constructor.name, canvas.getContext('2d').constructor.name, gl.constructor.name].join());

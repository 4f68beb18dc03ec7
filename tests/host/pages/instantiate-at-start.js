// A page that instantiates a WebAssembly module at start-up, asynchronously,
// as pages load their modules, and shows nothing until it has the instance:
// then it shows a 2D canvas that it fills each frame in a colour whose green
// the module computes, rgb(0, 128, 255). It logs how many animation frames
// ran between the call and the instance.
var add = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 7, 1, 96, 2, 127, 127, 1, 127, 3, 2, 1, 0, 7, 7, 1, 3, 97,
    100, 100, 0, 0, 10, 9, 1, 7, 0, 32, 0, 32, 1, 106, 11]); // add(a, b) = a + b
var frames = 0;
function count() {
    ++frames;
    requestAnimationFrame(count);
}
requestAnimationFrame(count);
WebAssembly.instantiate(add).then(function (result) {
    console.log('instantiated after ' + frames + ' animation frames');
    var exports = result.instance.exports;
    var canvas = document.createElement('canvas');
    canvas.width = window.innerWidth;
    canvas.height = window.innerHeight;
    document.body.appendChild(canvas);
    var context = canvas.getContext('2d');
    function frame() {
        context.fillStyle = 'rgb(0, ' + exports.add(100, 28) + ', 255)';
        context.fillRect(0, 0, canvas.width, canvas.height);
        requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
}, function (error) {
    console.log('instantiate failed: ' + error);
});

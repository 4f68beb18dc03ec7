// A page that never stops drawing: on each animation frame it paints its whole
// 2D canvas in a colour whose red is the number of frames it has drawn, so a
// screenshot tells which frame it shows. With "?shorter" in its address the
// canvas is one pixel shorter than the screen.
var canvas = document.createElement('canvas');
canvas.width = window.innerWidth;
canvas.height = window.innerHeight - (location.search.indexOf('shorter') >= 0 ? 1 : 0);
document.body.appendChild(canvas);
var context = canvas.getContext('2d');
var frames = 0;
function frame() {
    ++frames;
    context.fillStyle = 'rgb(' + frames + ', 0, 255)';
    context.fillRect(0, 0, canvas.width, canvas.height);
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
console.log('frame-count canvas ' + canvas.width + 'x' + canvas.height);

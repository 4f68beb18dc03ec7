// A 2D page in the pattern of a physics engine's canvas renderer (matter-js):
// its canvas is sized by the page's markup (400 x 300), and every frame it
// clears the canvas by filling it with "transparent" under "source-in", then
// draws. The first frame also paints the top-right quarter green, which the
// later clears must take away; the left half is blue, drawn after a colour
// the context cannot parse (which must keep the blue); the bottom-right
// quarter is red, which only a 400 x 300 canvas holds.
var canvas = document.getElementById('game');
var context = canvas.getContext('2d');
console.log('markup canvas ' + canvas.width + 'x' + canvas.height);

var frames = 0;
function render() {
    context.globalCompositeOperation = 'source-in';
    context.fillStyle = 'transparent';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.globalCompositeOperation = 'source-over';
    if (frames === 0) {
        context.fillStyle = '#00ff00';
        context.fillRect(200, 0, 200, 150);
    }
    context.fillStyle = '#0000ff';
    context.fillStyle = 'no such colour';
    context.fillRect(0, 0, 200, 300);
    context.fillStyle = 'red';
    context.fillRect(300, 150, 100, 150);
    if (++frames === 10)
        console.log('markup canvas drew 10 frames, fillStyle ' + context.fillStyle);
    requestAnimationFrame(render);
}
requestAnimationFrame(render);

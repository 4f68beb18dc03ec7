// A page written for a browser: it puts a canvas into the body and draws, with
// the 2D context, a red disc and a green bar on blue on every animation frame.
var canvas = document.createElement('canvas');
canvas.width = window.innerWidth;
canvas.height = window.innerHeight;
document.body.appendChild(canvas);
var context = canvas.getContext('2d');
function frame() {
    context.fillStyle = '#0000ff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = 'rgb(255, 0, 0)';
    context.beginPath();
    context.arc(canvas.width / 2, canvas.height / 2, canvas.height / 4, 0, Math.PI * 2);
    context.fill();
    context.fillStyle = 'lime';
    context.fillRect(0, canvas.height - 10, canvas.width, 10);
    requestAnimationFrame(frame);
}
frame();
console.log('canvas2d page drew ' + canvas.width + 'x' + canvas.height);

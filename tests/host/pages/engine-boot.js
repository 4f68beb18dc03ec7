// The boot steps of game engines written for browsers, in their own patterns:
// one adds a style element to document.documentElement and reads its size
// there (Phaser, kaboom), one chains on the node appendChild returns
// (LittleJS), and a failure inside an async boot function goes unhandled.
var root = document.documentElement;
var css = document.createElement('style');
var added = root.appendChild(css);
root.style.touchAction = 'none';
console.log('boot documentElement: ' + [added === css, css.parentNode === root, root.clientWidth === innerWidth,
    root.clientHeight === innerHeight, document.body.parentNode === root].join());

var canvas = document.body.appendChild(document.createElement('canvas'));
var context = canvas.getContext('2d');
var removed = document.body.removeChild(canvas);
console.log('boot chained nodes: ' + [typeof context.fillRect, removed === canvas,
    document.body.insertBefore(canvas, null) === canvas].join());

window.addEventListener('unhandledrejection', function (event) {
    console.log('boot unhandledrejection: ' + event.reason.message);
});
async function boot() {
    await null;
    throw new Error('engine boot failed');
}
boot();

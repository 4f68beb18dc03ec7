// A physics engine's renderer set-up (matter-js): the options are merged into
// the defaults by a deep extend that copies plain objects and keeps anything
// else (the engine, the page's body, a canvas and its context) by reference,
// telling the two apart by `constructor === Object`. The renderer attaches
// its canvas to the element it was given when that is an element, and its
// runner draws on every animation frame: the background, then a red square
// in the middle.
var Common = {};
Common.extend = function (obj, deep) {
    var argsStart, deepClone;
    if (typeof deep === 'boolean') {
        argsStart = 2;
        deepClone = deep;
    } else {
        argsStart = 1;
        deepClone = true;
    }
    for (var i = argsStart; i < arguments.length; i++) {
        var source = arguments[i];
        if (source) {
            for (var prop in source) {
                if (deepClone && source[prop] && source[prop].constructor === Object) {
                    if (!obj[prop] || obj[prop].constructor === Object) {
                        obj[prop] = obj[prop] || {};
                        Common.extend(obj[prop], deepClone, source[prop]);
                    } else {
                        obj[prop] = source[prop];
                    }
                } else {
                    obj[prop] = source[prop];
                }
            }
        }
    }
    return obj;
};
Common.isElement = function (obj) {
    if (typeof HTMLElement !== 'undefined')
        return obj instanceof HTMLElement;
    return !!(obj && obj.nodeType && obj.nodeName);
};
Common.now = function () {
    if (typeof window !== 'undefined' && window.performance && window.performance.now)
        return window.performance.now();
    return Date.now();
};

function Engine() {
    this.world = { bodies: [] };
}

var canvas = document.createElement('canvas');
canvas.width = 400;
canvas.height = 300;
var context = canvas.getContext('2d');
var engine = new Engine();
var defaults = {
    engine: null,
    element: null,
    canvas: null,
    context: null,
    options: { width: 800, height: 600, background: '#14151f', wireframes: true }
};
var render = Common.extend(defaults, {
    element: document.body,
    engine: engine,
    canvas: canvas,
    context: context,
    options: { width: 400, height: 300, wireframes: false }
});
console.log('deep extend kept: ' + [render.element === document.body, render.engine === engine,
    render.canvas === canvas, render.context === context].join());
console.log('deep extend merged: ' + [render.options.width, render.options.height, render.options.background,
    render.options.wireframes].join());

if (Common.isElement(render.element))
    render.element.appendChild(render.canvas);
render.canvas.style.width = render.options.width + 'px';
render.canvas.style.height = render.options.height + 'px';

var frames = 0;
var started = Common.now();
(function run() {
    var c = render.context;
    c.globalCompositeOperation = 'source-in';
    c.fillStyle = 'transparent';
    c.fillRect(0, 0, render.options.width, render.options.height);
    c.globalCompositeOperation = 'source-over';
    c.fillStyle = render.options.background;
    c.fillRect(0, 0, render.options.width, render.options.height);
    c.fillStyle = '#ff0000';
    c.fillRect(150, 100, 100, 100);
    if (++frames === 10)
        console.log('deep extend drew 10 frames, clock ' + (Common.now() >= started));
    window.requestAnimationFrame(run);
})();

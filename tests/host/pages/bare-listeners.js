// A small engine's boot (LittleJS) wires its events with the window's
// functions called bare at the top level, as browsers allow: they act on the
// window, so listeners added bare or through `window` hear events dispatched
// either way, and a bare remove takes a listener off the window.
var heard = [];
function onBlur(event) {
    heard.push('blur ' + (event.target === window));
}
addEventListener('blur', onBlur);
addEventListener('boot', function (event) {
    heard.push('bare boot ' + event.detail);
});
window.addEventListener('boot', function () {
    heard.push('window boot');
});
dispatchEvent(new CustomEvent('boot', { detail: 7 }));
window.dispatchEvent(new Event('blur'));
removeEventListener('blur', onBlur);
dispatchEvent(new Event('blur'));
console.log('bare listeners: ' + heard.join());

// The window's other functions called bare.
var answers = [atob(btoa('vorel')), typeof performance.now(), scrollTo(0, 0), focus()];
setTimeout(function () {
    answers.push('timeout');
    requestAnimationFrame(function (time) {
        answers.push(typeof time);
        console.log('bare functions: ' + answers.join());
    });
}, 0);

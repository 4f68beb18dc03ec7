// The example game: asks the host for the SDK and a login, and draws a
// slowly turning colour through WebGL on the runtime's main canvas. Every
// runtime feature it uses is checked first, so the page runs (and draws
// nothing) on a runtime that does not have it yet.
(function () {
    'use strict';

    var native = typeof vorel_native !== 'undefined' ? vorel_native : null;

    function send(name, value) {
        if (typeof ExternalInterface !== 'undefined' && ExternalInterface.call)
            ExternalInterface.call(name, value);
        else if (native && typeof native.sendInfoToPlugin === 'function')
            native.sendInfoToPlugin(JSON.stringify({ functionName: name, value: value }));
    }

    // Answers from the host arrive as window functions named by the message.
    var global = typeof window !== 'undefined' ? window : this;
    global.onInitializeComplete = function (value) {
        console.log('SDK ready: ' + value);
        send('onClickLogin', '');
    };
    global.onUserInfo = function (value) {
        var user = JSON.parse(value);
        console.log('Signed in as ' + user.userName);
        send('reportInfo', JSON.stringify({ dataType: 4, serverID: '1', serverName: 'S1', roleID: '1',
            roleName: user.userName, roleLevel: '1', vip: '0', moneyNum: '0', guildName: '' }));
    };
    global.onLogout = function () {
        console.log('Signed out');
    };

    // A page's canvas when the runtime has a document, else the runtime's
    // own canvas, which becomes the screen.
    function makeGL() {
        try {
            if (typeof document !== 'undefined' && document.createElement)
                return document.createElement('canvas').getContext('webgl');
            if (native && typeof native.createCanvas === 'function')
                return native.getContext(native.createCanvas(true), 1, 7);
        } catch (e) {
            console.error('No WebGL: ' + e);
        }
        return null;
    }

    var gl = makeGL();
    // The constants come with the page's WebGL script layer; the runtime's
    // bare context has none.
    var COLOR_BUFFER_BIT = gl && gl.COLOR_BUFFER_BIT !== undefined ? gl.COLOR_BUFFER_BIT : 0x4000;
    var started = Date.now();
    function frame() {
        if (gl) {
            var t = (Date.now() - started) / 1000;
            gl.clearColor(0.5 + 0.5 * Math.sin(t), 0.4, 0.5 + 0.5 * Math.cos(t), 1);
            gl.clear(COLOR_BUFFER_BIT);
        }
        if (typeof requestAnimationFrame === 'function')
            requestAnimationFrame(frame);
    }
    frame();

    send('initializationSDK', '');
})();

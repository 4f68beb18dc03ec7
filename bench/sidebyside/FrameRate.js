// Frame rate of a side-by-side page, the same in the runtime and in a
// browser: `drawFrame` runs once per animation frame; 30 frames warm up, the
// frames of the next 3 seconds (at least 20) are counted, and then
// "side-by-side frames per second: N" goes to the console and to the page's
// server as "/side-by-side-result?run=R&fps=N" (R: the page's own "run"
// query), where bench/side_by_side.py takes it from either program. The page
// goes on drawing after that, for profilers that run a number of frames.
'use strict';

function measureFrameRate(drawFrame) {
    const warmFrames = 30, seconds = 3, leastFrames = 20;
    let frame = 0, start = 0, reported = false;
    function tick(now) {
        drawFrame(frame);
        frame++;
        if (frame === warmFrames)
            start = now;
        const timed = frame - warmFrames;
        if (!reported && frame > warmFrames && now - start >= seconds * 1000 && timed >= leastFrames) {
            reported = true;
            const fps = (timed * 1000 / (now - start)).toFixed(2);
            console.log('side-by-side frames per second: ' + fps);
            const report = new XMLHttpRequest();
            report.open('GET', '/side-by-side-result?run=' + queryNumber('run', 0) + '&fps=' + fps);
            report.send();
        }
        requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
}

// The whole number `name` from the page's query ("?n=1000"), else `fallback`.
function queryNumber(name, fallback) {
    const match = new RegExp('[?&]' + name + '=(\\d+)').exec(location.href);
    return match ? Number(match[1]) : fallback;
}

// A 1280 x 720 canvas in the page, the screen's in the runtime.
function pageCanvas() {
    const canvas = document.createElement('canvas');
    canvas.width = 1280;
    canvas.height = 720;
    document.body.appendChild(canvas);
    return canvas;
}

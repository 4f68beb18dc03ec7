// Times the canvas benchmark pages over requestAnimationFrame: `drawScene`
// runs once a frame; the first frame is not timed, the next `frames` are, and
// then "ms per frame: N" goes to the console and `done` (when given) runs.
'use strict';

function timeAnimationFrames(frames, drawScene, done) {
    let frame = 0, start = 0;
    function tick(now) {
        if (frame === 1)
            start = now;
        if (frame === frames + 1) {
            console.log('ms per frame: ' + ((now - start) / frames).toFixed(2));
            if (done)
                done();
            return;
        }
        drawScene();
        frame++;
        requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
}

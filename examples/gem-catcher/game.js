// Gem catcher, the bundled example game: an ordinary browser page, no engine.
// Gems and rocks fall; the ship at the bottom catches gems (a point, a sound
// and a burst) and loses its score on a rock. Sprites come from one sprite
// sheet and are drawn on the 2D canvas, the particles on a WebGL canvas
// (particles.js) laid over it, and the score in text on top. Touch or the
// mouse steers; until then the ship steers itself. Every step is one frame
// and every chance comes from a seeded generator, so the same frame always
// shows the same scene. The screen shows nothing before the page and the
// sprites have loaded, so frames counted from the page's first paint are the
// game's own.
// The best score is kept in localStorage.
(function () {
    'use strict';

    var BACKGROUND = '#0b1030';
    var TEXT = '#ffe650';
    var HINT = '#b4bedc';
    // A Chinese family that pages name; the runtime maps it to its own.
    var FONT = '微软雅黑';
    var SPRITE = 32;
    var SHEET = { ship: 0, gem: 1, rock: 2 };
    var EXHAUST = [255, 96, 32];
    var GEM_BURST = [[255, 255, 255], [120, 255, 200], [40, 220, 255]];
    var ROCK_BURST = [[255, 60, 40], [255, 160, 60], [120, 90, 70]];
    var BEST_KEY = 'gemCatcher.best';
    var SEED = 20240615;

    // mulberry32: a small seeded generator of numbers in [0, 1).
    function seeded(seed) {
        var state = seed >>> 0;
        return function () {
            state = (state + 0x6D2B79F5) >>> 0;
            var t = state;
            t = Math.imul(t ^ (t >>> 15), t | 1);
            t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
            return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        };
    }

    function readBest() {
        try {
            var kept = parseInt(localStorage.getItem(BEST_KEY), 10);
            return isNaN(kept) ? null : kept;
        } catch (e) {
            return null;
        }
    }

    function keepBest(value) {
        try {
            localStorage.setItem(BEST_KEY, String(value));
        } catch (e) {
            console.error('gem catcher: cannot keep the best score: ' + e);
        }
    }

    // The screen is the 2D canvas in the page; the particles' WebGL canvas is
    // never shown by itself, only drawn onto it. Both are sized from script.
    var screen = document.createElement('canvas');
    var layerCanvas = document.createElement('canvas');
    function fit() {
        screen.width = layerCanvas.width = window.innerWidth;
        screen.height = layerCanvas.height = window.innerHeight;
    }
    fit();
    document.body.appendChild(screen);
    var ctx = null;
    var layer = null;

    var pageLoaded = false;
    window.addEventListener('load', function () {
        pageLoaded = true;
    });

    var sheet = new Image();
    var sheetReady = false;
    sheet.onload = function () {
        sheetReady = true;
    };
    sheet.onerror = function () {
        console.error('gem catcher: sprites.png failed');
    };
    sheet.src = 'sprites.png';

    var hitSound = new Audio('hit.wav');
    var soundHeard = false;
    hitSound.addEventListener('play', function () {
        if (!soundHeard)
            console.log('gem catcher: hit sound playing');
        soundHeard = true;
    });

    var random = seeded(SEED);
    var frame = 0;
    var score = 0;
    var kept = readBest();
    var best = kept === null ? 0 : kept;
    console.log('gem catcher: best score ' + best + (kept === null ? '' : ' from storage'));
    var ship = { x: screen.width / 2, target: screen.width / 2 };
    var steering = false; // the player has taken over from the autopilot
    var objects = []; // falling gems and rocks
    var spawned = 0;
    var stars = [];
    for (var s = 0; s < 70; ++s)
        stars.push({ x: random(), y: random(), speed: 0.3 + random() * 1.2, light: 90 + Math.floor(random() * 140) });

    function shipY() {
        return screen.height - 60;
    }

    function steerTo(x) {
        steering = true;
        ship.target = x;
    }
    screen.addEventListener('touchstart', function (event) {
        steerTo(event.touches.length ? event.touches[0].clientX : event.pageX);
    });
    screen.addEventListener('touchmove', function (event) {
        steerTo(event.touches.length ? event.touches[0].clientX : event.pageX);
        if (event.preventDefault)
            event.preventDefault();
    });
    screen.addEventListener('mousemove', function (event) {
        steerTo(event.clientX);
    });
    window.addEventListener('resize', fit);

    // Until the player steers: under the lowest gem still above the ship,
    // else back to the middle.
    function autopilotTarget() {
        var target = screen.width / 2;
        var lowest = -Infinity;
        objects.forEach(function (o) {
            if (o.kind === SHEET.gem && o.y < shipY() && o.y > lowest) {
                lowest = o.y;
                target = o.x;
            }
        });
        return target;
    }

    function spawn() {
        // Every third is a rock, so that gems are always falling.
        var kind = spawned % 3 === 2 ? SHEET.rock : SHEET.gem;
        spawned += 1;
        objects.push({ kind: kind, x: SPRITE + random() * (screen.width - 2 * SPRITE), y: -SPRITE / 2,
            vy: 1.5 + random() * 2.5, spin: (random() - 0.5) * 0.12, angle: 0 });
    }

    function hit(o) {
        if (o.kind === SHEET.gem) {
            score += 1;
            if (score > best) {
                best = score;
                keepBest(best);
                console.log('gem catcher: best score ' + best + ' kept');
            }
            layer.burst(o.x, o.y, 36, GEM_BURST, random);
            hitSound.currentTime = 0;
            hitSound.play();
        } else {
            score = 0;
            layer.burst(o.x, o.y, 48, ROCK_BURST, random);
        }
    }

    function step() {
        frame += 1;
        if (frame % 15 === 1)
            spawn();
        if (!steering)
            ship.target = autopilotTarget();
        var reach = steering ? 14 : 6;
        ship.x += Math.max(-reach, Math.min(reach, ship.target - ship.x));
        ship.x = Math.max(SPRITE / 2, Math.min(screen.width - SPRITE / 2, ship.x));
        var y = shipY();
        objects = objects.filter(function (o) {
            o.y += o.vy;
            o.angle += o.spin;
            if (Math.abs(o.x - ship.x) < 24 && Math.abs(o.y - y) < 24) {
                hit(o);
                return false;
            }
            return o.y < screen.height + SPRITE;
        });
        for (var i = 0; i < 2; ++i)
            layer.add(ship.x + (random() - 0.5) * 8, y + 14, (random() - 0.5) * 0.6, 2 + random(), 0, 16, 10,
                EXHAUST, 8);
        layer.step();
        stars.forEach(function (star) {
            star.y += star.speed / screen.height;
            if (star.y > 1)
                star.y -= 1;
        });
        if (frame % 60 === 0)
            console.log('gem catcher: frame ' + frame + ' ' + digest());
    }

    // The whole state in a line: two runs that agree on it played alike.
    function digest() {
        var positions = objects.map(function (o) {
            return o.kind + '@' + o.x.toFixed(2) + ',' + o.y.toFixed(2);
        });
        return 'score ' + score + ' ship ' + ship.x.toFixed(2) + ' particles ' + layer.count() + ' objects '
            + positions.join(' ');
    }

    function sprite(index, x, y) {
        ctx.drawImage(sheet, index * SPRITE, 0, SPRITE, SPRITE, Math.round(x - SPRITE / 2), Math.round(y - SPRITE / 2),
            SPRITE, SPRITE);
    }

    function draw() {
        var width = screen.width;
        var height = screen.height;
        ctx.globalAlpha = 1;
        ctx.fillStyle = BACKGROUND;
        ctx.fillRect(0, 0, width, height);
        stars.forEach(function (star) {
            ctx.fillStyle = 'rgb(' + star.light + ',' + star.light + ',' + Math.min(255, star.light + 40) + ')';
            ctx.fillRect(Math.floor(star.x * width), Math.floor(star.y * height), 2, 2);
        });
        objects.forEach(function (o) {
            if (o.kind === SHEET.rock) {
                ctx.save();
                ctx.translate(o.x, o.y);
                ctx.rotate(o.angle);
                ctx.drawImage(sheet, o.kind * SPRITE, 0, SPRITE, SPRITE, -SPRITE / 2, -SPRITE / 2, SPRITE, SPRITE);
                ctx.restore();
            } else {
                sprite(o.kind, o.x, o.y);
            }
        });
        sprite(SHEET.ship, ship.x, shipY());

        layer.render();
        ctx.drawImage(layerCanvas, 0, 0);

        ctx.fillStyle = TEXT;
        ctx.font = 'bold 26px ' + FONT;
        ctx.textBaseline = 'top';
        ctx.textAlign = 'left';
        ctx.fillText('SCORE ' + score, 16, 12);
        ctx.textAlign = 'right';
        ctx.fillText('BEST ' + best, width - 16, 12);
        if (!steering) {
            ctx.fillStyle = HINT;
            ctx.font = '16px ' + FONT;
            ctx.textAlign = 'center';
            ctx.fillText('拖动来驾驶 · drag to steer', width / 2, 18);
        }
    }

    // The screen's first frame, once the page and the sprites have loaded,
    // shows the sky alone; the steps count from the next. The particles' WebGL context is
    // made there, once the 2D screen is shown: this runtime lets a WebGL
    // context made while no canvas is on the screen draw on the screen itself.
    function tick() {
        requestAnimationFrame(tick);
        if (!sheetReady || !pageLoaded || !window.ParticleLayer)
            return;
        if (!ctx) {
            ctx = screen.getContext('2d');
            ctx.fillStyle = BACKGROUND;
            ctx.fillRect(0, 0, screen.width, screen.height);
            return;
        }
        if (!layer)
            layer = new window.ParticleLayer(layerCanvas);
        step();
        draw();
    }
    requestAnimationFrame(tick);
})();

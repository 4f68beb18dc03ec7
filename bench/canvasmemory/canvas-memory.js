// Makes one canvas a frame and drops it, the way games do, and says how many
// it made at 600 and at 6,000 ("canvas-memory: N canvases"); then stops
// making them. ?kind= chooses how:
//   2d         a 64 x 64 canvas with a 2D context, drawn into and drawn onto the screen
//   2d-shrunk  the same, resized to 0 x 0 before it is dropped (as a text label's destroy does)
//   webgl      a 64 x 64 canvas with a WebGL context, cleared and read back
//   pixi       a floating damage number: a PIXI.Text a frame, destroyed after 30 frames
//   kept       the 2D contexts of the last 30 canvases kept, without their canvases
(function () {
    "use strict";
    var kind = (/[?&]kind=([a-z0-9-]+)/.exec(location.search) || [null, "2d"])[1];
    var marks = [600, 6000];
    var made = 0;

    function counted() {
        ++made;
        if (made === marks[0]) {
            marks.shift();
            console.log("canvas-memory: " + made + " canvases");
        }
        return marks.length > 0;
    }

    // A few frames of script garbage, as any game makes.
    function garbage() {
        var list = [];
        for (var i = 0; i < 200; ++i)
            list.push({ x: i, y: String(i) });
        return list.length;
    }

    function plain(make) {
        var screen = document.createElement("canvas");
        screen.width = 256;
        screen.height = 256;
        document.body.appendChild(screen);
        var shown = screen.getContext("2d");
        function frame() {
            garbage();
            make(shown);
            if (counted())
                requestAnimationFrame(frame);
        }
        requestAnimationFrame(frame);
    }

    function drawn2D(shown) {
        var canvas = document.createElement("canvas");
        canvas.width = 64;
        canvas.height = 64;
        var context = canvas.getContext("2d");
        context.fillStyle = "#" + (0x100000 + (made * 2654435761 >>> 8) % 0xefffff).toString(16);
        context.fillRect(0, 0, 64, 64);
        context.fillStyle = "#fff";
        context.fillText(String(made), 8, 32);
        shown.drawImage(canvas, made % 192, (made * 7) % 192);
        return canvas;
    }

    var kept = [];
    var kinds = {
        "2d": function () { plain(drawn2D); },
        "2d-shrunk": function () {
            plain(function (shown) {
                var canvas = drawn2D(shown);
                canvas.width = 0;
                canvas.height = 0;
            });
        },
        "webgl": function () {
            plain(function () {
                var canvas = document.createElement("canvas");
                canvas.width = 64;
                canvas.height = 64;
                var gl = canvas.getContext("webgl");
                gl.clearColor(made % 2, 0.5, 0, 1);
                gl.clear(gl.COLOR_BUFFER_BIT);
                gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
            });
        },
        "kept": function () {
            plain(function (shown) {
                kept.push(drawn2D(shown).getContext("2d"));
                if (kept.length > 30)
                    kept.shift().fillRect(0, 0, 1, 1);
            });
        },
        "pixi": function () {
            var app = new PIXI.Application({ width: 640, height: 360, backgroundColor: 0x203040 });
            document.body.appendChild(app.view);
            var style = new PIXI.TextStyle({ fontFamily: "sans-serif", fontSize: 28, fill: "#ffd040",
                stroke: "#000000", strokeThickness: 3 });
            var floating = [];
            app.ticker.add(function () {
                garbage();
                if (marks.length > 0) {
                    var text = new PIXI.Text(String(made * 37 % 1000), style);
                    text.x = made * 53 % 600;
                    text.y = 320;
                    text.age = 0;
                    app.stage.addChild(text);
                    floating.push(text);
                    counted();
                }
                for (var i = floating.length - 1; i >= 0; --i) {
                    var label = floating[i];
                    label.y -= 4;
                    if (++label.age >= 30) {
                        app.stage.removeChild(label);
                        label.destroy(true);
                        floating.splice(i, 1);
                    }
                }
            });
        }
    };
    (kinds[kind] || kinds["2d"])();
})();

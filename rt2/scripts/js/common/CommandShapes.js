"use strict";
// What a command stream's writer needs of its table (the GL batch's and the
// display list's): name to id, and name to the words a command takes before
// any string, optional operand ("?") or repeated tail ("*"). A shape is a
// string of operand letters, a number before a letter repeating it; "s" is a
// string, whose words the writer counts itself.

function fixedWords(shape) {
    var words = 1;
    var repeat = 0;
    for (var i = 0; i < shape.length; ++i) {
        var c = shape.charAt(i);
        if (c >= "0" && c <= "9") {
            repeat = repeat * 10 + (c.charCodeAt(0) - 48);
            continue;
        }
        if (c === "?" || c === "*")
            break;
        if (c !== "s")
            words += repeat || 1;
        repeat = 0;
    }
    return words;
}

// commands: { name: [id, shape] }.
exports.index = function(commands) {
    var ids = {};
    var lengths = {};
    for (var name in commands) {
        ids[name] = commands[name][0];
        lengths[name] = fixedWords(commands[name][1]);
    }
    return { ids: ids, lengths: lengths };
};

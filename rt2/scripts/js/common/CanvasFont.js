"use strict";
// Font texts of the 2D context ("bold 20px Arial") read into the size,
// family, bold and italic flags the native text calls take, and the font
// mapping from family names to font files that games register.
var native = require("./Native");

// {size, family, bold, italic}; family is "" when the text names none.
function parseFont(text) {
    var font = String(text);
    var size = 10;
    var family = "";
    var parts = font.split(",");
    for (var p = 0; p < parts.length; ++p) {
        if (parts[p].indexOf("px") < 0)
            continue;
        var words = parts[p].trim().split(/\s+/);
        for (var w = 0; w < words.length; ++w) {
            var at = words[w].indexOf("px");
            if (at < 0)
                continue;
            var number = parseFloat(words[w].slice(0, at));
            if (!isNaN(number))
                size = number;
            var rest = font.slice(font.indexOf(words[w]) + words[w].length).trim();
            family = rest.replace(/^(["'])(.*)\1$/, "$2");
            break;
        }
        break;
    }
    return { size: size, family: family, bold: font.indexOf("bold") >= 0, italic: font.indexOf("italic") >= 0 };
}

// The font file registered for `family`, else the family itself.
function fontPath(family) {
    var mapping = native.fontMapping;
    if (mapping && Object.prototype.hasOwnProperty.call(mapping, family))
        return mapping[family];
    return family;
}

function registerFontMapping(name, path) {
    if (native.nativeRenderActive && typeof native.nrSetCustomFont === "function")
        native.nrSetCustomFont(name, path);
    native.fontMapping[name] = path;
}

// Gives the engine's global `vorel` its registerFontMapping, outside mode 1.
function install(target) {
    if (!native.fontMapping)
        native.fontMapping = {};
    if (native.mode === 1)
        return;
    if (target.vorel === undefined)
        target.vorel = {};
    target.vorel.registerFontMapping = registerFontMapping;
}

exports.parseFont = parseFont;
exports.fontPath = fontPath;
exports.install = install;

"use strict";
// window.location: the parts of the game URL; setting the URL or one of its
// parts reloads the game at the new address.
var native = require("../common/Native");

function parse(url) {
    var parts = { href: url, hash: "", search: "", protocol: "", host: "", hostname: "", port: "", pathname: "/" };
    var rest = url;
    var hashAt = rest.indexOf("#");
    if (hashAt >= 0) {
        parts.hash = rest.substring(hashAt);
        rest = rest.substring(0, hashAt);
    }
    var searchAt = rest.indexOf("?");
    if (searchAt >= 0) {
        parts.search = rest.substring(searchAt);
        rest = rest.substring(0, searchAt);
    }
    var schemeEnd = rest.indexOf("//");
    if (schemeEnd > 0 && rest.charAt(schemeEnd - 1) === ":") {
        parts.protocol = rest.substring(0, schemeEnd);
        rest = rest.substring(schemeEnd + 2);
        var pathAt = rest.indexOf("/");
        parts.host = pathAt >= 0 ? rest.substring(0, pathAt) : rest;
        rest = pathAt >= 0 ? rest.substring(pathAt) : "";
        var portAt = parts.host.lastIndexOf(":");
        // A colon inside the brackets of an IPv6 address is no port.
        if (portAt >= 0 && parts.host.indexOf("]", portAt) < 0) {
            parts.hostname = parts.host.substring(0, portAt);
            parts.port = parts.host.substring(portAt + 1);
        } else {
            parts.hostname = parts.host;
        }
    }
    if (rest.length > 0)
        parts.pathname = rest;
    return parts;
}

function Location(url) {
    Object.defineProperty(this, "parts", { value: parse(String(url)), writable: true });
}

function rebuild(location, name, value) {
    var parts = Object.assign({}, location.parts);
    parts[name] = value;
    if (name === "hostname" || name === "port")
        parts.host = parts.hostname + (parts.port !== "" ? ":" + parts.port : "");
    if (name === "host") {
        var host = parse("x://" + value);
        parts.hostname = host.hostname;
        parts.port = host.port;
    }
    var path = parts.pathname.charAt(0) === "/" ? parts.pathname : "/" + parts.pathname;
    var search = parts.search !== "" && parts.search.charAt(0) !== "?" ? "?" + parts.search : parts.search;
    location.href = parts.protocol + "//" + parts.host + path + search;
}

Object.defineProperties(Location.prototype, {
    href: {
        get: function () {
            return this.parts.href;
        },
        set: function (url) {
            console.log("game reload " + url);
            native.reload(String(url));
        }
    },
    hash: {
        get: function () {
            return this.parts.hash;
        }
    },
    origin: {
        get: function () {
            return this.parts.protocol + "//" + this.parts.host;
        }
    },
    protocol: {
        get: function () {
            return this.parts.protocol;
        },
        set: function (value) {
            var text = String(value);
            if (text.indexOf("https") === 0)
                rebuild(this, "protocol", "https:");
            else if (text.indexOf("http") === 0)
                rebuild(this, "protocol", "http:");
        }
    }
});

["host", "hostname", "port", "pathname", "search"].forEach(function (name) {
    Object.defineProperty(Location.prototype, name, {
        get: function () {
            return this.parts[name];
        },
        set: function (value) {
            rebuild(this, name, String(value));
        }
    });
});

Location.prototype.reload = function () {
    native.reload("");
};
Location.prototype.toString = function () {
    return this.parts.href;
};

exports.Location = Location;
exports.parse = parse;

"use strict";
// Entry of the mini-game shim: evaluated in runtime modes 1 and 2. Its exports
// become the global `wx`.
var native = require("../common/Native");
var sharedServices = require("../common/SharedServices");

// In mode 2 the window/document shim, evaluated first, has installed these.
if (native.mode === 1)
    sharedServices.install(global);

// The mini-game API functions are added to this object by their modules.
var wx = {};

module.exports = wx;

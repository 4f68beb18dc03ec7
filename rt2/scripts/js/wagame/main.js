"use strict";
// Entry of the mini-game shim: evaluated in runtime modes 1 and 2. Its exports
// become the global `wx`.
var native = require("../common/Native");

// In mode 2 the window/document shim, evaluated first, has installed these;
// the services are not even loaded then, so that this shim's promise module
// never mistakes the window shim's Promise for the engine's.
if (native.mode === 1)
    require("../common/SharedServices").install(global);

// The mini-game API functions are added to this object by their modules.
var wx = {};

module.exports = wx;

"use strict";
// Entry of the window/document shim: evaluated in runtime modes 0 and 2.
require("../common/Native");
var sharedServices = require("../common/SharedServices");
var externalInterface = require("./ExternalInterface");

// The window object arrives with the window module; until then the shim's
// window is the global object itself, as pages expect to find it.
var window = global;
if (global.window === undefined)
    global.window = global;

sharedServices.install(window);
externalInterface.install(window);

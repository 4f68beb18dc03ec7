"use strict";
// The runtime's vorel_native object, taken when the shim is evaluated: the
// mini-game shim later deletes the global name, and every module keeps
// reaching the runtime through this reference.
module.exports = global.vorel_native;

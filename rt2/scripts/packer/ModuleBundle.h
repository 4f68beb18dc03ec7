// A module bundle: one script that holds a set of CommonJS-style modules and a
// small loader. The loader runs a module once, on its first require, and keeps
// its exports; a module that is still loading gives its partial exports, so
// cycles work as they do in node. The whole script is one function over the
// global object, evaluated at once, that starts at the entry module.
#pragma once

#include <string>
#include <vector>

namespace vorel::packer {

struct ScriptModule {
    std::string id; // "common/Timers": the path under the bundle's root, without ".js"
    std::string source; // the module's text, run as the body of a function
};

struct ModuleBundle {
    std::vector<ScriptModule> modules;
    std::string entry; // id of the module that runs when the script is evaluated
    std::string globalName; // when set, the global that receives the entry's exports
    std::string entryMember; // when set, only this member of the exports goes to `globalName`
};

// The script text of `bundle`, or an empty text with `error` set when the
// bundle cannot be written (duplicate or unknown ids, NUL bytes in a module,
// names that are not plain identifiers).
std::string moduleBundleText(const ModuleBundle& bundle, std::string& error);

} // namespace vorel::packer

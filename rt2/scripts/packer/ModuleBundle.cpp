// Writes module bundles. Module ids are resolved at run time by the loader
// (relative paths against the requiring module's folder, others from the
// bundle's root), so the packer never has to find require() calls in sources.
// Each module's text becomes the body of a function (module, exports, require,
// global): a leading "use strict" keeps its meaning, and the closing brace goes
// on a line of its own so that a final line comment cannot swallow it.
#include "rt2/scripts/packer/ModuleBundle.h"

#include <algorithm>
#include <set>

namespace vorel::packer {

static bool isIdentifier(const std::string& name)
{
    auto isStart = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; };
    auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9'); };
    return !name.empty() && isStart(name[0]) && std::all_of(name.begin() + 1, name.end(), isPart);
}

// Ids go into the script as JS string literals; keep them to characters that
// need no escaping.
static bool isModuleId(const std::string& id)
{
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == '.' || c == '/' || c == '$';
    };
    return !id.empty() && id.front() != '/' && id.back() != '/' && std::all_of(id.begin(), id.end(), allowed);
}

static const char loaderText[] = R"JS(
var indexById = Object.create(null);
for (var i = 0; i < definitions.length; ++i)
    indexById[definitions[i][0]] = i;
var modules = [];
function resolve(fromId, path) {
    if (path.slice(-3) === ".js")
        path = path.slice(0, -3);
    var parts = path.charAt(0) === "." ? fromId.split("/").slice(0, -1) : [];
    var segments = path.split("/");
    for (var i = 0; i < segments.length; ++i) {
        if (segments[i] === "..")
            parts.pop();
        else if (segments[i] !== "." && segments[i] !== "")
            parts.push(segments[i]);
    }
    return parts.join("/");
}
function requireFrom(fromId) {
    return function require(path) {
        var id = resolve(fromId, String(path));
        var index = indexById[id];
        if (index === undefined)
            throw new Error("Cannot find module '" + path + "' from '" + fromId + "'");
        return load(index);
    };
}
function load(index) {
    var module = modules[index];
    if (module)
        return module.exports;
    module = modules[index] = { id: definitions[index][0], exports: {} };
    definitions[index][1].call(module.exports, module, module.exports, requireFrom(module.id), global);
    return module.exports;
}
)JS";

std::string moduleBundleText(const ModuleBundle& bundle, std::string& error)
{
    std::set<std::string> ids;
    size_t entryIndex = bundle.modules.size();
    for (size_t i = 0; i < bundle.modules.size(); ++i) {
        const ScriptModule& module = bundle.modules[i];
        if (!isModuleId(module.id)) {
            error = "bad module id \"" + module.id + "\"";
            return {};
        }
        if (!ids.insert(module.id).second) {
            error = "module \"" + module.id + "\" appears twice";
            return {};
        }
        if (module.source.find('\0') != std::string::npos) {
            error = "module \"" + module.id + "\" contains a NUL byte";
            return {};
        }
        if (module.id == bundle.entry)
            entryIndex = i;
    }
    if (entryIndex == bundle.modules.size()) {
        error = "entry module \"" + bundle.entry + "\" is not in the bundle";
        return {};
    }
    if (!bundle.globalName.empty() && !isIdentifier(bundle.globalName)) {
        error = "bad global name \"" + bundle.globalName + "\"";
        return {};
    }
    if (!bundle.entryMember.empty() && (bundle.globalName.empty() || !isIdentifier(bundle.entryMember))) {
        error = "bad entry member \"" + bundle.entryMember + "\"";
        return {};
    }

    std::string text = "(function (global) {\nvar definitions = [\n";
    for (const ScriptModule& module : bundle.modules) {
        text += "[\"" + module.id + "\", function (module, exports, require, global) {\n";
        text += module.source;
        text += "\n}],\n";
    }
    text += "];";
    text += loaderText;
    std::string start = "load(" + std::to_string(entryIndex) + ")";
    if (!bundle.entryMember.empty())
        start += "." + bundle.entryMember;
    if (!bundle.globalName.empty())
        start = "global." + bundle.globalName + " = " + start;
    text += start + ";\n})(this);\n";
    return text;
}

} // namespace vorel::packer

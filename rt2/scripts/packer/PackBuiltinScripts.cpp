// vorel_pack_scripts: the build step that makes the runtime's built-in script
// bundle. It builds each script as a module bundle from its module files,
// concatenates and compresses the scripts, and writes a C++ source with the
// stream and its table.
//
//   vorel_pack_scripts --output FILE.cpp
//       --script --root DIR --entry ID [--global NAME [--member NAME]] [--preamble FILE] MODULE.js ...
//       (one --script group per built-in script, in bundle order)
//
// Module files are named relative to their --root; a module's id is that path
// without ".js". A preamble (a licence text) goes in front of the script as a
// comment. The output file is only rewritten when its text changes.
#include "rt2/scripts/BuiltinScriptData.h"
#include "rt2/scripts/packer/ModuleBundle.h"
#include "rt2/scripts/packer/ScriptPack.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace vorel::packer;

namespace {

struct ScriptArguments {
    std::filesystem::path root;
    std::vector<std::string> modules;
    std::filesystem::path preamble;
    ModuleBundle bundle;
};

bool readFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    return !file.bad();
}

bool writeIfChanged(const std::filesystem::path& path, const std::string& text)
{
    std::string old;
    if (readFile(path, old) && old == text)
        return true;
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || !file.write(text.data(), std::streamsize(text.size())) || !file.flush())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "vorel_pack_scripts: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path output;
    std::vector<ScriptArguments> scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--script") {
            scripts.emplace_back();
            continue;
        }
        if (argument == "--output" && hasValue) {
            output = argv[++i];
            continue;
        }
        if (scripts.empty())
            return fail("\"" + argument + "\" before the first --script");
        ScriptArguments& script = scripts.back();
        if (argument == "--root" && hasValue)
            script.root = argv[++i];
        else if (argument == "--entry" && hasValue)
            script.bundle.entry = argv[++i];
        else if (argument == "--global" && hasValue)
            script.bundle.globalName = argv[++i];
        else if (argument == "--member" && hasValue)
            script.bundle.entryMember = argv[++i];
        else if (argument == "--preamble" && hasValue)
            script.preamble = argv[++i];
        else if (argument.starts_with("--"))
            return fail("unknown or incomplete option " + argument);
        else
            script.modules.push_back(argument);
    }
    if (output.empty())
        return fail("no --output given");
    if (scripts.size() != vorel::builtinScriptCount)
        return fail("expected " + std::to_string(vorel::builtinScriptCount) + " --script groups, got "
            + std::to_string(scripts.size()));

    std::vector<std::string> texts;
    for (ScriptArguments& script : scripts) {
        for (const std::string& name : script.modules) {
            if (!name.ends_with(".js"))
                return fail("module " + name + " is not a .js file");
            ScriptModule module { name.substr(0, name.size() - 3), {} };
            if (!readFile(script.root / name, module.source))
                return fail("cannot read " + (script.root / name).string());
            script.bundle.modules.push_back(std::move(module));
        }
        std::string error;
        std::string text = moduleBundleText(script.bundle, error);
        if (text.empty())
            return fail(error);
        if (!script.preamble.empty()) {
            std::string preamble;
            if (!readFile(script.preamble, preamble))
                return fail("cannot read " + script.preamble.string());
            if (preamble.find("*/") != std::string::npos)
                return fail(script.preamble.string() + " cannot go in a block comment");
            text = "/*\n" + preamble + "\n*/\n" + text;
        }
        texts.push_back(std::move(text));
    }

    std::string error;
    const auto pack = packScripts(texts, error);
    if (!pack)
        return fail(error);
    if (!writeIfChanged(output, scriptPackSource(*pack)))
        return fail("cannot write " + output.string());
    return 0;
}

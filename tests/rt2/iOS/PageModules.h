// The script that installs some of the window/document shim's modules on a
// running context's global, bundled as the built-in scripts are, for tests
// that drive one browser object against the real runtime.
#pragma once

#include "rt2/scripts/packer/ModuleBundle.h"

#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <string>

namespace vorel::test {

inline std::string pageModuleSource(const std::string& name)
{
    std::ifstream file(std::string(VOREL_SHIM_SOURCE_DIR) + "/" + name + ".js", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_TRUE(file.good()) << name;
    return text.str();
}

// `modules` are ids under the shim's script folder ("webgame/Storage"); each
// one's install(global), where it has one, runs in the order given.
inline std::string pageModulesScript(std::initializer_list<const char*> modules)
{
    packer::ModuleBundle bundle;
    std::string installs = "function install(module) { if (module.install) module.install(global); }\n";
    for (const char* name : { "common/Native", "common/Utf8", "common/Timers", "common/PromiseQueue",
             "webgame/EventTarget", "webgame/Download" })
        bundle.modules.push_back({ name, pageModuleSource(name) });
    for (const char* name : modules) {
        bundle.modules.push_back({ name, pageModuleSource(name) });
        installs += "install(require('../" + std::string(name) + "'));\n";
    }
    bundle.modules.push_back({ "test/install", installs });
    bundle.entry = "test/install";
    std::string error;
    std::string text = packer::moduleBundleText(bundle, error);
    EXPECT_FALSE(text.empty()) << error;
    return text;
}

} // namespace vorel::test

// A ScriptNetworkContextTest whose drain also runs the context's frames, for
// the page's browser objects that fire their events on a later timer turn or
// need the media system's update: each round runs the main-thread list and
// one 16 ms tick.
#pragma once

#include "PageModules.h"
#include "ScriptNetworkContext.h"

namespace vorel::test {

class PageNetworkContextTest : public ScriptNetworkContextTest {
protected:
    void SetUp() override
    {
        ScriptNetworkContextTest::SetUp();
        // Cached downloads are files of the game's work folder.
        FileUtils::getInstance().setWorkDirectory(dir.withSlash());
    }

    void frame()
    {
        AsyncTaskPool::runMainThreadCallbacks();
        context->tick(0.016f);
    }
    // Runs frames until the script expression `condition` is true, then one more.
    void runUntil(const std::string& condition)
    {
        test::drainUntil(
            [&] {
                frame();
                return evalString(condition) == "true";
            },
            "never true: " + condition);
        frame();
    }
};

} // namespace vorel::test

// A started context with the platform's fs object on vorel_native, its roots in
// the test's own work directory, a mounted game package and a loopback server
// for the transfers. Scripts answer through recorders made by cb(): each call
// appends "ok", "err:<argument>", "header:<status>", "progress" or "abort" to
// r.calls and keeps the arguments of "onSuccess" in r.args.
#pragma once

#include "ScriptNetworkContext.h"

#include "rt2/iOS/iOSRuntimeServices.h"
#include "rt2/resources/FileSystemRoots.h"
#include "tests/rt2/resources/ZipBuilder.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorel::test {

// A call of the fs object and what its recorder heard.
struct CallRow {
    const char* call;
    const char* heard;
};

inline void runRows(const std::vector<CallRow>& rows, const std::function<std::string(const std::string&)>& run)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(row.heard, run(row.call));
    }
}

class FsScriptTest : public ScriptNetworkContextTest {
protected:
    void SetUp() override
    {
        ScriptNetworkContextTest::SetUp();
        work = dir.withSlash() + "work/";
        FileUtils::getInstance().setWorkDirectory(work);
        platform.initFileSystemRoots();
        writeZip(dir.path() / "game.zip",
            { { "pkg.txt", "\xEF\xBB\xBFpackaged" }, { "img/b.png", "PNG" }, { "main.js", "code" },
                { "sub.zip", "inner" } });
        ASSERT_TRUE(FileUtils::getInstance().mountPackage((dir.path() / "game.zip").string()));
        JSObjectRef vorelNative = JSValueToObject(ctx(), eval("vorel_native"), nullptr);
        platform.registerBindings(ScriptBindingGroup::FsAndWebSocket, ctx(), vorelNative);
        eval(R"(
            var fs = vorel_native.fs;
            function cb() {
                var r = { calls: [] };
                r.onSuccess = function () { r.calls.push('ok'); r.args = Array.prototype.slice.call(arguments); };
                r.onError = function (e) { r.calls.push('err:' + e); r.error = e; };
                r.onHeader = function (json, status) { r.calls.push('header:' + status); };
                r.onProgress = function () { r.calls.push('progress'); };
                r.onAbort = function () { r.calls.push('abort'); };
                return r;
            }
            function done(r) {
                return r.calls.some(function (c) { return c != 'progress' && c.indexOf('header') != 0; });
            })");
    }
    void TearDown() override
    {
        ScriptNetworkContextTest::TearDown();
        initFileSystemRoots(); // the work directory is gone: the roots are emptied
    }

    // Runs `fs.<call>` with the recorder `r` and gives what it heard by the
    // time the call returned.
    std::string call(const std::string& call) { return evalString("var r = cb(); fs." + call + "; r.calls.join()"); }
    // The same, then drains the main-thread list until the recorder finished.
    std::string callAndWait(const std::string& call)
    {
        eval("var r = cb(); fs." + call);
        drainUntil("done(r)");
        return evalString("r.calls.join()");
    }
    std::string disk(const std::string& relative) const { return work + relative; }

    std::string work;
    iOSRuntimeServices platform;
};

} // namespace vorel::test

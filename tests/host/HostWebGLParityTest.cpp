// The batched GL command stream gives a page what the direct calls give: the
// same WebGL pages run in the real vorel-host call by call and batched, and
// every line a page logs of what it read back and was answered is compared,
// in order; pages that log little are compared by their screenshots too. A
// few answers whose right value is plain are checked as well, so that a fault
// of both ways cannot pass as agreement.
#include "host/HostApplication.h"
#include "tests/support/HostRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

using namespace vorel;
using vorel::test::HostRun;
using vorel::test::readFile;
using vorel::test::readPng;
using vorel::test::runHost;
using vorel::test::Screenshot;
using vorel::test::TempDir;
using vorel::test::TestHttpServer;
using vorel::test::TestResponse;

namespace {

struct ParityPage {
    std::string name;
    // The page and query, under /game/.
    std::string entry;
    // What starts a line of the page's results; the rest of the line is compared.
    std::string prefix;
    int frames;
    // The page logs "<prefix>done" once it has logged everything.
    bool logsDone;
    // Its screenshot after `frames` frames is compared too, and `screenshotCentre` is its centre pixel.
    bool screenshot;
    std::string screenshotCentre;
    // Result lines that start so say which way ran, and are not compared.
    std::string whichWay;
    // Lines that both runs must log, whatever else they log.
    std::vector<std::string> expected;
};

void PrintTo(const ParityPage& page, std::ostream* out)
{
    *out << page.entry;
}

// "R,G,B,A*N" runs as the parity page logs a read.
std::string runsOf(std::initializer_list<std::pair<const char*, int>> runs)
{
    std::string text;
    for (const auto& [pixel, count] : runs) {
        if (count > 0)
            text += (text.empty() ? "" : " ") + std::string(pixel) + "*" + std::to_string(count);
    }
    return text.empty() ? "-" : text;
}

const char* const transparent = "0,0,0,0";
const char* const green = "0,255,0,255";
const char* const blue = "0,0,255,255";
const char* const black = "0,0,0,255";

// Every 1 x 1 box reads green, and nothing beside it in its row.
std::vector<std::string> scissorLines()
{
    std::vector<std::string> lines;
    for (const char* canvas : { "first", "second" }) {
        for (const char* how : { "clear", "draw" }) {
            for (int row = 0; row < 16; ++row) {
                lines.push_back(std::string("scissor ") + canvas + " " + how + " row " + std::to_string(row) + ": box "
                    + runsOf({ { green, 1 } }) + " left " + runsOf({ { transparent, row } }) + " right "
                    + runsOf({ { transparent, 15 - row } }));
            }
        }
    }
    return lines;
}

// The quad is half the viewport, in its middle.
std::vector<std::string> viewportLines()
{
    std::vector<std::string> lines;
    for (const char* canvas : { "first", "second" }) {
        const std::string name = std::string("viewport ") + canvas + " ";
        lines.push_back(name + "0,0,64,128 row 64: " + runsOf({ { black, 16 }, { blue, 32 }, { black, 16 } }));
        lines.push_back(name + "0,0,64,128 column 32: " + runsOf({ { black, 32 }, { blue, 64 }, { black, 32 } }));
        lines.push_back(name + "16,32,32,64 row 64: " + runsOf({ { black, 24 }, { blue, 16 }, { black, 24 } }));
        lines.push_back(name + "16,32,32,64 column 32: " + runsOf({ { black, 48 }, { blue, 32 }, { black, 48 } }));
        lines.push_back(name + "-16,-32,64,128 row 32: " + runsOf({ { black, 0 }, { blue, 32 }, { black, 32 } }));
        lines.push_back(name + "-32,-64,128,256 row 64: " + runsOf({ { blue, 64 } }));
        lines.push_back(name + "-32,-64,128,256 column 32: " + runsOf({ { blue, 128 } }));
    }
    return lines;
}

std::vector<std::string> attrib0Lines()
{
    std::vector<std::string> lines;
    for (int round = 0; round < 3; ++round) {
        for (const char* draw : { "attrib 0 drawElements", "attrib 3 drawArrays", "attrib 3 drawElements" }) {
            lines.push_back("attrib0 round " + std::to_string(round) + " " + draw + " " + runsOf({ { green, 2500 } })
                + " error 0x0");
        }
    }
    return lines;
}

// The answers whose value the runtime's own rules make plain. Where those
// rules answer otherwise than a browser (another target for bindFramebuffer
// is ignored, an index out of range gets an empty description, a program of
// another context is not refused, bindBuffer with null keeps the binding),
// the two ways are only compared.
std::vector<std::string> answersLines()
{
    std::vector<std::string> lines = {
        "answers lineWidth NaN error 0x501 width 1",
        "answers lineWidth 0 error 0x501 width 1",
        "answers lineWidth -1 error 0x501 width 1",
        "answers lineWidth 2 error 0x0 width 2",
        "answers framebuffer bound true error 0x0",
        "answers bindFramebuffer 0x8ca8 error 0x0 still bound true",
        "answers bindFramebuffer 0x8ca9 error 0x0 still bound true",
        // The error lands on the context asked.
        "answers context 0 active uniform 99  size 0 type 0x0 errors 0x501 0x0",
        "answers context 0 active attrib 99  size 0 type 0x0 errors 0x501 0x0",
    };
    for (const char* kind : { "Buffer", "Framebuffer", "Program", "Renderbuffer", "Shader", "Texture" }) {
        std::string lower = kind;
        lower[0] = char(std::tolower(lower[0]));
        lines.push_back("answers name " + lower + " [object WebGL" + kind + "] [object WebGL" + kind + "]");
    }
    for (const char* binding : { "CURRENT_PROGRAM", "ARRAY_BUFFER_BINDING", "ELEMENT_ARRAY_BUFFER_BINDING",
             "FRAMEBUFFER_BINDING", "RENDERBUFFER_BINDING", "TEXTURE_BINDING_2D", "TEXTURE_BINDING_CUBE_MAP" })
        lines.push_back(std::string("answers binding ") + binding + " same true error 0x0");
    for (const char* binding : { "CURRENT_PROGRAM", "FRAMEBUFFER_BINDING", "RENDERBUFFER_BINDING", "TEXTURE_BINDING_2D",
             "TEXTURE_BINDING_CUBE_MAP" })
        lines.push_back(std::string("answers binding ") + binding + " unbound null error 0x0");
    return lines;
}

std::vector<ParityPage> parityPages()
{
    const std::string allGreen16 = runsOf({ { green, 256 } });
    const std::string allBlue16 = runsOf({ { blue, 256 } });
    const std::string red = "255,0,0,255";
    std::vector<ParityPage> pages = {
        { "Scissor", "webgl-parity-scissor.html?case=scissor", "parity: ", 10, true, false, "", "", scissorLines() },
        { "Viewport", "webgl-parity-viewport.html?case=viewport", "parity: ", 10, true, false, "", "",
            viewportLines() },
        { "RgbFramebuffer", "webgl-parity.html?case=rgbfbo", "parity: ", 10, true, false, "", "",
            { "rgbfbo alpha 0 status 0x8cd5", "rgbfbo alpha 0 canvas " + allGreen16 + " error 0x0",
                "rgbfbo alpha 1 status 0x8cd5", "rgbfbo alpha 1 canvas " + allGreen16 + " error 0x0" } },
        { "ElementBufferMadeAgain", "webgl-parity.html?case=elements", "parity: ", 10, true, false, "", "",
            { "elements drawn " + allGreen16 + " error 0x0" } },
        { "StencilNeverCleared", "webgl-parity.html?case=stencil", "parity: ", 10, true, false, "", "",
            { "stencil framebuffer status 0x8cd5", "stencil framebuffer " + allBlue16 + " error 0x0",
                "stencil drawing buffer " + allBlue16 + " error 0x0" } },
        { "Attrib0", "webgl-parity.html?case=attrib0", "parity: ", 10, true, false, "", "", attrib0Lines() },
        { "MoreThan65536Indices", "webgl-parity.html?case=indices65536", "parity: ", 10, true, false, "", "",
            { "indices65536 65544 indices " + allGreen16 + " error 0x0" } },
        { "Answers", "webgl-parity.html?case=answers", "parity: ", 10, true, false, "", "", answersLines() },
        { "UploadsAfterBinds", "webgl-parity.html?case=uploads", "parity: ", 10, true, false, "", "",
            { "uploads attribute from a " + runsOf({ { green, 64 } }) + " error 0x0",
                "uploads canvas into the second " + runsOf({ { green, 64 } }) + " error 0x0",
                "uploads first unchanged " + runsOf({ { red.c_str(), 64 } }) + " error 0x0" } },
        { "ReadsOfNothingAndMidFrame", "webgl-parity.html?case=reads", "parity: ", 10, true, false, "", "",
            { "reads load box 0,0,0,0 length 0 error 0x0", "reads load box 0,0,4,0 length 0 error 0x0",
                "reads frame 1 box 0,0,0,4 length 0 error 0x0",
                "reads frame 2 drawn again "
                    + runsOf({ { "255,255,0,255", 2 }, { "255,0,255,255", 4 }, { "255,255,0,255", 2 } })
                    + " error 0x0" } },
    };
    for (const char* scene :
        { "screen", "screen&full", "offscreen", "offscreen&scissor", "beside2d", "beside2d&late", "besidewebgl" }) {
        std::string name = std::string("WebGLState_") + scene;
        std::replace(name.begin(), name.end(), '&', '_');
        pages.push_back({ name, std::string("webgl-state.html?case=") + scene, "webgl-state: ", 10, false, false, "",
            "scene ", {} });
    }
    pages.push_back({ "Triangle", "triangle.html", "triangle page ", 60, false, true, "255,0,0,255", "", {} });
    pages.push_back({ "DeepShader", "deep-shader.html", "deep shader: ", 30, false, true, "255,0,0,255", "", {} });
    pages.push_back({ "ThreeCube", "three-cube.html", "three scene ", 60, false, true, "0,255,0,255", "", {} });
    return pages;
}

// What one run of the host gave.
struct PageRun {
    HostRun host;
    std::vector<std::string> lines;
    std::optional<Screenshot> screenshot;
};

// The end of a long log, enough to see why a run ended.
std::string tailOf(const std::string& output)
{
    const size_t keep = 6000;
    return output.size() <= keep ? output : "..." + output.substr(output.size() - keep);
}

std::string pixelAt(const Screenshot& image, int x, int y)
{
    const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Every expected line is among the page's result lines; for one that is not,
// the result line that starts most like it is shown.
testing::AssertionResult hasEveryLine(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t missing = 0;
    std::ostringstream shown;
    for (const std::string& line : expected) {
        if (std::find(lines.begin(), lines.end(), line) != lines.end())
            continue;
        if (++missing > 6)
            continue;
        const std::string* nearest = nullptr;
        size_t nearestLength = 0;
        for (const std::string& candidate : lines) {
            const size_t length
                = std::mismatch(line.begin(), line.end(), candidate.begin(), candidate.end()).first - line.begin();
            if (length > nearestLength) {
                nearest = &candidate;
                nearestLength = length;
            }
        }
        shown << "\n  expected: " << line << "\n  logged:   " << (nearest ? *nearest : "(nothing like it)");
    }
    if (!missing)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << missing << " of " << expected.size() << " expected lines are missing"
                                       << (missing > 6 ? " (the first 6 shown)" : "") << ":" << shown.str();
}

class HostWebGLParity : public testing::TestWithParam<ParityPage> {
protected:
    HostWebGLParity()
    {
        const std::filesystem::path pages = VOREL_TEST_PAGES;
        for (const char* name : { "webgl-parity.html", "webgl-parity-scissor.html", "webgl-parity-viewport.html",
                 "webgl-parity.js", "webgl-state.html", "webgl-state.js", "triangle.html", "triangle.js",
                 "deep-shader.html", "deep-shader.js", "three-cube.html", "three-cube.js" })
            m_server.route(std::string("/game/") + name, TestResponse::withBody(readFile(pages / name)));
        m_server.route("/game/three.min.js", TestResponse::withBody(readFile(VOREL_THREE_JS)));
    }

    PageRun run(bool batched)
    {
        const ParityPage& page = GetParam();
        TempDir dir;
        const auto screenshot = dir.path() / "shot.png";
        std::vector<std::string> arguments = { "--headless", "--entry", m_server.url("/game/") + page.entry, "--frames",
            std::to_string(page.frames), "--data", (dir.path() / "data").string(), "--setting",
            std::string("nativeGLBatch=") + (batched ? "true" : "false") };
        if (page.screenshot)
            arguments.insert(arguments.end(), { "--screenshot", screenshot.string() });
        // The frame limit ends every run that draws frames; the time limit,
        // far above any run's, only ends one whose page never gives a frame
        // back (a call that does not return), so that this test names it
        // before the suite's own limit ends the whole program.
        PageRun result { runHost("timeout --kill-after=5 140", arguments), {}, std::nullopt };
        std::istringstream output(result.host.output);
        for (std::string line; std::getline(output, line);) {
            const size_t start = line.find(page.prefix);
            if (start == std::string::npos)
                continue;
            if (!page.whichWay.empty()
                && line.compare(start + page.prefix.size(), page.whichWay.size(), page.whichWay) == 0)
                continue;
            result.lines.push_back(line.substr(start + page.prefix.size()));
        }
        if (page.screenshot)
            result.screenshot = readPng(screenshot);
        return result;
    }

    // The host ended by itself, at its frame limit, and the page got to its end.
    void expectFinished(const PageRun& run, const char* way)
    {
        SCOPED_TRACE(way);
        const ParityPage& page = GetParam();
        EXPECT_NE(run.host.exitCode, 124) << way << ": the page never gave a frame back within the time limit\n"
                                          << tailOf(run.host.output);
        EXPECT_EQ(run.host.exitCode, 0) << tailOf(run.host.output);
        EXPECT_FALSE(run.lines.empty()) << way << ": the page logged no result\n" << tailOf(run.host.output);
        if (page.logsDone) {
            EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "done"), run.lines.end())
                << way << ": the page did not get to its end\n"
                << tailOf(run.host.output);
        }
        EXPECT_TRUE(hasEveryLine(run.lines, page.expected)) << way;
        if (page.screenshot) {
            ASSERT_TRUE(run.screenshot) << way << ": no screenshot\n" << tailOf(run.host.output);
            EXPECT_EQ(
                page.screenshotCentre, pixelAt(*run.screenshot, run.screenshot->width / 2, run.screenshot->height / 2));
        }
    }

private:
    TestHttpServer m_server;
};

// Both runs log the same lines in the same order; the first line that differs
// is shown from each.
testing::AssertionResult sameLines(const std::vector<std::string>& direct, const std::vector<std::string>& batched)
{
    const size_t common = std::min(direct.size(), batched.size());
    size_t differing = 0;
    std::optional<size_t> first;
    for (size_t i = 0; i < common; ++i) {
        if (direct[i] != batched[i]) {
            ++differing;
            if (!first)
                first = i;
        }
    }
    if (!first && direct.size() == batched.size())
        return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure();
    if (first) {
        failure << "result line " << *first + 1 << " differs (" << differing << " of " << common
                << " lines differ):\n  direct:  " << direct[*first] << "\n  batched: " << batched[*first] << "\n";
    }
    if (direct.size() != batched.size()) {
        failure << "direct logged " << direct.size() << " result lines, batched " << batched.size();
        const auto& longer = direct.size() > batched.size() ? direct : batched;
        failure << "; the first line only " << (direct.size() > batched.size() ? "direct" : "batched")
                << " logged: " << longer[common] << "\n";
    }
    return failure;
}

} // namespace

TEST_P(HostWebGLParity, TheBatchedStreamGivesThePageWhatTheDirectCallsGive)
{
    const PageRun direct = run(false);
    const PageRun batched = run(true);
    expectFinished(direct, "direct");
    expectFinished(batched, "batched");
    EXPECT_TRUE(sameLines(direct.lines, batched.lines));
    if (direct.screenshot && batched.screenshot) {
        ASSERT_EQ(direct.screenshot->width, batched.screenshot->width);
        ASSERT_EQ(direct.screenshot->height, batched.screenshot->height);
        int differing = 0;
        std::string first;
        const std::vector<uint8_t>& a = direct.screenshot->pixels;
        const std::vector<uint8_t>& b = batched.screenshot->pixels;
        for (size_t at = 0; at + 4 <= a.size() && at + 4 <= b.size(); at += 4) {
            if (std::equal(&a[at], &a[at] + 4, &b[at]))
                continue;
            if (!differing++) {
                const int x = int(at / 4) % direct.screenshot->width;
                const int y = int(at / 4) / direct.screenshot->width;
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") direct "
                    + pixelAt(*direct.screenshot, x, y) + " batched " + pixelAt(*batched.screenshot, x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "screenshot pixels differ, the first at " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(WebGLPages, HostWebGLParity, testing::ValuesIn(parityPages()),
    [](const testing::TestParamInfo<ParityPage>& info) { return info.param.name; });

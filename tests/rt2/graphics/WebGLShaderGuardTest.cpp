// Deep shaders through the WebGL context on Mesa: a source the guard refuses
// fails to compile and to link like any broken shader, and the context goes
// on; a deep source it accepts compiles and links on the big stack, even when
// the thread's own stack has little room left.
#include "rt2/graphics/ShaderCompileStack.h"
#include "rt2/graphics/ShaderSourceGuard.h"
#include "tests/rt2/graphics/UniformSumShader.h"
#include "tests/rt2/graphics/WebGLTestScene.h"
#include "tests/support/LogCapture.h"

#include <chrono>
#include <pthread.h>
#include <unistd.h>

using namespace vorel;
using namespace vorel::test;

namespace {

constexpr const char* redFragmentShader
    = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";

// A program of `vertex` and the red fragment shader, compiled and linked
// whatever becomes of them.
struct Built {
    ObjectRef<WebGLShader> vertex;
    ObjectRef<WebGLProgram> program;
};

Built build(WebGLRenderingContext& gl, const std::string& vertex)
{
    Built built;
    built.vertex = gl.createShader(GL_VERTEX_SHADER);
    auto fragment = gl.createShader(GL_FRAGMENT_SHADER);
    gl.shaderSource(built.vertex.get(), vertex);
    gl.shaderSource(fragment.get(), redFragmentShader);
    gl.compileShader(built.vertex.get());
    gl.compileShader(fragment.get());
    built.program = gl.createProgram();
    gl.attachShader(built.program.get(), built.vertex.get());
    gl.attachShader(built.program.get(), fragment.get());
    gl.bindAttribLocation(built.program.get(), 0, "a_position");
    gl.linkProgram(built.program.get());
    return built;
}

// The bytes of the calling thread's stack below the caller's frame.
size_t stackLeft()
{
    pthread_attr_t attributes;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    char here;
    return size_t(&here - static_cast<char*>(low));
}

// Calls `then` with at most `left` bytes of the thread's stack free.
__attribute__((noinline)) void withStackLeft(size_t left, const std::function<void()>& then)
{
    if (stackLeft() <= left) {
        then();
        return;
    }
    volatile char frame[32 * 1024];
    frame[0] = 1;
    withStackLeft(left, then);
    frame[sizeof frame - 1] = frame[0];
}

// Uses `bytes` of stack, in frames of 32 KiB.
__attribute__((noinline)) void useStack(size_t bytes)
{
    volatile char frame[32 * 1024];
    frame[0] = 1;
    if (bytes > sizeof frame)
        useStack(bytes - sizeof frame);
    frame[sizeof frame - 1] = frame[0];
}

class WebGLShaderGuardTest : public ScreenContextFixture { };

} // namespace

TEST_F(WebGLShaderGuardTest, ARefusedShaderFailsLikeABrokenOneAndTheContextGoesOn)
{
    auto gl = makeOffscreenContext(*m_screen);
    LogCapture capture;
    Built deep = build(*gl, uniformSum(16385));
    const std::string log = capture.text();
    EXPECT_NE(std::string::npos,
        log.find("WebGL.shaderSource: Error(GL_INVALID_VALUE): shader source refused: the statement on line 3 nests"))
        << log;

    EXPECT_EQ(0, gl->getShaderParameter(deep.vertex.get(), GL_COMPILE_STATUS));
    const std::string shaderLog = gl->getShaderInfoLog(deep.vertex.get());
    EXPECT_NE(std::string::npos, shaderLog.find("shader source refused: the statement on line 3 nests")) << shaderLog;
    EXPECT_EQ(0, gl->getProgramParameter(deep.program.get(), GL_LINK_STATUS));
    EXPECT_FALSE(gl->getProgramInfoLog(deep.program.get()).empty());
    EXPECT_FALSE(deep.program->isLinked());
    EXPECT_EQ("", gl->getShaderSource(deep.vertex.get()));

    // Drawing with it is refused as with any program that failed to link.
    std::vector<float> xy { -1, -1, 1, -1, -1, 1 };
    auto vertices = gl->createBuffer();
    gl->bindBuffer(GL_ARRAY_BUFFER, vertices.get());
    gl->bufferData(GL_ARRAY_BUFFER, floatData(xy), GL_STATIC_DRAW);
    gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
    gl->enableVertexAttribArray(0);
    gl->useProgram(deep.program.get());
    LogCapture drawing;
    gl->drawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_NE(
        std::string::npos, drawing.text().find("WebGL.drawArrays: Error(GL_INVALID_OPERATION): program not linked"))
        << drawing.text();

    // The same shader object takes an ordinary source again, and draws.
    gl->shaderSource(deep.vertex.get(), positionVertexShader);
    gl->compileShader(deep.vertex.get());
    EXPECT_EQ(1, gl->getShaderParameter(deep.vertex.get(), GL_COMPILE_STATUS));
    gl->linkProgram(deep.program.get());
    EXPECT_EQ(1, gl->getProgramParameter(deep.program.get(), GL_LINK_STATUS));
    gl->useProgram(deep.program.get());
    gl->clearColor(0, 0, 1, 1);
    gl->clear(GL_COLOR_BUFFER_BIT);
    gl->drawArrays(GL_TRIANGLES, 0, 3);
    expectPixelNear(readPixel(2, 2), { 255, 0, 0, 255 });
    expectPixelNear(readPixel(14, 14), { 0, 0, 255, 255 });
}

// Issue: the 16,385-term link ended the process. A source the guard accepts
// (4,097 terms: the driver needs about 3 MB to link it) links from a thread
// stack with only 1 MB left, which it would overflow on that stack.
TEST_F(WebGLShaderGuardTest, AnAcceptedDeepShaderLinksOnTheBigStack)
{
    auto gl = makeOffscreenContext(*m_screen);
    ASSERT_GT(stackLeft(), size_t(2) << 20);
    Built deep;
    // A source of its own, so that the driver's shader cache cannot skip the
    // work.
    const std::string source = "// " + std::to_string(getpid()) + " "
        + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "\n" + uniformSum(4097);
    withStackLeft(size_t(1) << 20, [&] { deep = build(*gl, source); });
    EXPECT_EQ(1, gl->getShaderParameter(deep.vertex.get(), GL_COMPILE_STATUS))
        << gl->getShaderInfoLog(deep.vertex.get());
    EXPECT_EQ(1, gl->getProgramParameter(deep.program.get(), GL_LINK_STATUS))
        << gl->getProgramInfoLog(deep.program.get());
}

TEST(ShaderCompileStack, RunsTheWorkOnItsOwnStackOnThisThread)
{
    const pid_t thread = gettid();
    char outside;
    const char* inside = nullptr;
    bool onIt = false;
    bool nestedOnIt = false;
    pid_t ranOn = 0;
    ShaderCompileStack::run([&] {
        char local;
        inside = &local;
        onIt = ShaderCompileStack::isRunningOnIt();
        ranOn = gettid();
        // A run inside a run stays where it is.
        ShaderCompileStack::run([&] { nestedOnIt = ShaderCompileStack::isRunningOnIt(); });
        // Deeper than the thread's own 8 MB.
        useStack(size_t(12) << 20);
    });
    EXPECT_TRUE(onIt);
    EXPECT_TRUE(nestedOnIt);
    EXPECT_EQ(thread, ranOn);
    EXPECT_FALSE(ShaderCompileStack::isRunningOnIt());
    const auto distance = inside > &outside ? size_t(inside - &outside) : size_t(&outside - inside);
    EXPECT_GT(distance, size_t(8) << 20) << "the work ran on the thread's own stack";
}

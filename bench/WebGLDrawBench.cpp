// 10,000 WebGL draws per frame, each after a uniform change, through the
// native context on an offscreen Mesa context; one iteration is one frame
// (ending in glFinish), so the reported time is the time per frame. The
// scripted variant makes the same calls from a script through the context's
// script class; the difference per frame over 30,000 calls is the binding's
// cost per call.
#include "platform/eagl/HeadlessDrawable.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/RenderingCanvas.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/graphics/iOSGLContext.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace vorel;

namespace {

class BenchCanvas final : public RenderingCanvas {
public:
    static ObjectRef<BenchCanvas> create() { return ObjectRef<BenchCanvas>(Adopt, new BenchCanvas); }
    bool isMainCanvas() const override { return false; }
    uint32_t width() const override { return 256; }
    uint32_t height() const override { return 256; }
    void setWidth(uint32_t) override { }
    void setHeight(uint32_t) override { }
    void contextDestroyed(RenderingContextBase&) override { }
};

ObjectRef<WebGLShader> shader(WebGLRenderingContext& gl, GLenum type, const char* source)
{
    auto object = gl.createShader(type);
    gl.shaderSource(object.get(), source);
    gl.compileShader(object.get());
    return object;
}

constexpr int drawsPerFrame = 10000;

// The frame as a script draws it; `gl` is the context's script object.
constexpr const char* scriptedFrame = R"JS(
(function (gl, offset, color) {
    gl.clear(0x4000);
    for (var i = 0; i < 10000; i++) {
        gl.uniform2f(offset, (i % 100) / 50 - 1, Math.floor(i / 100) / 50 - 1);
        gl.uniform4f(color, (i & 255) / 255, 0.5, 0.25, 1);
        gl.drawArrays(4, 0, 3);
    }
})
)JS";

void webglDrawCallsPerFrame(benchmark::State& state)
{
    const bool scripted = state.range(0) != 0;
    setenv("EGL_PLATFORM", "surfaceless", 0);
    ScreenMetrics::reset(nullptr);
    ScreenMetrics::setViewSize(256, 256, 1);
    HeadlessDrawable drawable(256, 256);
    auto screen = iOSGLContext::create();
    if (!screen || !screen->attachDrawableStorage(drawable)) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    JSGlobalContext script(Adopt, JSGlobalContextCreate(nullptr));
    JSGlobalContextRef ctx = script.get();
    probeValueEncoding(ctx);
    {
        auto canvas = BenchCanvas::create();
        auto gl = WebGLRenderingContext::create({ screen.get(), 1 }, canvas.get(), GLContext::Alpha);
        auto program = gl->createProgram();
        auto vs = shader(*gl, GL_VERTEX_SHADER,
            "attribute vec2 a_position; uniform vec2 u_offset;\n"
            "void main() { gl_Position = vec4(a_position * 0.05 + u_offset, 0.0, 1.0); }\n");
        auto fs = shader(*gl, GL_FRAGMENT_SHADER,
            "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }\n");
        gl->attachShader(program.get(), vs.get());
        gl->attachShader(program.get(), fs.get());
        gl->bindAttribLocation(program.get(), 0, "a_position");
        gl->linkProgram(program.get());
        gl->useProgram(program.get());
        const GLint offset = gl->uniformLocationOf(program.get(), "u_offset");
        const GLint color = gl->uniformLocationOf(program.get(), "u_color");

        float triangle[] = { -1, -1, 1, -1, 0, 1 };
        ScriptValue data;
        data.setBorrowedTypedArray(ScriptValueType::Float32, triangle, sizeof(triangle));
        auto buffer = gl->createBuffer();
        gl->bindBuffer(GL_ARRAY_BUFFER, buffer.get());
        gl->bufferData(GL_ARRAY_BUFFER, data, GL_STATIC_DRAW);
        gl->vertexAttribPointer(0, 2, GL_FLOAT, false, 0, 0);
        gl->enableVertexAttribArray(0);
        gl->viewport(0, 0, 256, 256);

        // Scripts hold uniform locations as the GL location + 1.
        const JSString source(scriptedFrame);
        JSObjectRef frame
            = JSValueToObject(ctx, JSEvaluateScript(ctx, source.get(), nullptr, nullptr, 0, nullptr), nullptr);
        const JSValueRef arguments[]
            = { coreObjectToJSValue(ctx, gl.get()), makeJSNumber(ctx, offset + 1), makeJSNumber(ctx, color + 1) };
        for (auto _ : state) {
            if (scripted)
                JSObjectCallAsFunction(ctx, frame, nullptr, 3, arguments, nullptr);
            else {
                gl->clear(GL_COLOR_BUFFER_BIT);
                for (int i = 0; i < drawsPerFrame; ++i) {
                    gl->uniform2f(offset, float(i % 100) / 50 - 1, float(i / 100) / 50 - 1);
                    gl->uniform4f(color, float(i & 255) / 255, 0.5f, 0.25f, 1);
                    gl->drawArrays(GL_TRIANGLES, 0, 3);
                }
            }
            glFinish();
        }
        state.counters["draws_per_frame"] = drawsPerFrame;
        unbindAllScriptObjects();
        releaseAllHandedOverObjects();
    }
    screen = nullptr;
    ScreenMetrics::reset(nullptr);
}

// Argument 0: native calls; 1: the same calls from a script.
BENCHMARK(webglDrawCallsPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// 10,000 WebGL draws per frame, each after a uniform change, through the
// native context on an offscreen Mesa context; one iteration is one frame
// (ending in glFinish), so the reported time is the time per frame. The
// scripted variant makes the same calls from a script through the context's
// script class; the difference per frame over 30,000 calls is the binding's
// cost per call. The layered variants draw the same frame through the
// window shim's WebGL layer, with the GL command batch writer off (one native
// call per GL call) and on (the calls become commands, run in one native call
// at the end of the frame); both count the native calls a frame makes.
#include "bench/BenchScreen.h"
#include "rt2/base/FrameMemoryPolicy.h"
#include "rt2/bindings/JSGlobalContext.h"
#include "rt2/bindings/JSString.h"
#include "rt2/bindings/ScriptValueEncoding.h"
#include "rt2/core/RenderingCanvas.h"
#include "rt2/graphics/WebGLBindings.h"
#include "rt2/graphics/WebGLRenderingContext.h"
#include "rt2/scripts/BuiltinScriptBundle.h"

#include <benchmark/benchmark.h>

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

// The layered frame: the scene is set up through the page API, then each
// frame draws and ends the tick (where the writer flushes).
// Before the shim: the native methods the frame reaches, counted, so that
// the writer's direct methods are the counted ones too.
constexpr const char* countedNatives = R"JS(
var nativeCalls = 0;
function counted(proto, name) {
    var method = proto[name];
    proto[name] = function () { ++nativeCalls; return method.apply(this, arguments); };
}
['clear', 'uniform2f', 'uniform4f', 'drawArrays'].forEach(function (name) {
    counted(vorel_native.WebGLRenderingContext.prototype, name);
});
counted(vorel_native.GLBatch.prototype, 'nativeFlushCmd');
)JS";

constexpr const char* layeredSetup = R"JS(
(function (canvas) {
    var gl = canvas.getContext('webgl');
    function shader(type, source) {
        var object = gl.createShader(type);
        gl.shaderSource(object, source);
        gl.compileShader(object);
        return object;
    }
    var program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 a_position; uniform vec2 u_offset;\n'
        + 'void main() { gl_Position = vec4(a_position * 0.05 + u_offset, 0.0, 1.0); }\n'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        'precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }\n'));
    gl.bindAttribLocation(program, 0, 'a_position');
    gl.linkProgram(program);
    gl.useProgram(program);
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.enableVertexAttribArray(0);
    gl.viewport(0, 0, 256, 256);
    var offset = gl.getUniformLocation(program, 'u_offset');
    var color = gl.getUniformLocation(program, 'u_color');
    vorel_native.onTick(0);
    return function () {
        gl.clear(gl.COLOR_BUFFER_BIT);
        for (var i = 0; i < 10000; i++) {
            gl.uniform2f(offset, (i % 100) / 50 - 1, Math.floor(i / 100) / 50 - 1);
            gl.uniform4f(color, (i & 255) / 255, 0.5, 0.25, 1);
            gl.drawArrays(gl.TRIANGLES, 0, 3);
        }
        vorel_native.onTick(0);
    };
})
)JS";

void setNumber(JSContextRef ctx, JSObjectRef object, const char* name, double value)
{
    const JSString key(name);
    JSObjectSetProperty(ctx, object, key.get(), JSValueMakeNumber(ctx, value), kJSPropertyAttributeNone, nullptr);
}

// Puts a vorel_native with the WebGL classes in place, evaluates the window
// shim and gives the layered frame function for `gl`, or null.
JSObjectRef layeredFrame(JSGlobalContextRef ctx, WebGLRenderingContext& gl, bool batched)
{
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    JSObjectRef vorelNative = JSObjectMake(ctx, nullptr, nullptr);
    const JSString nativeName("vorel_native");
    JSObjectSetProperty(ctx, global, nativeName.get(), vorelNative, kJSPropertyAttributeNone, nullptr);
    registerWebGLBindings(ctx, vorelNative);
    const JSString script(batched ? "vorel_native.nativeGLBatch = true;" : "vorel_native.nativeGLBatch = false;");
    JSEvaluateScript(ctx, script.get(), nullptr, nullptr, 0, nullptr);
    // What the window shim reads of the screen and the platform when it starts.
    const JSString natives(
        "vorel_native.global = this; vorel_native.jsengine = 'jsc'; vorel_native.nativeConsole = true;"
        "vorel_native.HTMLCanvasElement = function () {};"
        "vorel_native.getWindowInnerWidth = vorel_native.getWindowInnerHeight = function () { return 256; };"
        "vorel_native.getDevicePixelRatio = function () { return 1; };"
        "vorel_native.getUserAgent = function () { return 'vorel'; };"
        "vorel_native.getPlatform = function () { return 'linux'; };");
    JSEvaluateScript(ctx, natives.get(), nullptr, nullptr, 0, nullptr);
    setNumber(ctx, vorelNative, "mode", 0);
    const JSString counting(countedNatives);
    JSEvaluateScript(ctx, counting.get(), nullptr, nullptr, 0, nullptr);
    const JSValueRef context = coreObjectToJSValue(ctx, &gl);
    const JSString contextName("benchContext");
    JSObjectSetProperty(ctx, global, contextName.get(), context, kJSPropertyAttributeNone, nullptr);
    const JSString getContext("vorel_native.getContext = function () { return benchContext; };");
    JSEvaluateScript(ctx, getContext.get(), nullptr, nullptr, 0, nullptr);

    static const std::optional<BuiltinScriptBundle> bundle = BuiltinScriptBundle::inflate();
    if (!bundle)
        return nullptr;
    const JSString shim(bundle->script(BuiltinScriptId::WindowShim).text.data());
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, shim.get(), nullptr, nullptr, 0, &exception);
    if (exception)
        return nullptr;
    const JSString setup(layeredSetup);
    JSValueRef made = JSEvaluateScript(ctx, setup.get(), nullptr, nullptr, 0, &exception);
    if (exception || !JSValueIsObject(ctx, made))
        return nullptr;
    const JSString canvas("new vorel_native.HTMLCanvasElement()");
    JSValueRef canvasObject = JSEvaluateScript(ctx, canvas.get(), nullptr, nullptr, 0, nullptr);
    JSValueRef frame
        = JSObjectCallAsFunction(ctx, JSValueToObject(ctx, made, nullptr), nullptr, 1, &canvasObject, &exception);
    return exception || !JSValueIsObject(ctx, frame) ? nullptr : JSValueToObject(ctx, frame, nullptr);
}

double nativeCalls(JSGlobalContextRef ctx)
{
    const JSString read("nativeCalls");
    return JSValueToNumber(ctx, JSEvaluateScript(ctx, read.get(), nullptr, nullptr, 0, nullptr), nullptr);
}

// Argument 2: the scripted frame through the WebGL layer; 3: the same with the
// GL command batch writer.
void webglLayeredFrame(benchmark::State& state)
{
    const bool batched = state.range(0) == 3;
    keepFreedMemoryForFrames(); // as the player does
    bench::BenchScreen screen(256, 256);
    if (!screen.context()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    JSGlobalContext script(Adopt, JSGlobalContextCreate(nullptr));
    JSGlobalContextRef ctx = script.get();
    probeValueEncoding(ctx);
    {
        auto canvas = BenchCanvas::create();
        auto gl = WebGLRenderingContext::create({ screen.context(), 1 }, canvas.get(), GLContext::Alpha);
        JSObjectRef frame = layeredFrame(ctx, *gl, batched);
        if (!frame) {
            state.SkipWithError("the window shim did not set up the frame");
            return;
        }
        for (int warm = 0; warm < 3; ++warm) {
            JSObjectCallAsFunction(ctx, frame, nullptr, 0, nullptr, nullptr);
            glFinish();
        }
        const double callsBefore = nativeCalls(ctx);
        for (auto _ : state) {
            JSObjectCallAsFunction(ctx, frame, nullptr, 0, nullptr, nullptr);
            glFinish();
        }
        state.counters["draws_per_frame"] = drawsPerFrame;
        state.counters["native_calls_per_frame"] = (nativeCalls(ctx) - callsBefore) / double(state.iterations());
        unbindAllScriptObjects();
        releaseAllHandedOverObjects();
    }
}

void webglDrawCallsPerFrame(benchmark::State& state)
{
    const bool scripted = state.range(0) != 0;
    keepFreedMemoryForFrames(); // as the player does
    bench::BenchScreen screen(256, 256);
    if (!screen.context()) {
        state.SkipWithError("no OpenGL ES 2 context");
        return;
    }
    JSGlobalContext script(Adopt, JSGlobalContextCreate(nullptr));
    JSGlobalContextRef ctx = script.get();
    probeValueEncoding(ctx);
    {
        auto canvas = BenchCanvas::create();
        auto gl = WebGLRenderingContext::create({ screen.context(), 1 }, canvas.get(), GLContext::Alpha);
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
        auto drawFrame = [&] {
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
        };
        // The engine compiles the frame function and the driver its shader
        // variants before anything is measured.
        for (int warm = 0; warm < 3; ++warm)
            drawFrame();
        for (auto _ : state)
            drawFrame();
        state.counters["draws_per_frame"] = drawsPerFrame;
        unbindAllScriptObjects();
        releaseAllHandedOverObjects();
    }
}

// Argument 0: native calls; 1: the same calls from a script.
BENCHMARK(webglDrawCallsPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(webglLayeredFrame)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

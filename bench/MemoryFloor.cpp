// The memory floor of a side-by-side page: a bare program that draws the
// page's frame on the runtime's driver (surfaceless EGL, GLES2 on Mesa) with
// its script engine (JavaScriptCore), and nothing else. It runs the page's
// own scripts (bench/sidebyside/<page>.html and the scripts it includes)
// against the least the page needs: a WebGL object whose functions go
// straight to GL, or a 2D context that batches the frame's sprites, circles
// and texts (rasterised with FreeType) into three draws. No validation, no
// caches beyond the frame, no window, no runtime.
// bench/side_by_side.py runs it beside each page and divides the runtime's
// peak PSS by this program's.
//
//   memory_floor PAGES_FOLDER 'webgl-draws.html?n=5000'
//
// Like the page, it prints "side-by-side frames per second: N" after 30 warm
// frames and 3 seconds of frames, then exits.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <ft2build.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include FT_FREETYPE_H

namespace {

// The vertex shader in setUp2D holds half of each, 640 and 360, as literals; they must change
// together.
constexpr int screenWidth = 1280, screenHeight = 720;

// A file that cannot be opened gives an empty string, which main takes as a missing page.
std::string readText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string stringOf(JSContextRef ctx, JSValueRef value)
{
    JSStringRef string = JSValueToStringCopy(ctx, value, nullptr);
    // The maximum size is an upper bound that includes the terminating zero. The second call
    // returns the bytes really written, zero included, hence the - 1: "abc" writes 4 bytes and
    // leaves a string of 3.
    std::string result(JSStringGetMaximumUTF8CStringSize(string), '\0');
    result.resize(JSStringGetUTF8CString(string, result.data(), result.size()) - 1);
    JSStringRelease(string);
    return result;
}

double numberAt(JSContextRef ctx, size_t count, const JSValueRef* args, size_t index)
{
    // A missing argument reads as 0, so the callbacks below need no count check for their numbers.
    return index < count ? JSValueToNumber(ctx, args[index], nullptr) : 0;
}

// The bytes of a typed array argument; empty for anything else.
std::pair<void*, size_t> bytesAt(JSContextRef ctx, size_t count, const JSValueRef* args, size_t index)
{
    if (index >= count || JSValueGetTypedArrayType(ctx, args[index], nullptr) == kJSTypedArrayTypeNone)
        return { nullptr, 0 };
    JSObjectRef array = JSValueToObject(ctx, args[index], nullptr);
    // The pointer leads into the script engine's own memory, so it is used only within the
    // callback that asked for it; the GL calls copy the data before they return.
    return { JSObjectGetTypedArrayBytesPtr(ctx, array, nullptr), JSObjectGetTypedArrayByteLength(ctx, array, nullptr) };
}

using Callback = JSObjectCallAsFunctionCallback;

void setFunction(JSContextRef ctx, JSObjectRef object, const char* name, Callback callback)
{
    // The same string names both the property and the function. The caller's reference is released
    // once the property is set.
    JSStringRef string = JSStringCreateWithUTF8CString(name);
    JSObjectSetProperty(ctx, object, string, JSObjectMakeFunctionWithCallback(ctx, string, callback),
        kJSPropertyAttributeNone, nullptr);
    JSStringRelease(string);
}

void setNumber(JSContextRef ctx, JSObjectRef object, const char* name, double value)
{
    JSStringRef string = JSStringCreateWithUTF8CString(name);
    JSObjectSetProperty(ctx, object, string, JSValueMakeNumber(ctx, value), kJSPropertyAttributeNone, nullptr);
    JSStringRelease(string);
}

// The parameter list of a JavaScriptCore function callback. N and UNDEFINED rely on the names ctx,
// count and args given here. The lambdas capture nothing, so that they convert to plain function
// pointers; whatever state they need comes from GL or s_canvas.
#define ARGS                                                                                                           \
    JSContextRef ctx, JSObjectRef, JSObjectRef, [[maybe_unused]] size_t count,                                         \
        [[maybe_unused]] const JSValueRef *args, JSValueRef *
#define N(i) numberAt(ctx, count, args, i)
#define UNDEFINED JSValueMakeUndefined(ctx)

// The WebGL pages' calls, straight to GL. Objects are their GL names.
void defineWebGL(JSContextRef ctx, JSObjectRef gl)
{
    // Only these constants exist on the object; a page that reads another one gets undefined, so a
    // new page may need its constants added.
    const std::pair<const char*, double> constants[] = { { "VERTEX_SHADER", GL_VERTEX_SHADER },
        { "FRAGMENT_SHADER", GL_FRAGMENT_SHADER }, { "ARRAY_BUFFER", GL_ARRAY_BUFFER },
        { "ELEMENT_ARRAY_BUFFER", GL_ELEMENT_ARRAY_BUFFER }, { "STATIC_DRAW", GL_STATIC_DRAW },
        { "DYNAMIC_DRAW", GL_DYNAMIC_DRAW }, { "COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT }, { "TRIANGLES", GL_TRIANGLES },
        { "TRIANGLE_STRIP", GL_TRIANGLE_STRIP }, { "FLOAT", GL_FLOAT }, { "UNSIGNED_SHORT", GL_UNSIGNED_SHORT },
        { "UNSIGNED_BYTE", GL_UNSIGNED_BYTE }, { "TEXTURE_2D", GL_TEXTURE_2D }, { "RGBA", GL_RGBA },
        { "TEXTURE_MIN_FILTER", GL_TEXTURE_MIN_FILTER }, { "TEXTURE_MAG_FILTER", GL_TEXTURE_MAG_FILTER },
        { "NEAREST", GL_NEAREST } };
    for (const auto& [name, value] : constants)
        setNumber(ctx, gl, name, value);
    setFunction(ctx, gl, "createShader", [](ARGS) { return JSValueMakeNumber(ctx, glCreateShader(GLenum(N(0)))); });
    setFunction(ctx, gl, "shaderSource", [](ARGS) {
        const std::string source = count > 1 ? stringOf(ctx, args[1]) : "";
        const char* text = source.c_str();
        // With no lengths given, GL reads up to the terminating zero and copies the text, so the
        // local string may go afterwards.
        glShaderSource(GLuint(N(0)), 1, &text, nullptr);
        return UNDEFINED;
    });
    setFunction(ctx, gl, "compileShader", [](ARGS) {
        glCompileShader(GLuint(N(0)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "createProgram", [](ARGS) { return JSValueMakeNumber(ctx, glCreateProgram()); });
    setFunction(ctx, gl, "attachShader", [](ARGS) {
        glAttachShader(GLuint(N(0)), GLuint(N(1)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "bindAttribLocation", [](ARGS) {
        glBindAttribLocation(GLuint(N(0)), GLuint(N(1)), count > 2 ? stringOf(ctx, args[2]).c_str() : "");
        return UNDEFINED;
    });
    setFunction(ctx, gl, "linkProgram", [](ARGS) {
        glLinkProgram(GLuint(N(0)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "useProgram", [](ARGS) {
        glUseProgram(GLuint(N(0)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "getUniformLocation", [](ARGS) {
        const std::string name = count > 1 ? stringOf(ctx, args[1]) : "";
        // GL answers -1 for a name that is not an active uniform. The number is passed on as it
        // is, and the glUniform calls ignore that location.
        return JSValueMakeNumber(ctx, glGetUniformLocation(GLuint(N(0)), name.c_str()));
    });
    setFunction(ctx, gl, "createBuffer", [](ARGS) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        return JSValueMakeNumber(ctx, name);
    });
    setFunction(ctx, gl, "bindBuffer", [](ARGS) {
        glBindBuffer(GLenum(N(0)), GLuint(N(1)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "bufferData", [](ARGS) {
        auto [data, size] = bytesAt(ctx, count, args, 1);
        // The second argument is either a typed array or a size. With bufferData(target, 4096,
        // usage) there are no bytes, so N(1) gives 4096 and the null pointer makes GL allocate the
        // store without filling it.
        glBufferData(GLenum(N(0)), data ? GLsizeiptr(size) : GLsizeiptr(N(1)), data, GLenum(N(2)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "bufferSubData", [](ARGS) {
        // Without a typed array the size is 0 and the buffer stays as it was.
        auto [data, size] = bytesAt(ctx, count, args, 2);
        glBufferSubData(GLenum(N(0)), GLintptr(N(1)), GLsizeiptr(size), data);
        return UNDEFINED;
    });
    setFunction(ctx, gl, "enableVertexAttribArray", [](ARGS) {
        glEnableVertexAttribArray(GLuint(N(0)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "vertexAttribPointer", [](ARGS) {
        // With a buffer bound, GL takes the pointer as a byte offset into it, so the script's
        // number is cast and never dereferenced here.
        glVertexAttribPointer(GLuint(N(0)), GLint(N(1)), GLenum(N(2)), N(3) != 0, GLsizei(N(4)),
            reinterpret_cast<const void*>(intptr_t(N(5))));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "createTexture", [](ARGS) {
        GLuint name = 0;
        glGenTextures(1, &name);
        return JSValueMakeNumber(ctx, name);
    });
    setFunction(ctx, gl, "bindTexture", [](ARGS) {
        glBindTexture(GLenum(N(0)), GLuint(N(1)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "texImage2D", [](ARGS) {
        // This is the nine-argument form: index 5 is the border, passed on as a fixed 0, and index
        // 8 the pixels. Null there allocates the texture without contents.
        auto [data, size] = bytesAt(ctx, count, args, 8);
        glTexImage2D(
            GLenum(N(0)), GLint(N(1)), GLint(N(2)), GLsizei(N(3)), GLsizei(N(4)), 0, GLenum(N(6)), GLenum(N(7)), data);
        return UNDEFINED;
    });
    setFunction(ctx, gl, "texParameteri", [](ARGS) {
        glTexParameteri(GLenum(N(0)), GLenum(N(1)), GLint(N(2)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "viewport", [](ARGS) {
        glViewport(GLint(N(0)), GLint(N(1)), GLsizei(N(2)), GLsizei(N(3)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "clearColor", [](ARGS) {
        glClearColor(GLfloat(N(0)), GLfloat(N(1)), GLfloat(N(2)), GLfloat(N(3)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "clear", [](ARGS) {
        glClear(GLbitfield(N(0)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "uniform2f", [](ARGS) {
        glUniform2f(GLint(N(0)), GLfloat(N(1)), GLfloat(N(2)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "uniform4f", [](ARGS) {
        glUniform4f(GLint(N(0)), GLfloat(N(1)), GLfloat(N(2)), GLfloat(N(3)), GLfloat(N(4)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "drawArrays", [](ARGS) {
        glDrawArrays(GLenum(N(0)), GLint(N(1)), GLsizei(N(2)));
        return UNDEFINED;
    });
    setFunction(ctx, gl, "drawElements", [](ARGS) {
        // The last argument is a byte offset into the bound element buffer, cast as in
        // vertexAttribPointer.
        glDrawElements(GLenum(N(0)), GLsizei(N(1)), GLenum(N(2)), reinterpret_cast<const void*>(intptr_t(N(3))));
        return UNDEFINED;
    });
}

// The 2D pages' frame: a batch of quads, each textured (sprites from the
// atlas canvas, texts), a circle (coverage from the distance to its edge) or
// plain colour, in premultiplied colours; drawn at each change of texture
// and at the end of the frame.
struct Vertex {
    // Nine floats without gaps, 36 bytes; the sizes and offsets in setUp2D describe this order and
    // must follow any change to it.
    float x, y, u, v, r, g, b, a, kind; // kind 0: textured, 1: circle, 2: plain
};

struct Canvas2D {
    GLuint program { 0 };
    GLuint buffer { 0 };
    std::vector<Vertex> vertices;
    // Mirrors GL's own 2D texture binding during a frame. A bind that does not update it would
    // make useTexture skip a bind that is needed.
    GLuint boundTexture { 0 };
    float colour[4] { 0, 0, 0, 1 };
    float alpha { 1 };
    float matrix[6] { 1, 0, 0, 1, 0, 0 };
    // The atlas canvas: drawn on the CPU, uploaded before its first use.
    std::vector<uint8_t> atlasPixels = std::vector<uint8_t>(256 * 256 * 4);
    GLuint atlasTexture { 0 };
    // Starts true so that the first drawAtlas gives the texture its storage, even if nothing was
    // drawn on the atlas.
    bool atlasDirty { true };
    // The frame's texts, rasterised into one texture of shelves.
    FT_Library freetype { nullptr };
    FT_Face face { nullptr };
    std::vector<uint8_t> textPixels = std::vector<uint8_t>(1024 * 512 * 4);
    GLuint textTexture { 0 };
    // The next free column and the top row of the current shelf; a shelf is 26 rows high.
    int shelfX { 0 }, shelfY { 0 };
    struct TextQuad {
        float x, y, w, h, u0, v0, u1, v1, colour[4];
    };
    std::vector<TextQuad> texts;
    struct Circle {
        float x, y, radius;
    };
    std::vector<Circle> path;
};

// The callbacks capture nothing and reach the canvas through this pointer. It points at a local of
// main, set before any page script runs and alive until main returns.
Canvas2D* s_canvas;

void parseColour(const std::string& text, float out[4])
{
    unsigned r = 0, g = 0, b = 0;
    // Two forms are read: "#ff8000" gives 1, 0.502, 0, and anything else is tried as "rgb(255,
    // 128, 0)". Text that fits neither leaves the zeros, which is black.
    if (text.size() == 7 && text[0] == '#')
        std::sscanf(text.c_str() + 1, "%2x%2x%2x", &r, &g, &b);
    else
        std::sscanf(text.c_str(), "rgb(%u, %u, %u)", &r, &g, &b);
    out[0] = r / 255.f;
    out[1] = g / 255.f;
    out[2] = b / 255.f;
    // Opacity is kept apart, in Canvas2D::alpha; the drawing callbacks put it in place of this 1.
    out[3] = 1;
}

void flush()
{
    // Draws the waiting quads with whatever texture is bound now, so it must run before a bind
    // that would change what they sample.
    Canvas2D& c = *s_canvas;
    if (c.vertices.empty())
        return;
    // The whole store is specified anew for each batch, so the driver need not wait for an earlier
    // draw that still reads the old one. The buffer object stays the same, which keeps the
    // attribute pointers from setUp2D valid.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(c.vertices.size() * sizeof(Vertex)), c.vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(c.vertices.size()));
    // Keeps the vector's capacity, so later batches up to this size allocate nothing.
    c.vertices.clear();
}

void useTexture(GLuint texture)
{
    // Sprites that follow each other with one texture stay in one batch. Circles and plain
    // rectangles do not call this at all: their shader branches sample no texture, so they join
    // any batch.
    if (texture == s_canvas->boundTexture)
        return;
    flush();
    glBindTexture(GL_TEXTURE_2D, texture);
    s_canvas->boundTexture = texture;
}

// A quad of the corners (x, y) and (x + w, y + h) under the current transform.
void quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1, const float colour[4], float kind)
{
    const float* m = s_canvas->matrix;
    auto at = [&](float px, float py, float u, float v) {
        // The transform is applied here, so quads with different matrices share a draw. With the
        // matrix 2, 0, 0, 2, 10, 20 the corner (5, 5) goes to (20, 30). The colour is
        // premultiplied: 1, 0.5, 0 at alpha 0.5 is stored as 0.5, 0.25, 0, 0.5.
        return Vertex { m[0] * px + m[2] * py + m[4], m[1] * px + m[3] * py + m[5], u, v, colour[0] * colour[3],
            colour[1] * colour[3], colour[2] * colour[3], colour[3], kind };
    };
    const Vertex a = at(x, y, u0, v0), b = at(x + w, y, u1, v0), cc = at(x, y + h, u0, v1),
                 d = at(x + w, y + h, u1, v1);
    // Two triangles that share the diagonal from b to cc, six vertices without an index buffer.
    // Face culling is left off, so a mirrored transform still draws.
    s_canvas->vertices.insert(s_canvas->vertices.end(), { a, b, cc, cc, b, d });
}

void drawTexts()
{
    // Runs once a frame from endFrame, after flush: it binds the text texture directly, so quads
    // still waiting would be drawn with the wrong one.
    Canvas2D& c = *s_canvas;
    if (c.texts.empty())
        return;
    glBindTexture(GL_TEXTURE_2D, c.textTexture);
    // Uploads only the rows that the shelves have reached. With shelfY at 52 that is 84 rows,
    // which covers the current shelf down to row 78; the cap keeps the upload within the texture.
    glTexSubImage2D(
        GL_TEXTURE_2D, 0, 0, 0, 1024, std::min(512, c.shelfY + 32), GL_RGBA, GL_UNSIGNED_BYTE, c.textPixels.data());
    c.boundTexture = c.textTexture;
    const float identity[6] { 1, 0, 0, 1, 0, 0 };
    // Text quads hold page coordinates that need no transform. The identity stays in place after
    // the frame, until the page sets a matrix again.
    std::copy(identity, identity + 6, c.matrix);
    for (const auto& t : c.texts)
        quad(t.x, t.y, t.w, t.h, t.u0, t.v0, t.u1, t.v1, t.colour, 0);
    flush();
    c.texts.clear();
    // fillText writes only the pixels inside glyph bitmaps, so old glyphs would show through
    // between new ones if the shelves were not wiped.
    std::fill(c.textPixels.begin(), c.textPixels.end(), 0);
    c.shelfX = c.shelfY = 0;
}

void define2D(JSContextRef ctx, JSObjectRef native)
{
    // The names defined here are the ones that canvas2DPrelude calls on `native`, with the
    // arguments in the same order; a change on one side needs the other.
    setFunction(ctx, native, "setFillStyle", [](ARGS) {
        parseColour(count ? stringOf(ctx, args[0]) : "", s_canvas->colour);
        return UNDEFINED;
    });
    setFunction(ctx, native, "setGlobalAlpha", [](ARGS) {
        s_canvas->alpha = float(N(0));
        return UNDEFINED;
    });
    setFunction(ctx, native, "setTransform", [](ARGS) {
        for (int i = 0; i < 6; ++i)
            s_canvas->matrix[i] = float(N(i));
        return UNDEFINED;
    });
    // fillRect(target, x, y, w, h): target 1 is the atlas canvas, on the CPU.
    setFunction(ctx, native, "fillRect", [](ARGS) {
        Canvas2D& c = *s_canvas;
        const float colour[4] { c.colour[0], c.colour[1], c.colour[2], c.alpha };
        if (N(0) == 1) {
            // Rows and columns stop at 255, so a rectangle that reaches past the right or bottom
            // edge is cut there.
            for (int y = int(N(2)); y < int(N(2) + N(4)) && y < 256; ++y) {
                for (int x = int(N(1)); x < int(N(1) + N(3)) && x < 256; ++x) {
                    uint8_t* p = &c.atlasPixels[size_t(y * 256 + x) * 4];
                    for (int k = 0; k < 4; ++k)
                        p[k] = uint8_t(colour[k] * 255);
                }
            }
            c.atlasDirty = true;
        } else if (N(1) <= 0 && N(2) <= 0 && N(3) >= screenWidth && N(4) >= screenHeight && c.alpha >= 1) {
            // An opaque rectangle over the whole screen hides every quad queued before it, so they
            // are dropped undrawn and a clear takes the place of a quad.
            c.vertices.clear();
            glClearColor(colour[0], colour[1], colour[2], 1);
            glClear(GL_COLOR_BUFFER_BIT);
        } else {
            // Kind 2 reads no texture, so the texture coordinates are left at zero.
            quad(float(N(1)), float(N(2)), float(N(3)), float(N(4)), 0, 0, 0, 0, colour, 2);
        }
        return UNDEFINED;
    });
    setFunction(ctx, native, "drawAtlas", [](ARGS) {
        Canvas2D& c = *s_canvas;
        // The atlas is uploaded whole, and only after it was drawn on. Recording the binding here
        // lets useTexture below find it already current.
        if (c.atlasDirty) {
            glBindTexture(GL_TEXTURE_2D, c.atlasTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, c.atlasPixels.data());
            c.boundTexture = c.atlasTexture;
            c.atlasDirty = false;
        }
        useTexture(c.atlasTexture);
        // White leaves the sprite's own colours as they are; only the global alpha acts on them.
        const float colour[4] { 1, 1, 1, c.alpha };
        // Arguments 0 to 3 are the source rectangle in atlas pixels, divided by 256 for the
        // texture: sx = 64 and sw = 32 give u from 0.25 to 0.375. Arguments 4 to 7 are the place
        // on the page.
        quad(float(N(4)), float(N(5)), float(N(6)), float(N(7)), float(N(0) / 256), float(N(1) / 256),
            float((N(0) + N(2)) / 256), float((N(1) + N(3)) / 256), colour, 0);
        return UNDEFINED;
    });
    setFunction(ctx, native, "arc", [](ARGS) {
        // Only the centre and radius are kept; the prelude's arc passes no angles on, so every arc
        // is a full circle.
        s_canvas->path.push_back({ float(N(0)), float(N(1)), float(N(2)) });
        return UNDEFINED;
    });
    setFunction(ctx, native, "beginPath", [](ARGS) {
        s_canvas->path.clear();
        return UNDEFINED;
    });
    setFunction(ctx, native, "fill", [](ARGS) {
        Canvas2D& c = *s_canvas;
        const float colour[4] { c.colour[0], c.colour[1], c.colour[2], c.alpha };
        // The texture coordinates run from -1 to 1 across the square, so their length is 1 on the
        // circle's edge and about 1.41 in the corners, which the shader leaves empty. The path is
        // kept until beginPath, so a second fill draws it again.
        for (const auto& circle : c.path)
            quad(circle.x - circle.radius, circle.y - circle.radius, circle.radius * 2, circle.radius * 2, -1, -1, 1, 1,
                colour, 1);
        return UNDEFINED;
    });
    setFunction(ctx, native, "fillText", [](ARGS) {
        Canvas2D& c = *s_canvas;
        const std::string text = count ? stringOf(ctx, args[0]) : "";
        // The text is measured first, since its shelf must be chosen before any pixel is written.
        // FreeType counts advances in 64ths of a pixel: 704 >> 6 is 11 pixels.
        int width = 0;
        for (char ch : text) {
            FT_Load_Char(c.face, FT_ULong(uint8_t(ch)), FT_LOAD_DEFAULT);
            width += int(c.face->glyph->advance.x >> 6);
        }
        // Two spare columns keep linear filtering from picking up the neighbouring text. A text 30
        // wide at column 1000 would need 1032, so it starts a new shelf.
        if (c.shelfX + width + 2 > 1024) {
            c.shelfX = 0;
            c.shelfY += 26;
        }
        // The texture holds 19 shelves of 26 rows. Once they are used up, further texts are left
        // out until drawTexts resets the shelves at the end of the frame.
        if (c.shelfY + 26 > 512)
            return UNDEFINED;
        int pen = c.shelfX;
        for (char ch : text) {
            FT_Load_Char(c.face, FT_ULong(uint8_t(ch)), FT_LOAD_RENDER);
            const FT_GlyphSlot glyph = c.face->glyph;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
                // The baseline lies 20 rows below the shelf's top, and bitmap_top is the glyph's
                // height above it: a glyph with bitmap_top 15 starts 5 rows down.
                const int y = c.shelfY + 20 - glyph->bitmap_top + int(row);
                for (unsigned column = 0; column < glyph->bitmap.width; ++column) {
                    const int x = pen + glyph->bitmap_left + int(column);
                    if (x < 0 || x >= 1024 || y < 0 || y >= 512)
                        continue;
                    // Rows are pitch bytes apart, which may be more than the bitmap's width.
                    const uint8_t coverage = glyph->bitmap.buffer[row * unsigned(glyph->bitmap.pitch) + column];
                    // The same coverage in all four channels makes premultiplied white, which the
                    // shader multiplies by the text's colour.
                    std::fill_n(&c.textPixels[size_t(y * 1024 + x) * 4], 4, coverage);
                }
            }
            pen += int(glyph->advance.x >> 6);
        }
        // Placed 20 above the given y, so that the shelf's baseline lands on it. The colour is
        // copied now because the fill style may change before the text is drawn.
        Canvas2D::TextQuad quad { float(N(1)), float(N(2)) - 20, float(width), 26, c.shelfX / 1024.f, c.shelfY / 512.f,
            float(c.shelfX + width) / 1024.f, float(c.shelfY + 26) / 512.f,
            { c.colour[0], c.colour[1], c.colour[2], c.alpha } };
        // Only queued here: drawTexts draws the frame's texts together, over its sprites and
        // shapes.
        c.texts.push_back(quad);
        c.shelfX += width + 2;
        return UNDEFINED;
    });
    setFunction(ctx, native, "endFrame", [](ARGS) {
        // The waiting quads go out first, while their own texture is still bound and so that the
        // texts land on top.
        flush();
        drawTexts();
        return UNDEFINED;
    });
}

GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void setUp2D(Canvas2D& c)
{
    c.program = glCreateProgram();
    // The shader maps page pixels to clip space and turns y over: (0, 0) becomes (-1, 1), (320,
    // 180) becomes (-0.5, 0.5) and (1280, 720) becomes (1, -1).
    glAttachShader(c.program,
        compile(GL_VERTEX_SHADER,
            "attribute vec2 position; attribute vec2 uv; attribute vec4 colour; attribute float kind;"
            "varying vec2 v; varying vec4 c; varying float k;"
            "void main() { v = uv; c = colour; k = kind;"
            " gl_Position = vec4(position / vec2(640.0, -360.0) + vec2(-1.0, 1.0), 0.0, 1.0); }"));
    // For a circle, fwidth gives the change of distance over one pixel, so the edge fades over
    // about that width. At radius 50, along an axis, that is 0.02, and a distance of 0.99 gets
    // coverage 0.5. The extension line is needed for fwidth in GLES2. The limits 0.5 and 1.5 lie
    // midway between the kinds, so small interpolation errors do not matter.
    glAttachShader(c.program,
        compile(GL_FRAGMENT_SHADER,
            "#extension GL_OES_standard_derivatives : enable\n"
            "precision mediump float; varying vec2 v; varying vec4 c; varying float k; uniform sampler2D t;"
            "void main() {"
            " if (k < 0.5) { gl_FragColor = texture2D(t, v) * c; return; }"
            " if (k < 1.5) { float d = length(v); float w = fwidth(d);"
            "  gl_FragColor = c * clamp((1.0 - d) / w, 0.0, 1.0); return; }"
            " gl_FragColor = c; }"));
    const char* attributes[] = { "position", "uv", "colour", "kind" };
    // Locations take effect only at linking, so they are bound before it. The index of each name
    // is also its index in sizes and offsets below.
    for (GLuint i = 0; i < 4; ++i)
        glBindAttribLocation(c.program, i, attributes[i]);
    glLinkProgram(c.program);
    glUseProgram(c.program);
    glGenBuffers(1, &c.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, c.buffer);
    const GLint sizes[] = { 2, 2, 4, 1 };
    const size_t offsets[] = { 0, 8, 16, 32 };
    // Set once for the whole run, since this buffer stays bound and every batch goes through it.
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(
            i, sizes[i], GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsets[i]));
    }
    glEnable(GL_BLEND);
    // The blend for premultiplied colours: the source is added as it is, and the target is scaled
    // by what the source's alpha leaves.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLuint textures[2];
    glGenTextures(2, textures);
    c.atlasTexture = textures[0];
    c.textTexture = textures[1];
    for (GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // These textures have no mipmaps, and GL's default minifying filter would need them;
        // without this line sampling would give black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Applies to the text texture, the last one bound by the loop. Only storage is made here;
    // drawTexts fills it in parts.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    // The page's "sans-serif", as fontconfig names it.
    FcInit();
    // Fontconfig needs both substitutions applied to the pattern before the match.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The string will belong to `match`, so that pattern is destroyed only after FreeType has
    // opened the file.
    FcChar8* file = nullptr;
    if (match)
        FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Init_FreeType(&c.freetype);
    if (!file || FT_New_Face(c.freetype, reinterpret_cast<const char*>(file), 0, &c.face)) {
        std::fprintf(stderr, "memory_floor: no sans-serif font\n");
        std::exit(1);
    }
    // The shelf height of 26 and the baseline at 20 used in fillText go with this pixel size.
    FT_Set_Pixel_Sizes(c.face, 0, 20);
    FcPatternDestroy(pattern);
    if (match)
        FcPatternDestroy(match);
}

// What a 2D page sees: its canvas and the atlas canvas it makes, whose
// contexts forward to the native functions above.
constexpr const char* canvas2DPrelude = R"JS(
function context2d(target) {
    let fillStyle = '#000000', alpha = 1;
    return {
        font: '10px sans-serif',
        get fillStyle() { return fillStyle; },
        set fillStyle(value) { fillStyle = value; native.setFillStyle(value); },
        get globalAlpha() { return alpha; },
        set globalAlpha(value) { alpha = value; native.setGlobalAlpha(value); },
        setTransform(a, b, c, d, e, f) { native.setTransform(a, b, c, d, e, f); },
        fillRect(x, y, w, h) { native.fillRect(target, x, y, w, h); },
        drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh) { native.drawAtlas(sx, sy, sw, sh, dx, dy, dw, dh); },
        beginPath() { native.beginPath(); },
        arc(x, y, radius) { native.arc(x, y, radius); },
        fill() { native.fill(); },
        fillText(text, x, y) { native.fillText(String(text), x, y); },
    };
}
const document = { createElement() { return { getContext() { return context2d(1); } }; } };
function pageCanvas() { return { getContext(kind) { return kind === 'webgl' ? nativeGL : context2d(0); } }; }
)JS";

// measureFrameRate only stores the page's draw function, and main calls it. drawFrame is a `var`
// because that makes it a property of the global object, where main looks it up. queryNumber finds
// 5000 for n in "page.html?n=5000" and gives the fallback when the name is absent.
constexpr const char* commonPrelude = R"JS(
var drawFrame = null;
function measureFrameRate(draw) { drawFrame = draw; }
function queryNumber(name, fallback) {
    const match = new RegExp('[?&]' + name + '=(\\d+)').exec(location.href);
    return match ? Number(match[1]) : fallback;
}
)JS";

void evaluate(JSGlobalContextRef ctx, const std::string& source, const std::string& name)
{
    JSStringRef script = JSStringCreateWithUTF8CString(source.c_str());
    JSStringRef url = JSStringCreateWithUTF8CString(name.c_str());
    JSValueRef exception = nullptr;
    JSEvaluateScript(ctx, script, nullptr, url, 1, &exception);
    JSStringRelease(script);
    JSStringRelease(url);
    // A script that throws ends the program, since a page set up only in part would give a figure
    // for a different frame.
    if (exception) {
        std::fprintf(stderr, "memory_floor: %s: %s\n", name.c_str(), stringOf(ctx, exception).c_str());
        std::exit(1);
    }
}

bool openGL()
{
    // An extension function, so its address is asked for at run time; null means that this EGL
    // lacks it, and openGL then fails.
    auto getPlatformDisplay
        = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
        ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
        : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
        return false;
    // A surface type of 0 accepts any config. EGL's default asks for window support, which is not
    // needed as no surface is made.
    const EGLint configAttributes[] = { EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE };
    EGLConfig config;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || !configs)
        return false;
    const EGLint contextAttributes[] = { EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE };
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    // Made current without surfaces, so there is no default framebuffer to draw into; the texture
    // below takes its place.
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return false;
    // The page's canvas.
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, screenWidth, screenHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    // Stays bound for the whole run: the page's WebGL object has no function that could bind
    // another.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: memory_floor PAGES_FOLDER PAGE[?QUERY]\n");
        return 2;
    }
    const std::string folder = argv[1], page = argv[2];
    // The file name ends at the question mark; without one, find gives npos and substr keeps the
    // whole name.
    const std::string html = readText(folder + "/" + page.substr(0, page.find('?')));
    if (html.empty() || !openGL()) {
        std::fprintf(stderr, "memory_floor: no page %s or no GL\n", page.c_str());
        return 1;
    }
    JSGlobalContextRef ctx = JSGlobalContextCreate(nullptr);
    JSObjectRef global = JSContextGetGlobalObject(ctx);
    JSObjectRef gl = JSObjectMake(ctx, nullptr, nullptr);
    defineWebGL(ctx, gl);
    JSObjectRef native = JSObjectMake(ctx, nullptr, nullptr);
    Canvas2D canvas;
    s_canvas = &canvas;
    // The page's own text decides its kind, and the search is literal, single quotes included. A
    // WebGL page skips the font and shader setup, and its `native` object stays empty.
    const bool is2D = html.find("getContext('2d')") != std::string::npos;
    if (is2D) {
        setUp2D(canvas);
        define2D(ctx, native);
    }
    // Both objects must be global before the page's scripts run, because the prelude's contexts
    // look them up when they are called.
    for (auto [name, object] : { std::pair { "nativeGL", gl }, std::pair { "native", native } }) {
        JSStringRef string = JSStringCreateWithUTF8CString(name);
        JSObjectSetProperty(ctx, global, string, object, kJSPropertyAttributeNone, nullptr);
        JSStringRelease(string);
    }
    evaluate(ctx, "const location = { href: " + std::string("'") + page + "' };" + commonPrelude + canvas2DPrelude,
        "prelude");
    // The page's scripts in order: its own files but the frame counter, then its inline script.
    const std::regex scriptTag(R"re(<script( src="([^"]+)")?>([\s\S]*?)</script>)re");
    // Group 2 is the file of an included script and group 3 the inline text. For an inline script
    // group 2 is empty, which is how the two are told apart. All run in one context, so later
    // scripts see what earlier ones declared.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), scriptTag); it != std::sregex_iterator(); ++it) {
        const std::string source = (*it)[2];
        // Skipped because this program counts the frames itself, through the prelude's
        // measureFrameRate.
        if (source == "FrameRate.js")
            continue;
        evaluate(
            ctx, source.empty() ? (*it)[3].str() : readText(folder + "/" + source), source.empty() ? page : source);
    }
    JSStringRef drawName = JSStringCreateWithUTF8CString("drawFrame");
    JSObjectRef draw = JSValueToObject(ctx, JSObjectGetProperty(ctx, global, drawName, nullptr), nullptr);
    JSStringRelease(drawName);
    // drawFrame is still null when the page never called measureFrameRate, and then there is
    // nothing to time.
    if (!draw || !JSObjectIsFunction(ctx, draw)) {
        std::fprintf(stderr, "memory_floor: %s measures no frames\n", page.c_str());
        return 1;
    }
    JSStringRef endName = JSStringCreateWithUTF8CString("endFrame");
    // WebGL pages draw at once and need no closing call; 2D pages have quads and texts waiting,
    // which endFrame draws.
    JSObjectRef endFrame
        = is2D ? JSValueToObject(ctx, JSObjectGetProperty(ctx, native, endName, nullptr), nullptr) : nullptr;
    JSStringRelease(endName);

    // As FrameRate.js counts: 30 warm frames, then at least 3 seconds and 20 frames.
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    for (int frame = 0;; ++frame) {
        JSValueRef number = JSValueMakeNumber(ctx, frame);
        JSValueRef exception = nullptr;
        JSObjectCallAsFunction(ctx, draw, nullptr, 1, &number, &exception);
        if (endFrame)
            JSObjectCallAsFunction(ctx, endFrame, nullptr, 0, nullptr, nullptr);
        if (exception) {
            std::fprintf(stderr, "memory_floor: frame %d: %s\n", frame, stringOf(ctx, exception).c_str());
            return 1;
        }
        // Waits until GL has completed the frame, so the count holds finished frames and not
        // merely queued ones.
        glFinish();
        // True after the frame with index 29, so the clock leaves out the first 30 frames; the
        // frame with index 30 is the first timed one.
        if (frame + 1 == 30)
            start = Clock::now();
        const int timed = frame + 1 - 30;
        const double seconds = timed > 0 ? std::chrono::duration<double>(Clock::now() - start).count() : 0;
        // Both limits must be met, so a slow page runs past 3 seconds until it has 20 frames. 180
        // timed frames in 3 seconds print 60.00.
        if (timed >= 20 && seconds >= 3) {
            std::printf("side-by-side frames per second: %.2f\n", timed / seconds);
            break;
        }
    }
    JSGlobalContextRelease(ctx);
    return 0;
}

// GLBatchOperands: what a GL batch command's handler reads: the operand words
// of one command (word 0 is its id), the run's WebGL or 2D context, its string, and
// the object and image lookups with the stream's logging rules.
//
// The executor makes one for each command it runs, after checking that the
// whole command lies inside the run; the view borrows the words, the batch,
// the context and the text for the length of the handler call.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/base/Assert.h"
#include "rt2/graphics/BatchObject.h"
#include "rt2/graphics/WebGLRenderingContext.h"

#include <GLES2/gl2.h>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vorel {

class Canvas2DContextBase;
class GLBatch;
class Image;

class GLBatchOperands {
public:
    GLBatchOperands(GLBatch& batch, WebGLRenderingContext* gl, Canvas2DContextBase* context2D,
        const unsigned char* command, size_t words, const std::string& text)
        : m_batch(batch)
        , m_gl(gl)
        , m_context2D(context2D)
        , m_command(command)
        , m_words(words)
        , m_text(text)
    {
    }

    // REQUIRES: the command targets WebGL (the executor only runs those with a context).
    WebGLRenderingContext& gl() const
    {
        VOREL_ASSERT(m_gl && "a WebGL command ran without a WebGL context; check the row's target");
        return *m_gl;
    }
    // REQUIRES: the command targets the 2D context (the executor only runs those with one).
    Canvas2DContextBase& canvas() const
    {
        VOREL_ASSERT(m_context2D && "a 2D command ran without a 2D context; check the row's target");
        return *m_context2D;
    }

    // Word `index` of the command as u32, signed, f32 and bool. A float reads
    // NaN as 0, as a direct call's number argument does; the floats of an
    // array operand are taken as they are, as a typed array passes them.
    uint32_t u(size_t index) const
    {
        VOREL_ASSERT(index < m_words && "read past the command; its shape in the table is too short");
        uint32_t value;
        std::memcpy(&value, m_command + index * 4, sizeof value);
        return value;
    }
    int32_t i(size_t index) const { return int32_t(u(index)); }
    float f(size_t index) const
    {
        const float value = rawFloat(index);
        return std::isnan(value) ? 0.0f : value;
    }
    bool b(size_t index) const { return u(index) & 0xff; }
    // A flag that counts as true only when it is exactly 1.
    bool t(size_t index) const { return u(index) == 1; }
    // `N` floats or signed integers from word `first` on.
    template <size_t N> std::array<GLfloat, N> floats(size_t first) const
    {
        std::array<GLfloat, N> values;
        for (size_t k = 0; k < N; ++k)
            values[k] = rawFloat(first + k);
        return values;
    }
    template <size_t N> std::array<GLint, N> ints(size_t first) const
    {
        std::array<GLint, N> values;
        for (size_t k = 0; k < N; ++k)
            values[k] = i(first + k);
        return values;
    }
    // The command's string operand (empty when it has none).
    const std::string& text() const { return m_text; }

    // The image whose registry id is word `index`, or null.
    Image* image(size_t index) const;

    // The BatchObject named at word `index`; logged when there is none.
    BatchObject* lookup(size_t index) const;
    // Its object of kind T; logged when the lookup fails or the kind differs.
    template <typename T> T* resolve(size_t index) const
    {
        BatchObject* object = lookup(index);
        if (!object)
            return nullptr;
        T* resolved = object->as<T>();
        if (!resolved)
            logObjectLost();
        return resolved;
    }
    // For the bind commands: id 0 is no object, any other is resolved. False
    // when the command is to be skipped.
    template <typename T> bool resolveOptional(size_t index, T*& object) const
    {
        object = u(index) ? resolve<T>(index) : nullptr;
        return !u(index) || object;
    }
    // For the delete commands: false (silently) when the lookup fails, else
    // the object when it has the kind, or null.
    template <typename T> bool resolveForDelete(size_t index, T*& object) const
    {
        BatchObject* batchObject = find(index);
        object = batchObject ? batchObject->as<T>() : nullptr;
        return batchObject;
    }

private:
    float rawFloat(size_t index) const
    {
        const uint32_t bits = u(index);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    BatchObject* find(size_t index) const;
    static void logObjectLost();

    GLBatch& m_batch;
    WebGLRenderingContext* m_gl;
    Canvas2DContextBase* m_context2D;
    const unsigned char* m_command;
    size_t m_words;
    const std::string& m_text;
};

} // namespace vorel

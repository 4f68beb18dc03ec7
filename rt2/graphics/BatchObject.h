// BatchObject: a placeholder that a GL batch stream names by number before the
// WebGL object it stands for exists. Scripts take empty ones from a pool
// (GLBatch::createBatchObjects) and use their ids at once; the stream's create
// command later fills one with the object it made.
//
// REQUIRES: main thread only.
#pragma once

#include "rt2/bindings/CoreObject.h"
#include "rt2/bindings/ObjectRef.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/WebGLBuffer.h"
#include "rt2/graphics/WebGLFramebuffer.h"
#include "rt2/graphics/WebGLProgram.h"
#include "rt2/graphics/WebGLRenderbuffer.h"
#include "rt2/graphics/WebGLShader.h"
#include "rt2/graphics/WebGLTexture.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace vorel {

class BatchObject final : public CoreObject {
public:
    enum Kind : uint32_t {
        Buffer = 0,
        Framebuffer = 1,
        Program = 2,
        Renderbuffer = 3,
        Shader = 4,
        Texture = 5,
        Empty = 6
    };
    static constexpr uint32_t noId = ~uint32_t(0);

    // An empty object registered in `owner`'s object table, which it keeps
    // alive; one reference for the caller.
    static ObjectRef<BatchObject> create(GLBatch& owner);
    // Frees the id for reuse.
    ~BatchObject() override;

    void createScriptObject(JSContextRef ctx) override;

    uint32_t kind() const { return m_kind; }
    uint32_t id() const { return m_id; }
    GLBatch& owner() const { return *m_owner; }

    // The object when it is a T, else null (also while empty).
    template <typename T> T* as() const { return m_kind == kindOf<T>() ? static_cast<T*>(m_object.get()) : nullptr; }

    // Fills the object; the kind follows the object's type.
    template <typename T> void setObject(ObjectRef<T> object)
    {
        release();
        m_kind = kindOf<T>();
        m_object = ObjectRef<CoreObject>(std::move(object));
        if (m_object)
            m_owner->objectFilled(*this, *m_object);
    }

private:
    explicit BatchObject(GLBatch& owner);
    // Lets go of the object, telling the owner.
    void release();

    template <typename T> static constexpr Kind kindOf()
    {
        if constexpr (std::is_same_v<T, WebGLBuffer>)
            return Buffer;
        else if constexpr (std::is_same_v<T, WebGLFramebuffer>)
            return Framebuffer;
        else if constexpr (std::is_same_v<T, WebGLProgram>)
            return Program;
        else if constexpr (std::is_same_v<T, WebGLRenderbuffer>)
            return Renderbuffer;
        else if constexpr (std::is_same_v<T, WebGLShader>)
            return Shader;
        else {
            static_assert(std::is_same_v<T, WebGLTexture>, "a BatchObject holds WebGL objects only");
            return Texture;
        }
    }

    uint32_t m_kind { Empty };
    ObjectRef<CoreObject> m_object;
    ObjectRef<GLBatch> m_owner;
    uint32_t m_id { noId };
};

} // namespace vorel

// Every recording operation is one GL call and a few stores into the current
// record: no allocation and no GL query, since they run for every state change
// of every frame. The record is written after the call, and only the current
// one, never the record of another GLContext.
#include "rt2/graphics/GLStateCache.h"

#include "platform/eagl/GLProgramBuild.h"
#include "rt2/base/Assert.h"
#include "rt2/base/MainThread.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <optional>

namespace vorel {

namespace {

// GL_TEXTURE_2D_ARRAY is an OpenGL ES 3 name; GLES2's headers lack it.
constexpr GLenum textureTarget2DArray = 0x8C1A;

// Borrowed pointer to the cache whose record the static recording functions write. It is null
// until a cache is made current and again once that cache is destroyed.
GLStateCache* s_current = nullptr;
// Both counts are shared by all contexts: draws issued on a child add to the same running total as
// draws on the screen context.
uint32_t s_drawCallCount = 0;
uint32_t s_lastFrameDrawCallCount = 0;

// Position of a capability in a record's `enabled` flags. An enum outside this list gives no
// index, so enable() and disable() still pass it to GL but nothing is stored, and isEnabled()
// answers false for it.
std::optional<size_t> capabilityIndex(GLenum cap)
{
    switch (cap) {
    case GL_BLEND:
        return size_t(GLCapability::Blend);
    case GL_CULL_FACE:
        return size_t(GLCapability::CullFace);
    case GL_DEPTH_TEST:
        return size_t(GLCapability::DepthTest);
    case GL_DITHER:
        return size_t(GLCapability::Dither);
    case GL_POLYGON_OFFSET_FILL:
        return size_t(GLCapability::PolygonOffsetFill);
    case GL_SAMPLE_ALPHA_TO_COVERAGE:
        return size_t(GLCapability::SampleAlphaToCoverage);
    case GL_SAMPLE_COVERAGE:
        return size_t(GLCapability::SampleCoverage);
    case GL_SCISSOR_TEST:
        return size_t(GLCapability::ScissorTest);
    case GL_STENCIL_TEST:
        return size_t(GLCapability::StencilTest);
    default:
        return std::nullopt;
    }
}

// Column of a texture target in a unit's parallel `names` and `objects` arrays. Cube map face
// enums are refused here, so the lookups that may be given a face run it through textureTargetOf()
// first.
std::optional<size_t> textureSlot(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_2D:
        return 0;
    case GL_TEXTURE_CUBE_MAP:
        return 1;
    case GL_TEXTURE_3D_OES:
        return 2;
    case textureTarget2DArray:
        return 3;
    default:
        return std::nullopt;
    }
}

// The faces a stencil face enum names: front, back, both or none.
struct StencilFaces {
    bool front { false };
    bool back { false };
};

// An unknown enum selects neither face. GL rejects such a call with GL_INVALID_ENUM and leaves its
// state alone, and the record then stays unchanged as well.
StencilFaces stencilFaces(GLenum face)
{
    switch (face) {
    case GL_FRONT:
        return { true, false };
    case GL_BACK:
        return { false, true };
    case GL_FRONT_AND_BACK:
        return { true, true };
    default:
        return {};
    }
}

// Runs `update` once per selected face, so GL_FRONT_AND_BACK applies the same change to both face
// states and the callers need no branches of their own.
template <typename Update> void forStencilFaces(GLStateRecord& record, GLenum face, Update update)
{
    const StencilFaces faces = stencilFaces(face);
    if (faces.front)
        update(record.stencilFront);
    if (faces.back)
        update(record.stencilBack);
}

// Null for an index beyond the recorded attributes. Callers must test it, since the GL call has
// already gone out with whatever index was given.
GLVertexAttribState* vertexAttrib(GLStateRecord& record, GLuint index)
{
    return index < record.vertexAttribs.size() ? &record.vertexAttribs[index] : nullptr;
}

using GetActive = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// Shared body of getActiveAttrib() and getActiveUniform(), which differ in the length query and
// the getter. The getter writes into a buffer sized for the program's longest name, which is then
// cut to the actual length.
bool getActive(GLuint program, GLuint index, GLenum maxLengthName, GetActive get, GLActiveInfo& out)
{
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    // GL reports 0 when the program has no active variable of this kind, and a failed query leaves
    // the initial 0. `out` is not touched in either case.
    if (maxLength < 1)
        return false;
    std::string name(size_t(maxLength), '\0');
    GLsizei length = 0;
    // A negative size serves as the failure mark: GL writes nothing to its outputs when it rejects
    // the program or the index, so -1 survives the call, while a real variable reports at least 1.
    GLint size = -1;
    GLenum type = 0;
    get(program, index, maxLength, &length, &size, &type, name.data());
    // On this path only the name is cleared; `type` and `size` keep what the caller had in them,
    // so the return value has to be checked before they are read.
    if (size < 0) {
        out.name.clear();
        return false;
    }
    // The maximum length counts the terminating null but the returned length does not. With a
    // maximum of 8, the name "uColor" comes back with length 6 and the string shrinks from 8
    // characters to 6. The clamp keeps the resize within the buffer.
    name.resize(size_t(std::clamp<GLsizei>(length, 0, maxLength)));
    out.name = std::move(name);
    out.type = type;
    out.size = size;
    return true;
}

} // namespace

// Needs a platform context current, because the unit count is queried from GL.
GLStateCache::GLStateCache()
{
    VOREL_ASSERT_MAIN_THREAD();
    GLint unitCount = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &unitCount);
    // At least one unit is kept even if the query yields 0, so that unit 0 can be indexed.
    m_record.units.resize(size_t(std::max(unitCount, 1)));
}

// Forgets itself when current, so that no later recording writes through a dangling pointer.
// Destroying a cache that is not current leaves the current one in place.
GLStateCache::~GLStateCache()
{
    if (s_current == this)
        s_current = nullptr;
}

// Sizes the attribute list from the GL limit and resets each entry to its defaults, so a second
// call drops whatever was recorded. Like the constructor, it needs a platform context current.
void GLStateCache::initVertexAttribs()
{
    VOREL_ASSERT_MAIN_THREAD();
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    m_record.vertexAttribs.assign(size_t(std::max(count, 0)), GLVertexAttribState {});
}

// Redirects later recording to this cache and makes no GL call. The matching platform context has
// to be current too, or GL changes would be recorded against the wrong context.
void GLStateCache::makeCurrent()
{
    VOREL_ASSERT_MAIN_THREAD();
    s_current = this;
}

// Drops the texture references held by this cache's own record, current or not. The recorded names
// stay, and the references themselves go when `released` is destroyed on return.
void GLStateCache::releaseTextureObjects()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Moved out first: a deletion that comes back into the record finds it
    // already empty.
    std::vector<ObjectRef<GLTextureObject>> released;
    for (GLTextureUnitState& unit : m_record.units) {
        for (ObjectRef<GLTextureObject>& object : unit.objects) {
            if (object)
                released.push_back(std::move(object));
        }
    }
}

GLStateCache* GLStateCache::current()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_current;
}

// Single way in for the recording functions, which are static in effect: they change the current
// cache's record. The member queries such as isEnabled() read `m_record` of the cache they are
// called on instead.
GLStateRecord& GLStateCache::currentRecord()
{
    VOREL_ASSERT(s_current && "GL state changed with no GLContext current; call GLContext::makeCurrent() first");
    return s_current->m_record;
}

bool GLStateCache::isEnabled(GLenum cap) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto index = capabilityIndex(cap);
    return index && m_record.enabled[*index];
}

void GLStateCache::bindFramebuffer(GLenum target, GLuint framebuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    glBindFramebuffer(target, framebuffer);
    currentRecord().framebuffer = framebuffer;
}

void GLStateCache::bindRenderbuffer(GLenum target, GLuint renderbuffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    glBindRenderbuffer(target, renderbuffer);
    currentRecord().renderbuffer = renderbuffer;
}

void GLStateCache::bindBuffer(GLenum target, GLuint buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    glBindBuffer(target, buffer);
    GLStateRecord& record = currentRecord();
    // Other targets are passed on to GL but leave the record as it was.
    if (target == GL_ARRAY_BUFFER)
        record.arrayBuffer = buffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        record.elementArrayBuffer = buffer;
}

// Clears the name wherever the record holds it. GL may hand the same number out again for a new
// buffer, and a stale entry would then seem to refer to that one.
void GLStateCache::deleteBuffer(GLuint buffer)
{
    VOREL_ASSERT_MAIN_THREAD();
    glDeleteBuffers(1, &buffer);
    GLStateRecord& record = currentRecord();
    if (record.arrayBuffer == buffer)
        record.arrayBuffer = 0;
    if (record.elementArrayBuffer == buffer)
        record.elementArrayBuffer = 0;
    // GL lets go of a deleted buffer wherever the current context holds it.
    for (GLVertexAttribState& attrib : record.vertexAttribs) {
        if (attrib.buffer == buffer)
            attrib.buffer = 0;
    }
}

void GLStateCache::useProgram(GLuint program)
{
    VOREL_ASSERT_MAIN_THREAD();
    glUseProgram(program);
    currentRecord().program = program;
}

void GLStateCache::activeTexture(GLenum unit)
{
    VOREL_ASSERT_MAIN_THREAD();
    glActiveTexture(unit);
    GLStateRecord& record = currentRecord();
    // Below GL_TEXTURE0 the difference wraps to a huge index and is refused too.
    const uint32_t index = unit - GL_TEXTURE0;
    // An out-of-range unit leaves the active unit as it was, which keeps `activeUnit` a valid
    // index for the functions that use it unchecked. With 8 units, GL_TEXTURE3 stores 3 and
    // GL_TEXTURE9 stores nothing.
    if (index < record.units.size())
        record.activeUnit = index;
}

void GLStateCache::bindTexture(GLenum target, GLuint texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    glBindTexture(target, texture);
    recordTextureBinding(target, texture);
}

void GLStateCache::enable(GLenum cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    glEnable(cap);
    setEnabled(cap, true);
}

void GLStateCache::disable(GLenum cap)
{
    VOREL_ASSERT_MAIN_THREAD();
    glDisable(cap);
    setEnabled(cap, false);
}

void GLStateCache::blendFunc(GLenum source, GLenum destination)
{
    VOREL_ASSERT_MAIN_THREAD();
    glBlendFunc(source, destination);
    GLStateRecord& record = currentRecord();
    // The non-separate call sets the RGB and alpha factors together, so both halves of the record
    // are written and an earlier blendFuncSeparate() leaves no trace.
    record.blendSrcRGB = record.blendSrcAlpha = source;
    record.blendDstRGB = record.blendDstAlpha = destination;
}

void GLStateCache::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    glBlendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    GLStateRecord& record = currentRecord();
    record.blendSrcRGB = srcRGB;
    record.blendDstRGB = dstRGB;
    record.blendSrcAlpha = srcAlpha;
    record.blendDstAlpha = dstAlpha;
}

void GLStateCache::clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    glClearColor(red, green, blue, alpha);
    currentRecord().clearColor = { red, green, blue, alpha };
}

void GLStateCache::colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    VOREL_ASSERT_MAIN_THREAD();
    glColorMask(red, green, blue, alpha);
    currentRecord().colorMask = { red != GL_FALSE, green != GL_FALSE, blue != GL_FALSE, alpha != GL_FALSE };
}

void GLStateCache::cullFace(GLenum mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    glCullFace(mode);
    currentRecord().cullFaceMode = mode;
}

void GLStateCache::frontFace(GLenum mode)
{
    VOREL_ASSERT_MAIN_THREAD();
    glFrontFace(mode);
    currentRecord().frontFace = mode;
}

void GLStateCache::pixelStorei(GLenum pname, GLint value)
{
    VOREL_ASSERT_MAIN_THREAD();
    glPixelStorei(pname, value);
    GLStateRecord& record = currentRecord();
    if (pname == GL_PACK_ALIGNMENT)
        record.packAlignment = value;
    else if (pname == GL_UNPACK_ALIGNMENT)
        record.unpackAlignment = value;
}

void GLStateCache::scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    glScissor(x, y, width, height);
    currentRecord().scissorBox = { x, y, width, height };
}

void GLStateCache::viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_ASSERT_MAIN_THREAD();
    glViewport(x, y, width, height);
    currentRecord().viewport = { x, y, width, height };
}

// The record has no combined form; a call without a face is stored as the same values on front and
// back.
void GLStateCache::stencilFunc(GLenum func, GLint ref, GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    glStencilFunc(func, ref, mask);
    recordStencilFuncSeparate(GL_FRONT_AND_BACK, func, ref, mask);
}

void GLStateCache::stencilMask(GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    glStencilMask(mask);
    GLStateRecord& record = currentRecord();
    record.stencilFront.writeMask = record.stencilBack.writeMask = mask;
}

void GLStateCache::stencilMaskSeparate(GLenum face, GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    glStencilMaskSeparate(face, mask);
    forStencilFaces(currentRecord(), face, [&](GLStencilFaceState& state) { state.writeMask = mask; });
}

void GLStateCache::stencilOp(GLenum fail, GLenum depthFail, GLenum depthPass)
{
    VOREL_ASSERT_MAIN_THREAD();
    glStencilOp(fail, depthFail, depthPass);
    recordStencilOpSeparate(GL_FRONT_AND_BACK, fail, depthFail, depthPass);
}

void GLStateCache::stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass)
{
    VOREL_ASSERT_MAIN_THREAD();
    glStencilOpSeparate(face, fail, depthFail, depthPass);
    recordStencilOpSeparate(face, fail, depthFail, depthPass);
}

void GLStateCache::enableVertexAttribArray(GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    glEnableVertexAttribArray(index);
    if (auto* attrib = vertexAttrib(currentRecord(), index))
        attrib->enabled = true;
}

void GLStateCache::disableVertexAttribArray(GLuint index)
{
    VOREL_ASSERT_MAIN_THREAD();
    glDisableVertexAttribArray(index);
    if (auto* attrib = vertexAttrib(currentRecord(), index))
        attrib->enabled = false;
}

void GLStateCache::vertexAttribPointer(
    GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer)
{
    VOREL_ASSERT_MAIN_THREAD();
    glVertexAttribPointer(index, size, type, normalized, stride, pointer);
    GLStateRecord& record = currentRecord();
    if (auto* attrib = vertexAttrib(record, index)) {
        // GL ties the attribute to the array buffer bound at this moment. A later bindBuffer()
        // does not move it, so the name is copied here rather than looked up when drawing.
        attrib->buffer = record.arrayBuffer;
        attrib->size = size;
        attrib->type = type;
        attrib->normalized = normalized != GL_FALSE;
        attrib->stride = stride;
        attrib->pointer = pointer;
    }
}

void GLStateCache::drawArrays(GLenum mode, GLint first, GLsizei count)
{
    VOREL_ASSERT_MAIN_THREAD();
    glDrawArrays(mode, first, count);
    countDrawCall();
}

void GLStateCache::drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset)
{
    VOREL_ASSERT_MAIN_THREAD();
    glDrawElements(mode, count, type, offset);
    countDrawCall();
}

void GLStateCache::setEnabled(GLenum cap, bool enabled)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLStateRecord& record = currentRecord();
    if (auto index = capabilityIndex(cap))
        record.enabled[*index] = enabled;
}

// Stores the name alone and leaves the unit's object reference as it is. boundTextureObject()
// compares the two to notice when they have parted.
void GLStateCache::recordTextureBinding(GLenum target, GLuint texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLStateRecord& record = currentRecord();
    if (auto slot = textureSlot(target))
        record.units[record.activeUnit].names[*slot] = texture;
}

// Updates the record without any GL call, so the caller has to bind the name in GL itself. Null
// clears both reference and name; an unrecorded target is ignored. The unit keeps a reference to
// the object while it is held here.
void GLStateCache::bindTextureObject(GLenum target, GLTextureObject* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    GLStateRecord& record = currentRecord();
    auto slot = textureSlot(target);
    if (!slot)
        return;
    GLTextureUnitState& unit = record.units[record.activeUnit];
    // The new reference is taken before the old one goes, so that binding the
    // object already held never lets its count reach 0.
    unit.objects[*slot] = ObjectRef<GLTextureObject>(texture);
    unit.names[*slot] = texture ? texture->textureName() : 0;
}

// Drops the object from all units and targets of the current record, but leaves the recorded
// names: boundTextureName() can still report a name for which boundTextureObject() now gives null.
// The pointer is only compared, so the last reference may go during the loop.
void GLStateCache::unbindTextureObject(GLTextureObject* texture)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!texture)
        return;
    for (GLTextureUnitState& unit : currentRecord().units) {
        for (auto& object : unit.objects) {
            if (object.get() == texture)
                object.reset();
        }
    }
}

// GL unbinds a deleted texture from all units of the current context, and the loop mirrors that. A
// name left behind could later match a new texture that was given the same number.
void GLStateCache::deleteTexture(GLuint name)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!name)
        return;
    glDeleteTextures(1, &name);
    for (GLTextureUnitState& unit : currentRecord().units) {
        for (size_t slot = 0; slot < glTextureTargetCount; ++slot) {
            if (unit.names[slot] == name) {
                // The name is zeroed before the reference is dropped, so if that drop leads back
                // into the record, this slot no longer matches the name.
                unit.names[slot] = 0;
                unit.objects[slot].reset();
            }
        }
    }
}

// Record half of a stencil function change, with no GL call of its own; stencilFunc() issues the
// GL call first and then comes here.
void GLStateCache::recordStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask)
{
    VOREL_ASSERT_MAIN_THREAD();
    forStencilFaces(currentRecord(), face, [&](GLStencilFaceState& state) {
        state.func = func;
        state.ref = ref;
        state.valueMask = mask;
    });
}

void GLStateCache::recordStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass)
{
    VOREL_ASSERT_MAIN_THREAD();
    forStencilFaces(currentRecord(), face, [&](GLStencilFaceState& state) {
        state.fail = fail;
        state.depthFail = depthFail;
        state.depthPass = depthPass;
    });
}

// Object held for `target` on the active unit of this cache's record, where a cube map face counts
// as its cube map.
GLTextureObject* GLStateCache::boundTextureObject(GLenum target) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto slot = textureSlot(textureTargetOf(target));
    if (!slot || m_record.activeUnit >= m_record.units.size())
        return nullptr;
    const GLTextureUnitState& unit = m_record.units[m_record.activeUnit];
    GLTextureObject* object = unit.objects[*slot].get();
    // The object counts as bound only while its name agrees with the recorded one. If an object
    // named 7 is held and bindTexture() then records 9, the reference is still there but the
    // answer is null.
    return object && object->textureName() == unit.names[*slot] ? object : nullptr;
}

GLuint GLStateCache::boundTextureName(GLenum target) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto slot = textureSlot(textureTargetOf(target));
    if (!slot || m_record.activeUnit >= m_record.units.size())
        return 0;
    return m_record.units[m_record.activeUnit].names[*slot];
}

// Reads the current record on a unit of the caller's choice, not the active one. An unrecorded
// target or a unit out of range gives 0, the same as nothing bound.
GLuint GLStateCache::boundTexture(GLenum unit, GLenum target)
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLStateRecord& record = currentRecord();
    // Accepts a unit enum or a plain index: GL_TEXTURE3 and 3 both read unit 3.
    const uint32_t index = unit >= GL_TEXTURE0 ? unit - GL_TEXTURE0 : unit;
    auto slot = textureSlot(textureTargetOf(target));
    if (!slot || index >= record.units.size())
        return 0;
    return record.units[index].names[*slot];
}

// The six face enums are consecutive, so a range test covers them. Faces are what image uploads
// name, while bindings exist for the cube map as a whole.
GLenum GLStateCache::textureTargetOf(GLenum target)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z)
        return GL_TEXTURE_CUBE_MAP;
    return target;
}

bool GLStateCache::getActiveAttrib(GLuint program, GLuint index, GLActiveInfo& out)
{
    VOREL_ASSERT_MAIN_THREAD();
    return getActive(program, index, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib, out);
}

bool GLStateCache::getActiveUniform(GLuint program, GLuint index, GLActiveInfo& out)
{
    VOREL_ASSERT_MAIN_THREAD();
    return getActive(program, index, GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform, out);
}

std::string GLStateCache::getProgramInfoLog(GLuint program)
{
    VOREL_ASSERT_MAIN_THREAD();
    return glProgramInfoLog(program);
}

std::string GLStateCache::getShaderInfoLog(GLuint shader)
{
    VOREL_ASSERT_MAIN_THREAD();
    return glShaderInfoLog(shader);
}

uint32_t GLStateCache::drawCallCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_drawCallCount;
}

uint32_t GLStateCache::lastFrameDrawCallCount()
{
    VOREL_ASSERT_MAIN_THREAD();
    return s_lastFrameDrawCallCount;
}

void GLStateCache::countDrawCall()
{
    VOREL_ASSERT_MAIN_THREAD();
    ++s_drawCallCount;
}

// Closes the frame's count: after 42 draws the last-frame count reads 42 and the running one
// restarts at 0. The copy must come before the reset.
void GLStateCache::finishFrameDrawCalls()
{
    VOREL_ASSERT_MAIN_THREAD();
    s_lastFrameDrawCallCount = s_drawCallCount;
    s_drawCallCount = 0;
}

// Clears both counts, whereas finishFrameDrawCalls() carries the running one over; until the next
// frame is finished, the last-frame count reads 0.
void GLStateCache::resetDrawCallCounters()
{
    VOREL_ASSERT_MAIN_THREAD();
    s_drawCallCount = 0;
    s_lastFrameDrawCallCount = 0;
}

} // namespace vorel

/*
 * Copies the current state record at construction and, at destruction, compares the copy with the
 * live record piece by piece, issuing GL only where the two differ. The destructor reads the live
 * record through a reference, and the cache operations write to that same record, so later
 * comparisons see what earlier steps moved. This fixes the order: attribute pointers and texture
 * units come first, then the active unit and the array buffer that they disturb. The copy's
 * texture references are dropped at the end, because restoring the units reads them.
 */
#include "rt2/graphics/GLStateRestorer.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLStateCache.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <tuple>

namespace vorel {

namespace {

// In the order of GLCapability.
constexpr GLenum capabilityEnums[glCapabilityCount] = { GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER,
    GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST };

// In the order of a texture unit's slots; the last is GL_TEXTURE_2D_ARRAY,
// an OpenGL ES 3 name that GLES2's headers lack.
constexpr GLenum textureTargets[glTextureTargetCount]
    = { GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D_OES, 0x8C1A };

// Dereferences the current cache without a null check, so a GLContext must have been made current
// before. The result refers to the live record and not to a snapshot: it changes with every later
// cache operation.
const GLStateRecord& currentRecord()
{
    return GLStateCache::current()->record();
}

// The initial box { 0, 0, -1, -1 } gives false; { 0, 0, 0, 0 } gives true, since GL accepts a
// width or height of zero.
bool hasSize(const std::array<GLint, 4>& box)
{
    return box[2] >= 0 && box[3] >= 0;
}

// Compares what one glVertexAttribPointer call fixes. The buffer counts too, because the same
// offset into another buffer reads other data; the enabled flag is left out, as it has its own GL
// call and its own comparison.
bool samePointer(const GLVertexAttribState& a, const GLVertexAttribState& b)
{
    return a.size == b.size && a.type == b.type && a.normalized == b.normalized && a.stride == b.stride
        && a.pointer == b.pointer && a.buffer == b.buffer;
}

// Covers the three values that one stencil function call sets; the write mask is set by another
// call and compared apart.
bool sameStencilFunc(const GLStencilFaceState& a, const GLStencilFaceState& b)
{
    return a.func == b.func && a.ref == b.ref && a.valueMask == b.valueMask;
}

bool sameStencilOp(const GLStencilFaceState& a, const GLStencilFaceState& b)
{
    return a.fail == b.fail && a.depthFail == b.depthFail && a.depthPass == b.depthPass;
}

} // namespace

GLStateRestorer::GLStateRestorer(GLStateRecord& saved)
    : m_saved(saved)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The copy takes a counted reference to each recorded texture object, so a texture unbound
    // during the restorer's life still exists when its unit is put back.
    m_saved = currentRecord();
}

GLStateRestorer::~GLStateRestorer()
{
    VOREL_ASSERT_MAIN_THREAD();
    const GLStateRecord& now = currentRecord();
    if (now.framebuffer != m_saved.framebuffer)
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, m_saved.framebuffer);
    if (now.renderbuffer != m_saved.renderbuffer)
        GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, m_saved.renderbuffer);
    if (now.program != m_saved.program)
        GLStateCache::useProgram(m_saved.program);
    restoreCapabilities(now);
    // One call sets all four factors, so a difference in any of them sends the whole saved set.
    if (now.blendSrcRGB != m_saved.blendSrcRGB || now.blendDstRGB != m_saved.blendDstRGB
        || now.blendSrcAlpha != m_saved.blendSrcAlpha || now.blendDstAlpha != m_saved.blendDstAlpha)
        GLStateCache::blendFuncSeparate(
            m_saved.blendSrcRGB, m_saved.blendDstRGB, m_saved.blendSrcAlpha, m_saved.blendDstAlpha);
    restoreStencil(now);
    if (now.clearColor != m_saved.clearColor) {
        const auto& [red, green, blue, alpha] = m_saved.clearColor;
        GLStateCache::clearColor(red, green, blue, alpha);
    }
    if (now.colorMask != m_saved.colorMask) {
        const auto& [red, green, blue, alpha] = m_saved.colorMask;
        GLStateCache::colorMask(red, green, blue, alpha);
    }
    if (now.scissorBox != m_saved.scissorBox && hasSize(m_saved.scissorBox)) {
        const auto& [x, y, width, height] = m_saved.scissorBox;
        GLStateCache::scissor(x, y, width, height);
    }
    if (now.viewport != m_saved.viewport && hasSize(m_saved.viewport)) {
        const auto& [x, y, width, height] = m_saved.viewport;
        GLStateCache::viewport(x, y, width, height);
    }
    if (now.cullFaceMode != m_saved.cullFaceMode)
        GLStateCache::cullFace(m_saved.cullFaceMode);
    if (now.frontFace != m_saved.frontFace)
        GLStateCache::frontFace(m_saved.frontFace);
    if (now.packAlignment != m_saved.packAlignment)
        GLStateCache::pixelStorei(GL_PACK_ALIGNMENT, m_saved.packAlignment);
    if (now.unpackAlignment != m_saved.unpackAlignment)
        GLStateCache::pixelStorei(GL_UNPACK_ALIGNMENT, m_saved.unpackAlignment);
    // Attribute pointers bind their buffers and texture units switch the
    // active unit: the bindings they move come back last.
    restoreVertexAttribs(now);
    restoreTextureUnits(now);
    // Must follow restoreTextureUnits, which leaves active the last unit it changed. With unit 0
    // saved and only unit 3 rebound, the live record says 3 here, and this switches back to 0.
    if (now.activeUnit != m_saved.activeUnit)
        GLStateCache::activeTexture(GL_TEXTURE0 + m_saved.activeUnit);
    // Compared after the attributes for the same reason: if restoring a pointer bound buffer 7 and
    // the saved binding was 0, the live record shows 7 and 0 is bound again.
    if (now.arrayBuffer != m_saved.arrayBuffer)
        GLStateCache::bindBuffer(GL_ARRAY_BUFFER, m_saved.arrayBuffer);
    if (now.elementArrayBuffer != m_saved.elementArrayBuffer)
        GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_saved.elementArrayBuffer);
    // The kept copy must not keep textures alive: the record holds them again.
    for (GLTextureUnitState& unit : m_saved.units) {
        // Only the references go; the names and the other saved values stay in the caller's record
        // until the next restorer overwrites them.
        for (ObjectRef<GLTextureObject>& object : unit.objects)
            object.reset();
    }
}

void GLStateRestorer::restoreCapabilities(const GLStateRecord& now) const
{
    // The index serves both the record's flags and capabilityEnums, so the two must keep the same
    // order: index 7 is ScissorTest in one and GL_SCISSOR_TEST in the other.
    for (size_t index = 0; index < glCapabilityCount; ++index) {
        if (now.enabled[index] == m_saved.enabled[index])
            continue;
        if (m_saved.enabled[index])
            GLStateCache::enable(capabilityEnums[index]);
        else
            GLStateCache::disable(capabilityEnums[index]);
    }
}

void GLStateRestorer::restoreStencil(const GLStateRecord& now) const
{
    // Runs once per face, with pointers to the saved and the live state. Function, operations and
    // write mask are compared separately, so a change to one of them does not resend the others.
    for (auto [face, saved, current] : { std::tuple { GL_FRONT, &m_saved.stencilFront, &now.stencilFront },
             { GL_BACK, &m_saved.stencilBack, &now.stencilBack } }) {
        if (!sameStencilFunc(*current, *saved)) {
            // The cache has only a record-only operation for the per-face function, so the GL call
            // is issued here and recorded right after. Either line without the other would leave
            // GL and the record disagreeing.
            glStencilFuncSeparate(face, saved->func, saved->ref, saved->valueMask);
            GLStateCache::recordStencilFuncSeparate(face, saved->func, saved->ref, saved->valueMask);
        }
        if (!sameStencilOp(*current, *saved))
            GLStateCache::stencilOpSeparate(face, saved->fail, saved->depthFail, saved->depthPass);
        if (current->writeMask != saved->writeMask)
            GLStateCache::stencilMaskSeparate(face, saved->writeMask);
    }
}

void GLStateRestorer::restoreVertexAttribs(const GLStateRecord& now) const
{
    // A table that has not been sized has no entries; taking the smaller size keeps the index
    // valid in both records.
    const size_t count = std::min(now.vertexAttribs.size(), m_saved.vertexAttribs.size());
    for (size_t index = 0; index < count; ++index) {
        const GLVertexAttribState& saved = m_saved.vertexAttribs[index];
        const GLVertexAttribState& current = now.vertexAttribs[index];
        if (!samePointer(current, saved)) {
            // GL ties an attribute to the array buffer bound at the time of the pointer call, so
            // the saved buffer has to be bound first. The live binding is read again on each pass:
            // if attributes 0 and 1 both came from buffer 5, the first binds it and the second
            // finds it bound.
            if (currentRecord().arrayBuffer != saved.buffer)
                GLStateCache::bindBuffer(GL_ARRAY_BUFFER, saved.buffer);
            GLStateCache::vertexAttribPointer(GLuint(index), saved.size, saved.type,
                saved.normalized ? GL_TRUE : GL_FALSE, saved.stride, saved.pointer);
        }
        if (current.enabled != saved.enabled) {
            if (saved.enabled)
                GLStateCache::enableVertexAttribArray(GLuint(index));
            else
                GLStateCache::disableVertexAttribArray(GLuint(index));
        }
    }
}

void GLStateRestorer::restoreTextureUnits(const GLStateRecord& now) const
{
    const size_t count = std::min(now.units.size(), m_saved.units.size());
    for (size_t unit = 0; unit < count; ++unit) {
        const GLTextureUnitState& saved = m_saved.units[unit];
        const GLTextureUnitState& current = now.units[unit];
        for (size_t slot = 0; slot < glTextureTargetCount; ++slot) {
            // Both name and object must match, because a raw bind can change the name while the
            // object slot still holds the earlier texture.
            if (current.names[slot] == saved.names[slot] && current.objects[slot].get() == saved.objects[slot].get())
                continue;
            // Texture binds act on the active unit. Checking the live record means that several
            // changed slots of one unit cost a single switch.
            if (currentRecord().activeUnit != unit)
                GLStateCache::activeTexture(GL_TEXTURE0 + GLenum(unit));
            // The order matters: bindTextureObject also writes the object's name, or 0 for null,
            // into the name slot, and bindTexture then binds and records the saved name. For a raw
            // bind of name 9 without an object, the slot goes to 0 and then to 9; reversed, the
            // record would end at 0 while GL had 9 bound.
            GLStateCache::bindTextureObject(textureTargets[slot], saved.objects[slot].get());
            GLStateCache::bindTexture(textureTargets[slot], saved.names[slot]);
        }
    }
}

} // namespace vorel

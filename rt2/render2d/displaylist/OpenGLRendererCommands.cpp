// The command replay of OpenGLRenderer and its draw operations. The replay
// walks the buffer once, in order; ids resolve at execution, and whatever does
// not resolve draws nothing. Attribute pointers change only with the program;
// uniforms are set on every draw; GL is never queried.
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/NumericClamp.h"
#include "rt2/render2d/displaylist/FilterRecord.h"
#include "rt2/render2d/displaylist/GraphicsNode.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/OpenGLRenderer.h"
#include "rt2/render2d/displaylist/RenderTarget.h"
#include "rt2/render2d/displaylist/SpriteNode.h"
#include "rt2/render2d/displaylist/TextFieldNode.h"

#include <bit>

namespace vorel {

namespace {

// Operands travel as raw 32-bit words, so the bits are reinterpreted, not converted: 0x3F800000
// reads as 1.0, where a numeric cast would give 1065353216.0.
float floatWord(uint32_t word)
{
    return std::bit_cast<float>(word);
}

} // namespace

// Fills the bound element buffer with two triangles per quad over four consecutive vertices: quad
// 1 becomes 4, 5, 6 and 4, 6, 7. The entries are 16-bit, so the table can address at most 16384
// quads, the last one starting at vertex 65532.
void OpenGLRenderer::uploadQuadIndices()
{
    VOREL_ASSERT_MAIN_THREAD();
    // Built once, on the first call; later uploads, needed after script indices have overwritten
    // the buffer, reuse the same table.
    static const auto indices = [] {
        std::array<uint16_t, quadIndexCount> list {};
        for (size_t quad = 0; quad < quadIndexCount / 6; ++quad) {
            const auto first = uint16_t(quad * 4);
            uint16_t* entry = list.data() + quad * 6;
            entry[0] = first;
            entry[1] = uint16_t(first + 1);
            entry[2] = uint16_t(first + 2);
            entry[3] = first;
            entry[4] = uint16_t(first + 2);
            entry[5] = uint16_t(first + 3);
        }
        return list;
    }();
    // Nothing here binds a buffer, so the element buffer has to be bound already.
    m_gl->bufferDataUnchecked(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(indices)), indices.data(), GL_STATIC_DRAW);
}

// Decodes one command after another: an id word, then its operands. State such as the bound target
// and the blend factors lives in members and GL, while the index position and the index mode are
// local and start afresh with each replay.
void OpenGLRenderer::executeCommands()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_gl)
        return;
    RenderCommandBuffer& buffer = commands();
    // Comes before the read of word 0, which the loop takes as its exclusive end; the commands
    // themselves start at word 1.
    buffer.markWordCount();
    const uint32_t* words = buffer.words();
    const uint32_t end = words[0];
    // Counts indices, not bytes, used since the last upload. Draw commands carry no start of their
    // own, so each one has to move this on by exactly what it was given, or the draws after it
    // would use the wrong triangles.
    uint32_t indexOffset = 0;
    bool indexMode = false;

    uint32_t pos = 1;
    while (pos < end) {
        const uint32_t id = words[pos];
        // The length includes the id word, since it is what takes pos from one id to the next.
        const uint32_t length = renderCommandWords(id);
        // The id range has gaps at 3, 13 and 16 to 18; a new command id has to be admitted here as
        // well as in the switch.
        const bool known = id <= uint32_t(RenderCommand::SetSmoothing) && id != 3 && id != 13 && (id < 16 || id > 18);
        if (!known) {
            log(LogLevel::Error, "openGLRender undefined cmd id: %d \n", int(id));
            // An unknown id has no length to trust, so the replay steps a single word and tries
            // that one as an id.
            pos += 1;
            continue;
        }
        // pos is below end here, so the unsigned subtraction cannot wrap. A command whose operands
        // would run past the end stops the replay before they are read.
        if (length > end - pos)
            break; // the writers never cut a command short
        const uint32_t* operand = words + pos + 1;
        switch (RenderCommand(id)) {
        case RenderCommand::Clear:
            m_gl->clearColor(0, 0, 0, 0);
            m_gl->clear(GL_COLOR_BUFFER_BIT);
            break;
        case RenderCommand::DrawBitmap:
            drawTexture(getTexture(int32_t(operand[0])), operand[1], indexOffset);
            // Advances even when the texture did not resolve and nothing was drawn: the geometry
            // was still written. Two triangles move it by 6 indices.
            indexOffset += 3 * operand[1];
            break;
        case RenderCommand::SetBlend:
            setBlend(operand[0]);
            break;
        case RenderCommand::BindTarget:
            bindTarget(operand[0], floatWord(operand[1]), floatWord(operand[2]));
            break;
        // Sizes arrive as float words and are clamped to integers; an id that does not resolve is
        // skipped.
        case RenderCommand::ResizeTarget:
            if (RenderTarget* target = findRenderTarget(operand[0]))
                target->resize(
                    clampToInteger<int32_t>(floatWord(operand[1])), clampToInteger<int32_t>(floatWord(operand[2])));
            break;
        case RenderCommand::ScissorOn: {
            // The height of whatever is being drawn into: the recorded target, else the active
            // target, else the viewport.
            const float height = m_boundTarget ? float(m_boundTarget->height())
                : m_activeTarget               ? float(m_activeTarget->height())
                                               : m_viewportHeight;
            m_gl->enable(GL_SCISSOR_TEST);
            // GL measures the scissor box from the bottom edge. The y operand is added to the
            // height, so with a height of 600 an operand of -150 puts the lower edge at 450.
            m_gl->scissor(clampToInteger<GLint>(floatWord(operand[0])),
                clampToInteger<GLint>(height + floatWord(operand[1])), clampToInteger<GLsizei>(floatWord(operand[2])),
                clampToInteger<GLsizei>(floatWord(operand[3])));
            break;
        }
        case RenderCommand::ScissorOff:
            m_gl->disable(GL_SCISSOR_TEST);
            break;
        case RenderCommand::StencilOn:
            // Masks count in the stencil buffer, and GL passes every fragment when the framebuffer
            // has none, so the target is asked for one before the test goes on.
            if (m_boundTarget)
                m_boundTarget->ensureStencil();
            m_gl->enable(GL_STENCIL_TEST);
            break;
        case RenderCommand::StencilOff:
            m_gl->disable(GL_STENCIL_TEST);
            break;
        case RenderCommand::PushMask:
            pushMask(operand[0], indexOffset);
            // A mask is one quad, hence 6 indices, and it takes its place in the index sequence
            // like any other draw.
            indexOffset += 6;
            break;
        case RenderCommand::PopMask:
            popMask(operand[0], indexOffset);
            indexOffset += 6;
            break;
        case RenderCommand::ClearBuffers:
            // The three flags are independent. A GL clear respects the scissor box, so an active
            // ScissorOn limits what is cleared.
            if (operand[0])
                m_gl->clear(GL_COLOR_BUFFER_BIT);
            if (operand[1])
                m_gl->clear(GL_DEPTH_BUFFER_BIT);
            if (operand[2])
                m_gl->clear(GL_STENCIL_BUFFER_BIT);
            break;
        case RenderCommand::UploadVertices: {
            const uint32_t first = operand[0];
            const uint32_t last = operand[1];
            // The range is half open and counted in 4-byte words: 0 to 80 uploads 320 bytes, which
            // is 16 vertices of 20 bytes. A range that is reversed or ends past the vertex store
            // uploads nothing.
            if (first <= last && last <= uint32_t(vertexWords))
                m_gl->bufferDataUnchecked(
                    GL_ARRAY_BUFFER, GLsizeiptr(last - first) * 4, vertices() + first, GL_DYNAMIC_DRAW);
            // New geometry is drawn from the start of the index buffer again.
            indexOffset = 0;
            break;
        }
        case RenderCommand::DrawRenderTarget: {
            RenderTarget* target = findRenderTarget(operand[0]);
            drawTexture(target ? target->texture() : nullptr, operand[1], indexOffset);
            indexOffset += 3 * operand[1];
            break;
        }
        case RenderCommand::DrawBitmapFiltered: {
            WebGLTexture* texture = getTexture(int32_t(operand[0]));
            // Without its filter the image is not drawn at all, rather than drawn unfiltered. The
            // size is passed as -1, -1 here; the filtered render target below passes its real one.
            if (FilterRecord* filter = findFilter(operand[2]))
                drawWithFilter(texture, operand[1], indexOffset, filter, -1, -1);
            indexOffset += 3 * operand[1];
            break;
        }
        case RenderCommand::DrawRenderTargetFiltered: {
            RenderTarget* target = findRenderTarget(operand[0]);
            FilterRecord* filter = findFilter(operand[2]);
            if (target && filter)
                drawWithFilter(target->texture(), operand[1], indexOffset, filter, float(target->width()),
                    float(target->height()));
            indexOffset += 3 * operand[1];
            break;
        }
        // The four commands differ in two ways: which node kind supplies the raster, and whether a
        // filter id follows as third operand. That operand is read for the filtered pair alone.
        case RenderCommand::DrawText:
        case RenderCommand::DrawGraphics:
        case RenderCommand::DrawTextFiltered:
        case RenderCommand::DrawGraphicsFiltered: {
            const bool text
                = id == uint32_t(RenderCommand::DrawText) || id == uint32_t(RenderCommand::DrawTextFiltered);
            const bool filtered = id == uint32_t(RenderCommand::DrawTextFiltered)
                || id == uint32_t(RenderCommand::DrawGraphicsFiltered);
            WebGLTexture* texture = text ? findTextRaster(operand[0]) : findGraphicsRaster(operand[0]);
            if (!filtered)
                drawTexture(texture, operand[1], indexOffset);
            else if (FilterRecord* filter = findFilter(operand[2]))
                drawWithFilter(texture, operand[1], indexOffset, filter, -1, -1);
            indexOffset += 3 * operand[1];
            break;
        }
        case RenderCommand::IndexMode:
            indexMode = operand[0] == 1;
            break;
        case RenderCommand::UploadIndices: {
            const uint32_t first = operand[0];
            const uint32_t last = operand[1];
            // In index mode the script's own 16-bit indices go up, 2 bytes each, so 0 to 12
            // uploads 24 bytes. They replace the quad table, which is why the loaded flag is
            // dropped; the next upload outside index mode then restores the table, and further
            // ones cost nothing.
            if (indexMode) {
                if (first <= last && last <= uint32_t(indexEntries))
                    m_gl->bufferDataUnchecked(
                        GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(last - first) * 2, indices() + first, GL_DYNAMIC_DRAW);
                m_quadIndicesLoaded = false;
            } else if (!m_quadIndicesLoaded) {
                uploadQuadIndices();
                m_quadIndicesLoaded = true;
            }
            indexOffset = 0;
            break;
        }
        case RenderCommand::SetSmoothing:
            // Filtering belongs to the texture object, so the choice holds for later draws until
            // it is set again. Any value other than 1 means nearest.
            if (WebGLTexture* texture = getTexture(int32_t(operand[0]))) {
                const GLint filter = operand[1] == 1 ? GL_LINEAR : GL_NEAREST;
                m_gl->bindTexture(GL_TEXTURE_2D, texture);
                m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                m_gl->texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            }
            break;
        }
        pos += length;
    }
}

// Returns a borrowed pointer, or null, which the draw operations take as nothing to draw.
WebGLTexture* OpenGLRenderer::findTextRaster(uint32_t nodeId) const
{
    auto* node = dynamic_cast<TextFieldNode*>(NodeTable::find(nodeId));
    if (!node) {
        log(LogLevel::Error, "%s%d", "draw text id error = ", int(nodeId));
        return nullptr;
    }
    // A field that could not be rasterised keeps its old raster but shows nothing.
    return node->rasterOk() ? node->raster().get() : nullptr;
}

// The id may name a graphics node or a sprite; for a sprite the raster comes from the graphics
// object it holds. An id that resolves to nothing stays null through both casts and ends in the
// log.
WebGLTexture* OpenGLRenderer::findGraphicsRaster(uint32_t ownerId) const
{
    DisplayNode* owner = NodeTable::find(ownerId);
    GraphicsNode* graphics = dynamic_cast<GraphicsNode*>(owner);
    if (auto* sprite = dynamic_cast<SpriteNode*>(owner))
        graphics = dynamic_cast<GraphicsNode*>(&sprite->graphics());
    if (!graphics) {
        log(LogLevel::Error, "%s%d", "draw graphic id error = ", int(ownerId));
        return nullptr;
    }
    return graphics->rasterOk() ? graphics->raster().get() : nullptr;
}

// Chooses between the target with this id, the active target and the screen, in that order. An id
// that does not resolve is treated like 0. The width and height operands apply to a resolved id
// alone; the other two cases use their own size.
void OpenGLRenderer::bindTarget(uint32_t id, float width, float height)
{
    RenderTarget* target = id ? findRenderTarget(id) : nullptr;
    if (target) {
        // Kept in step with the GL binding, because ScissorOn takes its height and StencilOn its
        // stencil buffer from this member.
        m_boundTarget = target;
        m_gl->bindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
        setViewport(width, height);
        return;
    }
    if (m_activeTarget) {
        // Before: the active target was bound but not recorded, so ScissorOn
        // and StencilOn went by whatever was bound before. Now it is recorded.
        // Pinned by RenderCommandTest.BindTargetZeroRecordsTheActiveTarget.
        m_boundTarget = m_activeTarget;
        m_gl->bindFramebuffer(GL_FRAMEBUFFER, m_activeTarget->framebuffer());
        setViewport(float(m_activeTarget->width()), float(m_activeTarget->height()));
        return;
    }
    m_boundTarget = nullptr;
    m_gl->bindFramebuffer(GL_FRAMEBUFFER, nullptr);
    setViewport(screenTarget()->width, screenTarget()->height);
}

// The normal mode adds the source colour unscaled, so it expects premultiplied alpha:
// half-transparent red (0.5, 0, 0, 0.5) over opaque white gives (1, 0.5, 0.5, 1). An unknown mode
// leaves the previous blending in force.
void OpenGLRenderer::setBlend(uint32_t mode)
{
    static constexpr GLenum factors[4][2] = {
        { GL_ONE, GL_ONE_MINUS_SRC_ALPHA }, // normal
        { GL_ONE, GL_ONE }, // add
        { GL_ZERO, GL_ONE_MINUS_SRC_ALPHA }, // erase
        { GL_ZERO, GL_SRC_ALPHA }, // mask
    };
    if (mode >= 4)
        return;
    m_gl->blendFunc(factors[mode][0], factors[mode][1]);
    m_blendSrc = factors[mode][0];
    m_blendDst = factors[mode][1];
}

void OpenGLRenderer::drawElements(uint32_t count, uint32_t indexOffset)
{
    // GL wants a byte offset and the indices are 2 bytes wide, so index 6 becomes byte 12.
    m_gl->drawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT, int64_t(indexOffset) * 2);
}

void OpenGLRenderer::drawTexture(WebGLTexture* texture, uint32_t triangles, uint32_t indexOffset)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!texture)
        return;
    displaylist::ShaderProgram* program;
    // A texture whose source is itself a texture keeps its alpha in that second one. It goes to
    // unit 1, the unit setUniforms gives to uSamplerAlphaMask.
    if (auto* mask = dynamic_cast<WebGLTexture*>(texture->source())) {
        program = m_programs->getBuiltin(displaylist::EtcAlphaProgram);
        m_gl->activeTexture(GL_TEXTURE1);
        m_gl->bindTexture(GL_TEXTURE_2D, mask);
    } else {
        program = m_programs->getBuiltin(displaylist::TextureProgram);
    }
    // Unit 0 has to be selected again after the mask, or the colour texture would replace the mask
    // on unit 1.
    m_gl->activeTexture(GL_TEXTURE0);
    m_gl->bindTexture(GL_TEXTURE_2D, texture);
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    drawElements(3 * triangles, indexOffset);
}

void OpenGLRenderer::drawWithFilter(
    WebGLTexture* texture, uint32_t triangles, uint32_t indexOffset, FilterRecord* filter, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!texture)
        return;
    displaylist::ShaderProgram* program = nullptr;
    // The filter type picks the program; a type outside 1 to 4 draws nothing.
    switch (filter->filterType()) {
    case 1:
        if (auto* mask = dynamic_cast<WebGLTexture*>(texture->source())) {
            m_gl->activeTexture(GL_TEXTURE1);
            m_gl->bindTexture(GL_TEXTURE_2D, mask);
            m_gl->activeTexture(GL_TEXTURE0);
            program = m_programs->getBuiltin(displaylist::ColorTransformEtcAlphaProgram);
        } else {
            program = m_programs->getBuiltin(displaylist::ColorTransformProgram);
        }
        break;
    case 2:
        program = m_programs->getBuiltin(displaylist::BlurProgram);
        break;
    case 3:
        program = m_programs->getBuiltin(displaylist::GlowProgram);
        break;
    case 4:
        // A custom program is requested on first use and then kept on the filter, so later draws
        // skip the lookup.
        if (!filter->program())
            filter->setProgram(m_programs->getProgram("custom", filter->vertexSource(), filter->fragmentSource()));
        program = filter->program();
        break;
    default:
        return;
    }
    // Binds to whichever unit is active, which is why the mask branch above goes back to unit 0.
    m_gl->bindTexture(GL_TEXTURE_2D, texture);
    useProgram(program);
    setUniforms(program, filter, width, height);
    drawElements(3 * triangles, indexOffset);
}

// Switches program and describes the vertex layout to it. The pointers refer to the vertex buffer
// bound at this moment and stay valid when UploadVertices refills that same buffer, so repeated
// draws with one program can return early.
void OpenGLRenderer::useProgram(displaylist::ShaderProgram* program)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (program == m_currentProgram)
        return;
    m_currentGlProgram = program->program();
    m_gl->useProgram(m_currentGlProgram);
    for (const displaylist::ProgramAttribute& attribute : program->attributes()) {
        // GL reports -1 for an attribute that has no location.
        if (attribute.location < 0)
            continue;
        const auto location = GLuint(attribute.location);
        if (attribute.name == "aVertexPosition") {
            m_gl->enableVertexAttribArray(location);
            // A vertex is 20 bytes: two position floats at 0, two texture floats at 8 and four
            // colour bytes at 16. The colour is normalised, so a byte of 255 reaches the shader as
            // 1.0. Any change to the vertex format has to be made in all three calls.
            m_gl->vertexAttribPointer(location, 2, GL_FLOAT, false, 20, 0);
        } else if (attribute.name == "aTextureCoord") {
            m_gl->enableVertexAttribArray(location);
            m_gl->vertexAttribPointer(location, 2, GL_FLOAT, false, 20, 8);
        } else if (attribute.name == "aColor") {
            m_gl->enableVertexAttribArray(location);
            m_gl->vertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, true, 20, 16);
        }
    }
    if (!program->attributes().empty())
        m_currentProgram = program;
}

// Has to follow useProgram, since GL sets uniforms on the program in use. Names the renderer knows
// are filled from its own state; the rest are looked up in the filter, and without a filter they
// are left alone.
void OpenGLRenderer::setUniforms(displaylist::ShaderProgram* program, FilterRecord* filter, float width, float height)
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const auto& uniform : program->uniforms()) {
        const std::string& name = uniform->name;
        if (name == "projectionVector") {
            // Half the viewport size with y negated: 800 by 600 gives (400, -300).
            m_gl->uniform2f(uniform->location, m_viewportWidth * 0.5f, m_viewportHeight * -0.5f);
        } else if (name == "uTextureSize") {
            m_gl->uniform2f(uniform->location, width, height);
        } else if (name == "uSampler") {
            // The sampler values are texture unit numbers and must match the units the draw
            // operations bind to.
            m_gl->uniform1i(uniform->location, 0);
        } else if (name == "uSamplerAlphaMask") {
            m_gl->uniform1i(uniform->location, 1);
        } else if (filter) {
            const auto& index = filter->uniformIndex();
            auto found = index.find(name);
            // The GL reports an array as "name[0]"; the filter names it
            // "name", as a script's getUniformLocation does.
            if (found == index.end() && name.ends_with("[0]"))
                found = index.find(name.substr(0, name.size() - 3));
            if (found == index.end()) {
                log(LogLevel::Warning, "%s%s", "filter custom: uniform not defined: ", name.c_str());
                continue;
            }
            if (found->second >= filter->uniformSlots().size())
                continue;
            const FilterRecord::UniformSlot& slot = filter->uniformSlots()[found->second];
            // The filter's slot walk keeps every slot inside its values; a
            // slot reaching past them would be read out of bounds, so it is
            // checked again where the values are read.
            const std::span<const double> values = filter->values();
            // The offset is compared first so that the subtraction cannot wrap. With 10 values,
            // offset 8 and count 3 fail because only 2 remain.
            if (slot.offset < 0 || slot.count < 0 || size_t(slot.offset) > values.size()
                || size_t(slot.count) > values.size() - size_t(slot.offset))
                continue;
            uniform->setValues(*m_gl, values.data() + slot.offset, uint32_t(slot.count));
        }
    }
}

// Needs the stencil test on, as GL leaves the stencil alone otherwise. At level 0, pixels holding
// 0 become 1 under the quad; a nested mask at level 1 raises just those to 2, so the result is the
// intersection of both.
void OpenGLRenderer::pushMask(uint32_t level, uint32_t indexOffset)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The mask's quad counts the stencil up where it is drawn; colour is off.
    displaylist::ShaderProgram* program = m_programs->getBuiltin(displaylist::PrimitiveProgram);
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    m_gl->colorMask(false, false, false, false);
    m_gl->stencilFunc(GL_EQUAL, GLint(level), 0xFF);
    m_gl->stencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    drawElements(6, indexOffset);
    // Later draws now pass only where this mask and the ones around it overlap. Colour writes must
    // come back on and the stencil must be frozen, or those draws would be invisible or would
    // alter the count.
    m_gl->stencilFunc(GL_EQUAL, GLint(level + 1), 0xFF);
    m_gl->colorMask(true, true, true, true);
    m_gl->stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Undoes a push, so it needs the level and the geometry of that push. At level 0, pixels holding 1
// drop back to 0, and pixels outside the mask fail the test and keep their value.
void OpenGLRenderer::popMask(uint32_t level, uint32_t indexOffset)
{
    VOREL_ASSERT_MAIN_THREAD();
    // The same quad counts the stencil back down.
    displaylist::ShaderProgram* program = m_programs->getBuiltin(displaylist::PrimitiveProgram);
    useProgram(program);
    setUniforms(program, nullptr, -1, -1);
    m_gl->colorMask(false, false, false, false);
    m_gl->stencilFunc(GL_EQUAL, GLint(level + 1), 0xFF);
    m_gl->stencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    drawElements(6, indexOffset);
    // Drawing goes back to the area of the enclosing mask.
    m_gl->stencilFunc(GL_EQUAL, GLint(level), 0xFF);
    m_gl->colorMask(true, true, true, true);
    m_gl->stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

} // namespace vorel

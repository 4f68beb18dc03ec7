/*
 * Checks that the CPU-side record kept by GLStateCache agrees with what GL itself reports. The
 * main test runs random operations on two contexts that share objects, and after each step
 * compares the current context's record with GL queries, field by field. The static GLStateCache
 * calls act on the cache of the current context, so switching contexts has to switch records too.
 * The shorter tests cover what that comparison does not reach: a newly built record, texture units
 * out of range, reference counts of bound texture objects, and the attribute, uniform and info log
 * queries.
 */
#include "rt2/graphics/GLStateCache.h"
#include "platform/eagl/OffscreenFramebuffer.h"
#include "rt2/graphics/DrawingBuffer.h"
#include "tests/rt2/graphics/ScreenContextFixture.h"

#include <functional>
#include <random>

using namespace vorel;
using namespace vorel::test;

namespace {

class GLStateCacheTest : public ScreenContextFixture { };

// A name GL does not accept leaves value at 0 and raises an error, which stays pending until the
// glGetError check at the end of expectRecordEqualsGL.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Compares every field of the current record with what GL reports for the
// current platform context. The record's scissor and viewport sizes of -1
// mean "not set yet" and are skipped.
void expectRecordEqualsGL(const GLStateRecord& r)
{
    // The record keeps a zero-based index while GL reports an enum, so a recorded 3 has to match
    // GL_TEXTURE0 + 3.
    EXPECT_EQ(GLenum(integer(GL_ACTIVE_TEXTURE)), GL_TEXTURE0 + r.activeUnit);
    EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), r.arrayBuffer);
    EXPECT_EQ(GLuint(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), r.elementArrayBuffer);
    EXPECT_EQ(GLuint(integer(GL_FRAMEBUFFER_BINDING)), r.framebuffer);
    EXPECT_EQ(GLuint(integer(GL_RENDERBUFFER_BINDING)), r.renderbuffer);
    EXPECT_EQ(GLuint(integer(GL_CURRENT_PROGRAM)), r.program);
    // The order must follow GLCapability, because position i here is compared with enabled[i]. The
    // loop runs to glCapabilityCount, so a capability added to the record needs its entry here at
    // the same position.
    const GLenum caps[] = { GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL,
        GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST };
    for (size_t i = 0; i < glCapabilityCount; ++i)
        EXPECT_EQ(glIsEnabled(caps[i]) == GL_TRUE, r.enabled[i]) << "capability 0x" << std::hex << caps[i];
    EXPECT_EQ(GLenum(integer(GL_BLEND_SRC_RGB)), r.blendSrcRGB);
    EXPECT_EQ(GLenum(integer(GL_BLEND_SRC_ALPHA)), r.blendSrcAlpha);
    EXPECT_EQ(GLenum(integer(GL_BLEND_DST_RGB)), r.blendDstRGB);
    EXPECT_EQ(GLenum(integer(GL_BLEND_DST_ALPHA)), r.blendDstAlpha);
    // Pairs each face's record with the names GL uses to query it, so that one loop checks both
    // faces. The face member is a reference into r, not a copy.
    struct {
        const GLStencilFaceState& face;
        GLenum func, ref, valueMask, writeMask, fail, depthFail, depthPass;
    } faces[] = {
        { r.stencilFront, GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_WRITEMASK, GL_STENCIL_FAIL,
            GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS },
        { r.stencilBack, GL_STENCIL_BACK_FUNC, GL_STENCIL_BACK_REF, GL_STENCIL_BACK_VALUE_MASK,
            GL_STENCIL_BACK_WRITEMASK, GL_STENCIL_BACK_FAIL, GL_STENCIL_BACK_PASS_DEPTH_FAIL,
            GL_STENCIL_BACK_PASS_DEPTH_PASS },
    };
    // Mesa reports the initial all-ones masks cut to the stencil bits; only
    // those bits have an effect, so only they are compared.
    const GLuint stencilMax = (1u << integer(GL_STENCIL_BITS)) - 1;
    for (const auto& f : faces) {
        SCOPED_TRACE(&f == &faces[0] ? "front" : "back");
        EXPECT_EQ(GLenum(integer(f.func)), f.face.func);
        EXPECT_EQ(integer(f.ref), f.face.ref);
        // With 8 stencil bits stencilMax is (1 << 8) - 1 = 255, so a recorded 0xFFFFFFFF and a
        // reported 0xFF both come out as 255 and match.
        EXPECT_EQ(GLuint(integer(f.valueMask)) & stencilMax, f.face.valueMask & stencilMax);
        EXPECT_EQ(GLuint(integer(f.writeMask)) & stencilMax, f.face.writeMask & stencilMax);
        EXPECT_EQ(GLenum(integer(f.fail)), f.face.fail);
        EXPECT_EQ(GLenum(integer(f.depthFail)), f.face.depthFail);
        EXPECT_EQ(GLenum(integer(f.depthPass)), f.face.depthPass);
    }
    std::array<GLfloat, 4> clearColor {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    // Compared exactly, with no tolerance: GL has to give back the very floats that were recorded.
    EXPECT_EQ(clearColor, r.clearColor);
    std::array<GLboolean, 4> colorMask {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask.data());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(colorMask[i] == GL_TRUE, r.colorMask[i]) << "colour mask " << i;
    std::array<GLint, 4> box {};
    // Element 2 is the width, and it alone decides. A width of 0 is a box that was set, so it is
    // compared; only the negative marker skips the check.
    if (r.scissorBox[2] >= 0) {
        glGetIntegerv(GL_SCISSOR_BOX, box.data());
        EXPECT_EQ(box, r.scissorBox);
    }
    if (r.viewport[2] >= 0) {
        glGetIntegerv(GL_VIEWPORT, box.data());
        EXPECT_EQ(box, r.viewport);
    }
    EXPECT_EQ(GLenum(integer(GL_CULL_FACE_MODE)), r.cullFaceMode);
    EXPECT_EQ(GLenum(integer(GL_FRONT_FACE)), r.frontFace);
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT), r.packAlignment);
    EXPECT_EQ(integer(GL_UNPACK_ALIGNMENT), r.unpackAlignment);
    // Fatal, because the loop below uses the record's size to index GL's attributes. An ASSERT
    // leaves only this function, so a caller that wants to stop has to look at HasFailure itself.
    ASSERT_EQ(r.vertexAttribs.size(), size_t(integer(GL_MAX_VERTEX_ATTRIBS)));
    for (size_t i = 0; i < r.vertexAttribs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex attribute " << i);
        const GLVertexAttribState& attrib = r.vertexAttribs[i];
        auto attribute = [&](GLenum name) {
            GLint value = 0;
            glGetVertexAttribiv(GLuint(i), name, &value);
            return value;
        };
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_ENABLED) == GL_TRUE, attrib.enabled);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_SIZE), attrib.size);
        EXPECT_EQ(GLenum(attribute(GL_VERTEX_ATTRIB_ARRAY_TYPE)), attrib.type);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_NORMALIZED) == GL_TRUE, attrib.normalized);
        EXPECT_EQ(attribute(GL_VERTEX_ATTRIB_ARRAY_STRIDE), attrib.stride);
        void* pointer = nullptr;
        glGetVertexAttribPointerv(GLuint(i), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // The pointer is compared as a plain value. With an array buffer bound it is a byte offset
        // into that buffer, not an address.
        EXPECT_EQ(pointer, attrib.pointer);
    }
    // The record keeps at least one unit, hence the max: a context that reports 0 units is still
    // expected to have one entry.
    ASSERT_EQ(r.units.size(), size_t(std::max(integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 1)));
    for (size_t i = 0; i < r.units.size(); ++i) {
        // The test asks GL unit by unit and puts the active unit back.
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        // Slot 0 of names is the 2D binding and slot 1 the cube map binding.
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), r.units[i].names[0]) << "unit " << i;
        EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_CUBE_MAP)), r.units[i].names[1]) << "unit " << i;
    }
    // The loop switched units with raw GL calls, which the record did not see, so r.activeUnit
    // still holds the unit to go back to. Without this the next bindTexture would land on the last
    // unit in GL but on another one in the record.
    glActiveTexture(GL_TEXTURE0 + r.activeUnit);
    // GL holds an error until it is read, so this also catches errors raised by the operation
    // before the comparison. An operation that is meant to raise one must read it first, as
    // "activeTexture" does.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

GLuint newBufferName()
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
}

// Links a program whose one active attribute is p; ActiveAttributesAndInfoLogs relies on that. The
// caller takes ownership of the returned name. GL keeps an attached shader alive until the program
// lets go of it, so the two shader handles can end with this function.
GLuint linkedProgram()
{
    GLuint program = glCreateProgram();
    GLShader vertex
        = DrawingBuffer::createShader(GL_VERTEX_SHADER, "attribute vec4 p; void main() { gl_Position = p; }");
    GLShader fragment = DrawingBuffer::createShader(
        GL_FRAGMENT_SHADER, "precision mediump float; void main() { gl_FragColor = vec4(1.0); }");
    glAttachShader(program, vertex.get());
    glAttachShader(program, fragment.get());
    glLinkProgram(program);
    return program;
}

// The GL objects one context's random operations pick from. Framebuffers are
// per context; buffers are too, so that deleting one never touches the other
// context's bindings. Every framebuffer has 8 stencil bits, so that GL reports
// stencil references unclamped.
struct ObjectPool {
    std::vector<std::unique_ptr<OffscreenFramebuffer>> framebuffers;
    // The "deleteBuffer" operation replaces a name in place, so every entry stays usable
    // throughout the run.
    std::vector<GLuint> buffers;
};

// The distribution includes both ends, hence size() - 1: eight values give indexes 0 to 7. The
// list must not be empty, or the unsigned subtraction wraps round to a huge upper bound.
template <typename T> T pick(std::mt19937& random, std::initializer_list<T> values)
{
    return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(random));
}

template <typename T> T pick(std::mt19937& random, const std::vector<T>& values)
{
    return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
}

// Both low and high can be returned, so callers that need an index pass count - 1 as the upper
// end.
int between(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

} // namespace

TEST_F(GLStateCacheTest, FreshRecordHasTheInitialState)
{
    // Built directly rather than taken from a context, so its record shows what construction alone
    // sets up.
    GLStateCache fresh;
    const GLStateRecord& r = fresh.record();
    // Dithering is the one capability that GL starts with switched on.
    for (size_t i = 0; i < glCapabilityCount; ++i)
        EXPECT_EQ(r.enabled[i], i == size_t(GLCapability::Dither)) << "capability " << i;
    EXPECT_EQ(r.colorMask, (std::array<bool, 4> { true, true, true, true }));
    for (const auto* face : { &r.stencilFront, &r.stencilBack }) {
        EXPECT_EQ(face->valueMask, 0xFFFFFFFFu);
        EXPECT_EQ(face->writeMask, 0xFFFFFFFFu);
    }
    // GL takes its first viewport and scissor box from the size of the surface, so no constant
    // could be right here and the record starts with the unset marker.
    EXPECT_EQ(r.viewport[2], -1);
    EXPECT_EQ(r.viewport[3], -1);
    EXPECT_EQ(r.scissorBox[2], -1);
    EXPECT_EQ(r.scissorBox[3], -1);
    EXPECT_TRUE(r.vertexAttribs.empty()) << "sized only by initVertexAttribs";
    EXPECT_GE(r.units.size(), 1u);
}

// Each step picks one operation, runs it through the cache and then compares the whole record with
// GL, so a mismatch is reported at the step that caused it. Two contexts are used to show that
// each keeps its own record while textures, renderbuffers and programs are shared.
TEST_F(GLStateCacheTest, RecordEqualsGLAfterRandomOperationsOnTwoContexts)
{
    auto child = GLContext::create(m_screen.get(), GLContext::Alpha | GLContext::Stencil);
    ASSERT_TRUE(child);
    GLContext* contexts[] = { m_screen.get(), child.get() };
    ObjectPool pools[2];
    for (size_t c = 0; c < 2; ++c) {
        // Objects are created in whichever context is current, so this has to come before the
        // framebuffers and buffers of pool c are made.
        contexts[c]->makeCurrent();
        for (int i = 0; i < 2; ++i) {
            pools[c].framebuffers.push_back(OffscreenFramebuffer::create(8, 8));
            ASSERT_TRUE(pools[c].framebuffers.back());
        }
        for (int i = 0; i < 3; ++i)
            pools[c].buffers.push_back(newBufferName());
    }
    // Shared by both contexts through the share group.
    m_screen->makeCurrent();
    std::vector<GLTexture> textures2d;
    std::vector<GLTexture> cubeMaps;
    std::vector<GLRenderbuffer> renderbuffers;
    for (int i = 0; i < 3; ++i) {
        textures2d.push_back(GLTexture::generate());
        // The first bind fixes a texture name's target for good, so each name is bound once here
        // and kept in the list for that target. The "bindTexture" operation then picks only from
        // the matching list.
        glBindTexture(GL_TEXTURE_2D, textures2d.back().get());
        cubeMaps.push_back(GLTexture::generate());
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMaps.back().get());
        renderbuffers.push_back(GLRenderbuffer::generate());
    }
    // The binds in the loop were raw GL calls that the record did not see. GL has to be put back
    // to 0 by hand, or the first comparison would find a texture the record knows nothing about.
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    const GLProgram programs[] = { GLProgram(linkedProgram()), GLProgram(linkedProgram()) };
    // Read from the screen context but used for the child as well, so the test expects both
    // contexts to have the same limits.
    const GLint unitCount = GLint(m_screen->stateCache().record().units.size());
    const GLint attribCount = GLint(m_screen->stateCache().record().vertexAttribs.size());

    size_t currentIndex = 0;
    // Looks currentIndex up at each call, so an operation picks objects of the context that is
    // current when it runs, not when the table was built.
    auto pool = [&]() -> ObjectPool& { return pools[currentIndex]; };
    auto blendFactor = [](std::mt19937& random) {
        return pick<GLenum>(random,
            { GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                GL_DST_COLOR, GL_CONSTANT_COLOR });
    };
    auto stencilOpValue = [](std::mt19937& random) {
        return pick<GLenum>(
            random, { GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP });
    };
    auto stencilFuncValue = [](std::mt19937& random) {
        return pick<GLenum>(
            random, { GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS });
    };
    auto face = [](std::mt19937& random) { return pick<GLenum>(random, { GL_FRONT, GL_BACK, GL_FRONT_AND_BACK }); };
    // Below 2^31: glGetIntegerv saturates larger masks to INT_MAX.
    auto mask = [](std::mt19937& random) { return GLuint(random() & 0x7FFFFFFF); };
    auto flag = [](std::mt19937& random) { return GLboolean(random() & 1); };
    auto cap = [](std::mt19937& random) {
        return pick<GLenum>(random,
            { GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                GL_SAMPLE_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST });
    };

    // The callables capture the test's locals by reference, so they must not outlive the test
    // body. The name is used only in failure messages.
    struct Operation {
        const char* name;
        std::function<void(std::mt19937&)> run;
    };
    // An operation is chosen by random() % the table's size, so adding, removing or reordering
    // entries changes the sequence that every seed produces.
    const Operation operations[] = {
        { "switch context",
            [&](std::mt19937&) {
                // The index and the current context must change together: pool(), the trace
                // message and the comparison all go by currentIndex.
                currentIndex = 1 - currentIndex;
                contexts[currentIndex]->makeCurrent();
            } },
        { "bindFramebuffer",
            [&](std::mt19937& random) {
                GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, pool().framebuffers[random() % 2]->framebuffer());
            } },
        { "bindRenderbuffer",
            [&](std::mt19937& random) {
                // random() % 4 is 0 about one time in four, and then name 0 is bound, so unbinding
                // is exercised along with binding.
                GLuint name = random() % 4 ? renderbuffers[random() % 3].get() : 0;
                GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, name);
            } },
        { "bindBuffer",
            [&](std::mt19937& random) {
                GLenum target = pick<GLenum>(random, { GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER });
                GLStateCache::bindBuffer(target, random() % 4 ? pick(random, pool().buffers) : 0);
            } },
        { "deleteBuffer",
            [&](std::mt19937& random) {
                // Taken by reference so that the new name overwrites the deleted one and later
                // steps cannot bind a dead name. GL may hand the same number out again at once, so
                // a binding left behind in the record could otherwise look valid.
                GLuint& name = pool().buffers[random() % pool().buffers.size()];
                GLStateCache::deleteBuffer(name);
                name = newBufferName();
            } },
        { "useProgram",
            [&](std::mt19937& random) { GLStateCache::useProgram(random() % 3 ? programs[random() % 2].get() : 0); } },
        { "activeTexture",
            [&](std::mt19937& random) {
                // Units past the record's are refused by GL and leave the record alone.
                GLStateCache::activeTexture(GLenum(GL_TEXTURE0 + between(random, 0, unitCount + 1)));
                (void)glGetError();
            } },
        { "bindTexture",
            [&](std::mt19937& random) {
                if (random() & 1)
                    GLStateCache::bindTexture(GL_TEXTURE_2D, random() % 4 ? textures2d[random() % 3].get() : 0);
                else
                    GLStateCache::bindTexture(GL_TEXTURE_CUBE_MAP, random() % 4 ? cubeMaps[random() % 3].get() : 0);
            } },
        { "enable", [&](std::mt19937& random) { GLStateCache::enable(cap(random)); } },
        { "disable", [&](std::mt19937& random) { GLStateCache::disable(cap(random)); } },
        { "blendFunc",
            [&](std::mt19937& random) { GLStateCache::blendFunc(blendFactor(random), blendFactor(random)); } },
        { "blendFuncSeparate",
            [&](std::mt19937& random) {
                // C++ leaves the order in which these arguments draw from the generator to the
                // compiler, so one seed may give different values with another toolchain.
                GLStateCache::blendFuncSeparate(
                    blendFactor(random), blendFactor(random), blendFactor(random), blendFactor(random));
            } },
        { "clearColor",
            [&](std::mt19937& random) {
                // GL clamps clear colours to the range 0 to 1. Staying inside it means the values
                // come back unchanged and can be compared exactly.
                std::uniform_real_distribution<float> unit(0, 1);
                GLStateCache::clearColor(unit(random), unit(random), unit(random), unit(random));
            } },
        { "colorMask",
            [&](std::mt19937& random) {
                GLStateCache::colorMask(flag(random), flag(random), flag(random), flag(random));
            } },
        { "cullFace",
            [&](std::mt19937& random) {
                GLStateCache::cullFace(pick<GLenum>(random, { GL_FRONT, GL_BACK, GL_FRONT_AND_BACK }));
            } },
        { "frontFace",
            [&](std::mt19937& random) {
                GLStateCache::frontFace(pick<GLenum>(random, { GL_CW, GL_CCW }));
            } },
        { "pixelStorei",
            [&](std::mt19937& random) {
                // GL accepts only 1, 2, 4 and 8 as alignments; another value would raise an error
                // and leave GL as it was.
                GLStateCache::pixelStorei(
                    pick<GLenum>(random, { GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT }), pick(random, { 1, 2, 4, 8 }));
            } },
        { "scissor",
            [&](std::mt19937& random) {
                // A negative origin is legal, a negative size is an error in GL, so only the first
                // two values go below 0.
                GLStateCache::scissor(between(random, -50, 50), between(random, -50, 50), between(random, 0, 300),
                    between(random, 0, 300));
            } },
        { "viewport",
            [&](std::mt19937& random) {
                // GL silently cuts a viewport to its largest supported size, so the sizes are kept
                // small enough to come back as they were given.
                GLStateCache::viewport(between(random, -50, 50), between(random, -50, 50), between(random, 0, 300),
                    between(random, 0, 300));
            } },
        { "stencilFunc",
            [&](std::mt19937& random) {
                GLStateCache::stencilFunc(stencilFuncValue(random), between(random, 0, 255), mask(random));
            } },
        { "stencilFuncSeparate (recorded)",
            [&](std::mt19937& random) {
                // The values are drawn into locals because they are used twice, once for GL and
                // once for the record. Drawing them again in the second call would give the two
                // sides different state.
                GLenum f = face(random);
                GLenum func = stencilFuncValue(random);
                GLint ref = between(random, 0, 255);
                GLuint m = mask(random);
                glStencilFuncSeparate(f, func, ref, m);
                GLStateCache::recordStencilFuncSeparate(f, func, ref, m);
            } },
        { "stencilMask", [&](std::mt19937& random) { GLStateCache::stencilMask(mask(random)); } },
        { "stencilMaskSeparate",
            [&](std::mt19937& random) { GLStateCache::stencilMaskSeparate(face(random), mask(random)); } },
        { "stencilOp",
            [&](std::mt19937& random) {
                GLStateCache::stencilOp(stencilOpValue(random), stencilOpValue(random), stencilOpValue(random));
            } },
        { "stencilOpSeparate",
            [&](std::mt19937& random) {
                GLStateCache::stencilOpSeparate(
                    face(random), stencilOpValue(random), stencilOpValue(random), stencilOpValue(random));
            } },
        { "enableVertexAttribArray",
            [&](std::mt19937& random) {
                GLStateCache::enableVertexAttribArray(GLuint(between(random, 0, attribCount - 1)));
            } },
        { "disableVertexAttribArray",
            [&](std::mt19937& random) {
                GLStateCache::disableVertexAttribArray(GLuint(between(random, 0, attribCount - 1)));
            } },
        { "vertexAttribPointer",
            [&](std::mt19937& random) {
                GLenum type = pick<GLenum>(
                    random, { GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_FLOAT, GL_FIXED });
                // The offset is a multiple of 4 from 0 to 256, cast to a pointer. Nothing in this
                // test draws, so GL never reads through it.
                GLStateCache::vertexAttribPointer(GLuint(between(random, 0, attribCount - 1)), between(random, 1, 4),
                    type, flag(random), between(random, 0, 64),
                    reinterpret_cast<const void*>(uintptr_t(between(random, 0, 64) * 4)));
            } },
    };

    // Both records start on a framebuffer with stencil bits.
    for (size_t c = 0; c < 2; ++c) {
        contexts[c]->makeCurrent();
        GLStateCache::bindFramebuffer(GL_FRAMEBUFFER, pools[c].framebuffers[0]->framebuffer());
    }
    // The loop above left context 1 current, so the index has to start there as well.
    currentIndex = 1;
    // The contexts are not reset between seeds: a later seed starts from the state the earlier one
    // left, so running it alone may not reproduce a failure.
    for (uint32_t seed : { 1u, 2u, 3u }) {
        std::mt19937 random(seed);
        for (int step = 0; step < 300; ++step) {
            const Operation& operation = operations[random() % std::size(operations)];
            operation.run(random);
            // Placed after the run, so the context named is the one being compared; for "switch
            // context" that is the new one.
            SCOPED_TRACE(testing::Message()
                << "seed " << seed << ", step " << step << ": " << operation.name << " on context " << currentIndex);
            // makeCurrent has to switch the cache behind the static calls too, or the next
            // operation would be recorded for the wrong context.
            ASSERT_EQ(GLStateCache::current(), &contexts[currentIndex]->stateCache());
            expectRecordEqualsGL(contexts[currentIndex]->stateCache().record());
            // Stops at the first mismatch, since a record that has drifted would go on failing at
            // the steps after it and bury the one that matters.
            if (HasFailure())
                return;
        }
    }
    // The steps compare only the current context, so both are checked once more here, including
    // the one that was idle at the last step.
    for (size_t c = 0; c < 2; ++c) {
        contexts[c]->makeCurrent();
        SCOPED_TRACE(testing::Message() << "context " << c << " at the end");
        expectRecordEqualsGL(contexts[c]->stateCache().record());
        // Mesa leaks a renderbuffer deleted while another context still binds it.
        GLStateCache::bindRenderbuffer(GL_RENDERBUFFER, 0);
        // A raw call that the record does not see, which is fine only because the last comparison
        // for this context is done.
        glDeleteBuffers(GLsizei(pools[c].buffers.size()), pools[c].buffers.data());
        // Framebuffers belong to one context, so they are released while their own context is
        // current.
        pools[c].framebuffers.clear();
    }
}

namespace {

// A texture object that carries just a name and makes no GL calls of its own, so the tests can
// watch its reference count.
class TestTexture final : public GLTextureObject {
public:
    // Adopt takes over the count the object is born with, so a new object has a count of 1 and a
    // first bind raises it to 2.
    static ObjectRef<TestTexture> create(GLuint name) { return ObjectRef<TestTexture>(Adopt, new TestTexture(name)); }
    GLuint textureName() const override { return m_name; }

private:
    explicit TestTexture(GLuint name)
        : m_name(name)
    {
    }
    GLuint m_name;
};

} // namespace

TEST_F(GLStateCacheTest, ActiveTextureOutsideTheUnitsKeepsTheRecordedUnit)
{
    const GLenum unitCount = GLenum(m_screen->stateCache().record().units.size());
    GLStateCache::activeTexture(GL_TEXTURE0 + 1);
    // The cases build on each other and must stay in this order. With 32 units the first one
    // records 31, the next four are refused and leave 31 in place, and the last one shows that a
    // valid unit is still taken afterwards.
    struct {
        GLenum unit;
        uint32_t recorded;
    } cases[] = {
        { GL_TEXTURE0 + unitCount - 1, unitCount - 1 },
        { GL_TEXTURE0 + unitCount, unitCount - 1 },
        { GL_TEXTURE0 + unitCount + 7, unitCount - 1 },
        { GL_TEXTURE0 - 1, unitCount - 1 },
        { 0, unitCount - 1 },
        { GL_TEXTURE0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit 0x" << std::hex << c.unit);
        GLStateCache::activeTexture(c.unit);
        // Reading the error also clears it, so a refused unit does not spoil the result of the
        // next case.
        const GLenum error = glGetError();
        EXPECT_EQ(m_screen->stateCache().record().activeUnit, c.recorded);
        // The call still reaches GL, which refuses it.
        EXPECT_EQ(error == GL_NO_ERROR, c.unit >= GL_TEXTURE0 && c.unit < GL_TEXTURE0 + unitCount);
    }
}

// Follows the reference count of one object through binds on two units and two targets. Each slot
// that holds it adds one to the test's own reference.
TEST_F(GLStateCacheTest, TextureObjectsAreCountedPerUnitAndTarget)
{
    GLTexture plainName = GLTexture::generate();
    GLStateCache::activeTexture(GL_TEXTURE1);
    GLStateCache::bindTexture(GL_TEXTURE_2D, plainName.get());

    auto texture = TestTexture::create(41);
    auto other = TestTexture::create(42);
    GLStateCache::bindTextureObject(GL_TEXTURE_CUBE_MAP, texture.get());
    EXPECT_EQ(texture->refCount(), 2);
    GLStateCache::bindTextureObject(GL_TEXTURE_CUBE_MAP, texture.get());
    EXPECT_EQ(texture->refCount(), 2) << "binding the held object again keeps its count";
    // A reference into the live record, so the checks below see the state after each later call
    // without fetching it again.
    const GLTextureUnitState& unit = m_screen->stateCache().record().units[1];
    EXPECT_EQ(unit.names[1], 41u);
    EXPECT_EQ(unit.names[0], plainName.get()) << "the 2D slot keeps its name";
    // Binding by plain name records the name only; no object is held for that slot.
    EXPECT_FALSE(unit.objects[0]);

    // Cube-map faces count as the cube map; unit enums and indexes agree.
    EXPECT_EQ(GLStateCache::boundTexture(GL_TEXTURE1, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y), 41u);
    EXPECT_EQ(GLStateCache::boundTexture(1, GL_TEXTURE_CUBE_MAP), 41u);
    EXPECT_EQ(GLStateCache::boundTexture(1, GL_TEXTURE_2D), plainName.get());
    // A target that is not a texture, and a unit index one past the last, both answer 0 rather
    // than reading outside the record.
    EXPECT_EQ(GLStateCache::boundTexture(1, GL_ARRAY_BUFFER), 0u);
    EXPECT_EQ(GLStateCache::boundTexture(GLenum(m_screen->stateCache().record().units.size()), GL_TEXTURE_2D), 0u);

    // Unit 1 is still active, so this replaces the plain name in its 2D slot. The object already
    // held by the cube map slot is not affected.
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, other.get());
    GLStateCache::activeTexture(GL_TEXTURE2);
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, texture.get());
    // One reference from the test, one from unit 1's cube map slot and one from unit 2's 2D slot.
    EXPECT_EQ(texture->refCount(), 3);
    GLStateCache::unbindTextureObject(texture.get());
    EXPECT_EQ(texture->refCount(), 1) << "every unit let it go";
    EXPECT_EQ(unit.names[1], 41u) << "names stay";
    EXPECT_EQ(other->refCount(), 2);

    GLStateCache::activeTexture(GL_TEXTURE1);
    // Null both lets the held object go and binds name 0.
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, nullptr);
    EXPECT_EQ(other->refCount(), 1);
    EXPECT_EQ(unit.names[0], 0u);
    // Objects still held when the context goes are let go with its record.
    GLStateCache::bindTextureObject(GL_TEXTURE_2D, other.get());
    // The plain texture is released first, while its context still exists. After the next line the
    // record is gone as well, so unit must not be used any more.
    plainName.reset();
    m_screen = nullptr;
    EXPECT_EQ(other->refCount(), 1);
}

TEST_F(GLStateCacheTest, DeleteBufferClearsOnlyTheBindingsThatHeldIt)
{
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    // Each target gets its own buffer, so deleting the first shows whether the other binding is
    // left alone.
    GLStateCache::bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    GLStateCache::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    GLStateCache::deleteBuffer(buffers[0]);
    const GLStateRecord& r = m_screen->stateCache().record();
    EXPECT_EQ(r.arrayBuffer, 0u);
    EXPECT_EQ(r.elementArrayBuffer, buffers[1]);
    // GL itself resets the current context's bindings of a deleted buffer to 0, and the record has
    // to make the same change.
    expectRecordEqualsGL(r);
    GLStateCache::deleteBuffer(buffers[1]);
    EXPECT_EQ(r.elementArrayBuffer, 0u);
}

TEST_F(GLStateCacheTest, ActiveAttributesAndInfoLogs)
{
    GLProgram withAttribute(linkedProgram());
    GLActiveInfo info;
    ASSERT_TRUE(GLStateCache::getActiveAttrib(withAttribute.get(), 0, info));
    EXPECT_EQ(info.name, "p");
    EXPECT_EQ(info.type, GLenum(GL_FLOAT_VEC4));
    // Size counts array elements, not components, so a single vec4 gives 1.
    EXPECT_EQ(info.size, 1);
    GLActiveInfo unchanged { "kept", 7, 3 };
    // The program has one attribute, so index 5 is out of range and GL writes nothing back.
    EXPECT_FALSE(GLStateCache::getActiveAttrib(withAttribute.get(), 5, unchanged));
    EXPECT_EQ(unchanged.name, "") << "GL filled nothing: the name is emptied";

    // A program with no attributes at all answers false and leaves out alone.
    GLProgram empty(glCreateProgram());
    GLShader vertex = DrawingBuffer::createShader(GL_VERTEX_SHADER, "void main() { gl_Position = vec4(0.0); }");
    // The uniform feeds the output colour so that the linker keeps it; an unused uniform need not
    // be active and could not be queried below.
    GLShader fragment = DrawingBuffer::createShader(
        GL_FRAGMENT_SHADER, "precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }");
    glAttachShader(empty.get(), vertex.get());
    glAttachShader(empty.get(), fragment.get());
    glLinkProgram(empty.get());
    GLActiveInfo untouched { "kept", 7, 3 };
    // The other way to get false: with no attributes at all the out value keeps its contents,
    // while an index out of range in a program that has some empties the name.
    EXPECT_FALSE(GLStateCache::getActiveAttrib(empty.get(), 0, untouched));
    EXPECT_EQ(untouched.name, "kept");
    EXPECT_EQ(untouched.type, 7u);
    ASSERT_TRUE(GLStateCache::getActiveUniform(empty.get(), 0, info));
    EXPECT_EQ(info.name, "c");
    EXPECT_EQ(info.type, GLenum(GL_FLOAT_VEC4));

    GLShader broken(glCreateShader(GL_VERTEX_SHADER));
    const char* source = "void main() { nonsense }";
    // A null length array tells GL that the source ends at its terminating zero.
    glShaderSource(broken.get(), 1, &source, nullptr);
    glCompileShader(broken.get());
    const std::string log = GLStateCache::getShaderInfoLog(broken.get());
    EXPECT_FALSE(log.empty());
    // The log length GL reports counts the terminating zero, so a string sized by it would end in
    // one unless it is cut.
    EXPECT_EQ(log.find('\0'), std::string::npos) << "cut to the length GL returned";
    EXPECT_EQ(GLStateCache::getProgramInfoLog(withAttribute.get()).find('\0'), std::string::npos);
}
